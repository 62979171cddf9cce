#!/usr/bin/env bash
# Two Syncthing instances share one Quillet data folder over the loopback of a network namespace of their own:
# cards added on both sides appear on both; the same card edited on both sides while the link is down ends, once
# it is back and the conflict copy is merged, with both texts on both sides and no category listed twice.
# Needs root (or user namespaces), syncthing and a built quillet-cli (build/bin, or QUILLET_CLI).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--inside" ]; then
    command -v syncthing >/dev/null || { echo "syncthing is not installed (apt-get install syncthing)"; exit 1; }
    if [ "$(id -u)" -eq 0 ]; then exec unshare -n "$0" --inside; else exec unshare -rn "$0" --inside; fi
fi
ip link set lo up

cli=${QUILLET_CLI:-$PWD/build/bin/quillet-cli}
work=$(mktemp -d)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# One instance: its own home, the peer at a fixed loopback port, nothing that reaches beyond the machine.
configure() {  # name port peer-id peer-port
    python3 - "$work/$1/config.xml" "$2" "$3" "$4" "$work/$1/prog/Qu_data" <<'PY'
import sys, xml.etree.ElementTree as ET
path, port, peer, peerPort, folderPath = sys.argv[1:]
tree = ET.parse(path)
root = tree.getroot()
me = root.find("device").get("id")
options = root.find("options")
def setOption(name, value):
    for old in options.findall(name):
        options.remove(old)
    ET.SubElement(options, name).text = value
setOption("listenAddress", "tcp://127.0.0.1:" + port)
for name, value in [("globalAnnounceEnabled", "false"), ("localAnnounceEnabled", "false"),
                    ("relaysEnabled", "false"), ("natEnabled", "false"), ("urAccepted", "-1"),
                    ("crashReportingEnabled", "false"), ("autoUpgradeIntervalH", "0"),
                    ("reconnectionIntervalS", "1"), ("startBrowser", "false")]:
    setOption(name, value)
root.find("gui").find("address").text = "127.0.0.1:" + str(int(port) + 1000)
device = ET.SubElement(root, "device", id=peer, name="peer", compression="metadata", introducer="false")
ET.SubElement(device, "address").text = "tcp://127.0.0.1:" + peerPort
folder = ET.SubElement(root, "folder", id="quillet", label="quillet", path=folderPath, type="sendreceive",
                       rescanIntervalS="2", fsWatcherEnabled="true", fsWatcherDelayS="1")
# Written out: an element left out of the configuration counts as zero, and no conflict copies would be kept.
ET.SubElement(folder, "maxConflicts").text = "10"
ET.SubElement(folder, "device", id=me)
ET.SubElement(folder, "device", id=peer)
tree.write(path)
PY
}
start() {  # name
    syncthing serve --home="$work/$1" --no-browser --no-restart --no-upgrade --logflags=0 >"$work/$1.log" 2>&1 &
    pids+=($!)
    eval "pid_$1=$!"
}
for side in a b; do
    syncthing generate --home="$work/$side" --no-default-folder --skip-port-probing >/dev/null 2>&1
    mkdir -p "$work/$side/prog/Qu_data"
    touch "$work/$side/prog/Qu_data/.stfolder"
    printf '(?d).~lock.Quillet#\n(?d).~quillet-*.part\n' >"$work/$side/prog/Qu_data/.stignore"
done
id_a=$(syncthing --home="$work/a" --device-id)
id_b=$(syncthing --home="$work/b" --device-id)
configure a 22001 "$id_b" 22002
configure b 22002 "$id_a" 22001
start a
start b

q() { "$cli" --home "$work/$1/prog" "${@:2}"; }
# A side's output of a command; "sorted-cards" lists the category's cards in byte order (a merged copy's cards
# come after the category's own, in whichever order the sync tool chose the versions).
run() {
    if [ "$2" = sorted-cards ]; then
        q "$1" cards 0 笔记 | LC_ALL=C sort
    elif [ "$(type -t "$2")" = function ]; then
        "$2" "$1" "${@:3}"
    else
        q "$@"
    fi
}
# Waits until the command's output on a side is what is expected. Meanwhile side a does what the running
# program does when a conflict copy arrives: it merges it (one side only, or the merges would conflict again).
await() {  # seconds side expected command...
    local deadline=$((SECONDS + $1)) side=$2 expected=$3
    shift 3
    until q a merge-conflicts >/dev/null 2>&1; [ "$(run "$side" "$@" 2>/dev/null)" = "$expected" ]; do
        if [ $SECONDS -ge $deadline ]; then
            echo "FAILED: on $side, '$*' printed:"; run "$side" "$@" || true
            echo "expected:"; echo "$expected"
            ls -a "$work/a/prog/Qu_data" "$work/b/prog/Qu_data"
            exit 1
        fi
        sleep 0.5
    done
}

echo "== cards added on both sides appear on both"
q a new-category 0 笔记 >/dev/null
await 60 b "Qulan.001	0	笔记" categories 0
echo "from a" | q a add 0 笔记 甲 >/dev/null
echo "from b" | q b add 0 笔记 乙 >/dev/null
for side in a b; do await 60 $side "$(printf '乙\n甲')" sorted-cards; done
echo "   ok"

