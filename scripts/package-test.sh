#!/usr/bin/env bash
# Installs the plain build into a scratch prefix and checks every file an install must put in place, validates
# the desktop entry and the metainfo, renders both man pages, builds the Debian package, checks that it holds
# the same files, and installs and removes it with apt (as root; skipped, and said so, otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
app=io.github.quillet.Quillet
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(
    bin/quillet bin/quillet-cli
    share/quillet/Quillet.html share/quillet/Quillet.tip
    share/applications/$app.desktop share/metainfo/$app.metainfo.xml
    share/icons/hicolor/scalable/apps/$app.svg
    share/man/man1/quillet.1 share/man/man1/quillet-cli.1
    share/bash-completion/completions/quillet-cli
    share/doc/quillet/LICENSE
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=(share/icons/hicolor/${size}x${size}/apps/$app.png)
done
for file in "${expected[@]}"; do
    [ -s "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
python3 - "$prefix" <<'PY'
import struct, sys, glob
for png in glob.glob(sys.argv[1] + "/share/icons/hicolor/*x*/apps/*.png"):
    size = int(png.split("/")[-3].split("x")[0])
    with open(png, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", png
    assert struct.unpack(">II", head[16:24]) == (size, size), png
PY
desktop-file-validate "$prefix/share/applications/$app.desktop"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null
for page in quillet quillet-cli; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" >/dev/null
done
# The installed program finds its files where the install put them, and prints without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quillet" --version | grep -q '^quillet '
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quillet" --help | grep -q -- '--new-card'
"$prefix/bin/quillet-cli" --version | grep -q '^quillet-cli '
# The completion lists commands and the data folder's categories.
home=$(mktemp -d)
"$prefix/bin/quillet-cli" --home "$home" new-category 0 '算法 笔记' >/dev/null
completions=$(PATH="$prefix/bin:$PATH" bash -c "
    source '$prefix/share/bash-completion/completions/quillet-cli'
    COMP_WORDS=(quillet-cli --home '$home' cards 0 ''); COMP_CWORD=5; _quillet_cli; printf '%s\n' \"\${COMPREPLY[@]}\"
    COMP_WORDS=(quillet-cli ex); COMP_CWORD=1; _quillet_cli; printf '%s\n' \"\${COMPREPLY[@]}\"")
rm -rf "$home"
[ "$completions" = $'算法 笔记\nexport' ] || { echo "completion gave: $completions"; exit 1; }

(cd "$build" && rm -f quillet_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quillet_*.deb)
listed=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$listed" = "$wanted" ] || { echo "the package holds other files:"; diff <(echo "$wanted") <(echo "$listed"); exit 1; }

if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the package was built and checked, but not installed with apt"
    exit 0
fi
if dpkg-query -W -f='${Status}' quillet 2>/dev/null | grep -q "install ok installed"; then
    echo "a quillet package is installed already: left alone, the new one not installed"
    exit 0
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$(realpath "$deb")" >/dev/null
/usr/bin/quillet --version | grep -q '^quillet '
/usr/bin/quillet-cli --version | grep -q '^quillet-cli '
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillet >/dev/null
[ ! -e /usr/bin/quillet ] && [ ! -e /usr/share/applications/$app.desktop ] || { echo "not removed cleanly"; exit 1; }
echo "package installed and removed"
