#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the format check, the plain build with
# warnings as errors, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded search
# and loading under ThreadSanitizer, a short run of each fuzz target, and two Syncthing instances sharing a data
# folder. The fast loop of HACKING.md is the first of these steps alone.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh --tests

echo "== format"
scripts/check-format.sh

echo "== build and test"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset all -j "$jobs"

echo "== install, menu entry, metainfo, man pages and the Debian package"
scripts/package-test.sh

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitizers >/dev/null
cmake --build --preset sanitizers -j "$jobs"
ctest --preset sanitizers -j "$jobs"

echo "== the search engine, the search dialog, the finder and the loading of large categories under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp"
build-tsan/bin/store_tests --gtest_brief=1 \
    --gtest_filter='CardSearch*:StreamSearch*:TextSearch*:SearchResults*:ContentsOnDemand*:HostileFiles*:CategoryFile*:CardHistoryTest.cleanUp*'
QT_QPA_PLATFORM=offscreen build-tsan/bin/search_dialog_test -silent
# The finder's own tests: the window's, with Qt's uninstrumented threads in them, would only report Qt.
QT_QPA_PLATFORM=offscreen build-tsan/bin/find_panel_test -silent finder_followsTheFilesAndNamesADamagedFileOnce \
    newText_stopsTheRunningSearch

echo "== fuzz targets, briefly"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
for seeds in fuzz/corpus/*/; do
    target=build-fuzz/bin/$(basename "$seeds")_reader_fuzz
    work=$(mktemp -d)
    mkdir "$work/corpus"
    cp "$seeds"* "$work/corpus"/
    status=0
    # Run inside the scratch folder: libFuzzer writes a found fault's input to the current folder.
    (cd "$work" && "$OLDPWD/$target" -max_total_time="${FUZZ_SECONDS:-30}" -rss_limit_mb=1024 -malloc_limit_mb=256 \
        -print_final_stats=1 corpus \
        >fuzz.log 2>&1) || status=$?
    grep -E "^(Done|stat::number_of_executed_units)|ERROR|SUMMARY" "$work/fuzz.log" || true
    if [ "$status" -ne 0 ]; then
        echo "fuzz target $target found a fault; the input is kept in $work"
        exit 1
    fi
    rm -rf "$work"
done
echo "== two Syncthing instances sharing one data folder"
scripts/syncthing-test.sh

echo "all tests done"
