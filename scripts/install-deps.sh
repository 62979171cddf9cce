#!/usr/bin/env bash
# Installs the Debian packages that building and running (with --tests: and testing) need, only those missing.
set -euo pipefail

# What building and running the program need; --tests adds what the tests, fuzzing and benchmarks need.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev qt6-svg-dev qt6-translations-l10n fonts-wqy-microhei
)
if [ "${1:-}" = --tests ]; then
    packages+=(
        libgtest-dev libgmock-dev libbenchmark-dev
        clang libclang-rt-14-dev clang-format
        xvfb xauth fonts-noto-cjk
        syncthing python3 iproute2 ripgrep
        desktop-file-utils appstream man-db dpkg-dev
    )
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