stop_b() {
    kill "$pid_b"
    wait "$pid_b" 2>/dev/null || true
}

echo "== the same card edited on both sides while the link is down"
stop_b
# Edited as a program does: the whole category written again (here by a restore that overwrites).
edit() {  # side text
    local backup="$work/edit-$1"
    rm -rf "$work/edit-home" && mkdir -p "$work/edit-home/Qu_data"
    q "$1" backup "$backup" >/dev/null
    "$cli" --home "$work/edit-home" new-category 0 笔记 >/dev/null
    echo "$2" | "$cli" --home "$work/edit-home" add 0 笔记 甲 >/dev/null
    "$cli" --home "$work/edit-home" backup "$backup-new" >/dev/null
    q "$1" restore "$backup-new.quo" --overwrite >/dev/null
}
edit a "edited on a"
sleep 3  # the later edit wins the file, the earlier one becomes the conflict copy
edit b "edited on b"
start b
for side in a b; do
    await 90 $side "Qulan.001	3	笔记" categories 0
    await 90 $side "$(printf '乙\n甲\n甲（另一处的修改）')" sorted-cards
    await 60 $side "" check  # no conflict copy is left, nothing is damaged
    texts="$(q $side show 0 笔记 甲)|$(q $side show 0 笔记 '甲（另一处的修改）')"
    case "$texts" in
        "edited on b|edited on a" | "edited on a|edited on b") ;;
        *) echo "FAILED: on $side the two texts are: $texts"; exit 1 ;;
    esac
done
echo "   ok"

echo "== both computers delete at one place in one second while apart: both cards stay in the bin"
q a new-category 0 菜谱 >/dev/null && echo 1 | q a add 0 菜谱 红烧肉 >/dev/null
q a new-category 0 其他 >/dev/null && echo 2 | q a add 0 其他 计划 >/dev/null
await 60 b "计划" cards 0 其他
await 60 b "红烧肉" cards 0 菜谱
stop_b
q a rm 0 菜谱 红烧肉 >/dev/null
q b rm 0 其他 计划 >/dev/null
start b
binned() { q "$1" trash list | cut -f4,5 | grep -E '红烧肉|计划' | LC_ALL=C sort; }
for side in a b; do await 90 $side "$(printf '其他\t计划\n菜谱\t红烧肉' | LC_ALL=C sort)" binned; done
echo "   ok"

echo "== one card's versions kept on both computers while apart: each side's versions listed on both"
stop_b
for text in a1 a2; do echo $text | q a set 0 笔记 乙 >/dev/null; done
for text in b1 b2; do echo $text | q b set 0 笔记 乙 >/dev/null; done
start b
versions() {
    for id in $(q "$1" history 0 笔记 乙 | cut -f1); do q "$1" history show "$id"; done | grep -E '^(a1|b1)$' |
        LC_ALL=C sort -u
}
for side in a b; do
    await 90 $side "$(printf 'a1\nb1')" versions
    await 60 $side "" check  # no copy of a history file is left over
done
echo "   ok"

echo "== a category made on each computer while apart: both kept, each with its card"
stop_b
q a new-category 0 旅行 >/dev/null && echo 订好了 | q a add 0 旅行 机票 >/dev/null
q b new-category 0 家务 >/dev/null && echo 周六 | q b add 0 家务 打扫 >/dev/null
start b
for side in a b; do
    await 90 $side "机票" cards 0 旅行
    await 90 $side "打扫" cards 0 家务
    await 60 $side "" check
done
echo "   ok"

echo "== one category renamed on both computers while apart: one name stays on both, the other is in the bin"
stop_b
q a rename-category 0 家务 家事 >/dev/null
q b rename-category 0 家务 杂务 >/dev/null
start b
names() { q "$1" categories 0 | cut -f3 | grep -E '^(家务|家事|杂务)$' || true; }
deadline=$((SECONDS + 90))
# Settled once the other side's version came and was merged: its copy is in the bin, with the name given up.
renamedCopy() { q "$1" trash list | cut -f4 | grep -E '^(家事|杂务)$' || true; }
until q a merge-conflicts >/dev/null 2>&1; [ "$(names a | wc -l)" = 1 ] && [ -n "$(renamedCopy a)" ] &&
    [ -z "$(q a check 2>/dev/null)" ]; do
    [ $SECONDS -lt $deadline ] || { echo "FAILED: on a the names are: $(names a)"; exit 1; }
    sleep 0.5
done
kept=$(names a)
case "$kept" in 家事 | 杂务) ;; *) echo "FAILED: the name kept is $kept"; exit 1 ;; esac
[ "$(renamedCopy a)" != "$kept" ] || { echo "FAILED: the bin holds the name kept, $kept"; exit 1; }
await 90 b "$kept" names
await 90 b "打扫" cards 0 "$kept"
await 60 b "" check
echo "   ok"
echo "both sides agree; no category is listed twice"
