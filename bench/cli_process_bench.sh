#!/usr/bin/env bash
# Whole-process figures of quillet-cli on large stores, each next to a baseline measured in the same run,
# interleaved, as medians of several runs (started and timed by time_commands.py, which adds no process):
#   cards of one 100,000-card category       against  cat of its file
#   check of 400 files with 400,000 cards    against  LC_ALL=C grep -c -F x over the same files, to a pipe
#   add of one card to the 100,000 cards     against  cp of the file and sync -f
#   add of one card to 20,000 cards           against  the same for that file: the two ratios alike show that
#                                                      adding grows with the category as copying it does
#   search by content of 100 files (100,000 cards) and of 400 files (400,000 cards)
#                                             against  LC_ALL=C grep -c -F of the same stored bytes, to a pipe,
#                                                      and ripgrep (rg -c -a) where it is installed
#     (a text found nowhere, one in 1 % of the cards, one Chinese character, a frequent Chinese word and a
#     frequent ASCII word), each result count checked; and the peak memory of each
# With GB=1 also at 1 GB: the search of 2,400 files (2.4 million cards) and cards of one category of 2.2 million
# cards, with their peak memory.
# Usage: bench/cli_process_bench.sh [build/bin/quillet-cli]
set -euo pipefail
cli=$(realpath "${1:-build/bin/quillet-cli}")
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gb=${GB:-0}
python3 "$(dirname "$0")/make_store.py" "$work" --spread $([ "$gb" = 1 ] && echo --gb)

big="$work/big/Qu_data/Qulan.001"
medium="$work/medium/Qu_data/Qulan.001"
many=("$work"/many/Qu_data/Qu*)

# The texts to search and how many cards hold each, as the generator counted them (for the 400 files, and
# "gb:TEXT" for the 1 GB store).
declare -A expected
while IFS=$'\t' read -r text count; do expected[$text]=$count; done <"$work/expected"
search_texts=(QString::arg needle 电 数据 return)
search_label=([0]="found nowhere" [1]="in 1 % of the cards" [2]="one Chinese character" [3]="a frequent Chinese word"
    [4]="a frequent ASCII word")
# The stores searched: a name for the figures, the folder, and the key of its expected counts.
search_stores=("100,000 cards:spread100k:" "400,000 cards:many:")
[ "$gb" = 1 ] && search_stores+=("1 GB, 2,400,000 cards:gb:gb")
have_rg=$(command -v rg >/dev/null && echo yes || echo no)
declare -A found_count
for store in "${search_stores[@]}"; do
    IFS=: read -r _ home key <<<"$store"
    for text in "${search_texts[@]}"; do
        found=$("$cli" --home "$work/$home" search "$text" --by content | wc -l)
        want=${expected[${key:+$key:}$text]:-}
        if [ "$home" != spread100k ] && [ "$found" -ne "$want" ]; then
            echo "search for $text in $home found $found cards, not $want" >&2
            exit 1
        fi
        found_count[$home$text]=$found
    done
done

# Every command by name, all timed in one interleaved series (see time_commands.py).
names=()
commands=()
measure() {
    names+=("$1")
    commands+=("$2")
}
for store in "${search_stores[@]}"; do
    IFS=: read -r _ home _ <<<"$store"
    files=("$work/$home"/Qu_data/Qu*)
    for n in "${!search_texts[@]}"; do
        text=${search_texts[$n]}
        # The baselines look for the bytes the files hold: code page 936, not the UTF-8 of the command line.
        stored=$(printf %s "$text" | iconv -f UTF-8 -t GB18030)
        measure "search$home$n" "sh -c \"'$cli' --home '$work/$home' search '$text' --by content | cat\""
        measure "grep$home$n" "sh -c 'LC_ALL=C grep -c -F \"\$0\" \"\$@\" | cat' '$stored' ${files[*]}"
        if [ "$have_rg" = yes ]; then
            # Byte escapes without Unicode: rg takes only UTF-8 patterns.
            pattern=$(printf %s "$stored" | od -An -tx1 -v | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')
            measure "rg$home$n" "sh -c 'rg -c -a --no-unicode \"\$0\" \"\$@\" | cat' '$pattern' ${files[*]}"
        fi
    done
done
measure cards "'$cli' --home '$work/big' cards 0 大类别"
measure cat "cat '$big'"
if [ "$gb" = 1 ]; then
    measure cardsgb "'$cli' --home '$work/gbcat' cards 0 大类别"
    measure catgb "cat '$work/gbcat/Qu_data/Qulan.001'"
fi
measure check "'$cli' --home '$work/many' check"
measure grep "sh -c 'LC_ALL=C grep -c -F x \"\$@\" | cat' sh ${many[*]}"
measure add "sh -c \"echo text | '$cli' --home '$work/big' add 0 大类别 'bench card {run}'\""
measure cp "sh -c \"cp '$big' '$work/copy' && sync -f '$work/copy'\""
measure add20k "sh -c \"echo text | '$cli' --home '$work/medium' add 0 大类别 'bench card {run}'\""
measure cp20k "sh -c \"cp '$medium' '$work/copy' && sync -f '$work/copy'\""

declare -A median
mapfile -t medians < <(python3 "$(dirname "$0")/time_commands.py" "$runs" "${commands[@]}")
for i in "${!names[@]}"; do
    median[${names[$i]}]=${medians[$i]}
done

report() {
    local what=$1 measured=$2 baseline=$3 goal=$4
    awk -v w="$what" -v m="${median[$measured]}" -v b="${median[$baseline]}" -v g="$goal" \
        'BEGIN {printf "ratio %-58s %6.1f ms / %6.1f ms = %.2f (goal at most %s)\n", w, m, b, m / b, g}'
}
report "cards of 100,000 cards / cat of the file" cards cat 1.5
[ "$gb" = 1 ] && report "cards of 2,200,000 cards (1 GB) / cat of the file" cardsgb catgb 1.5
report "check of 400 files, 400,000 cards / grep -c -F to a pipe" check grep 1.5
report "add to 100,000 cards / cp + sync -f of the file" add cp 1.5
report "add to 20,000 cards / cp + sync -f of the file" add20k cp20k 1.5
for store in "${search_stores[@]}"; do
    IFS=: read -r label home _ <<<"$store"
    for n in "${!search_texts[@]}"; do
        report "search of $label, ${search_label[$n]} (${found_count[$home${search_texts[$n]}]} cards) / grep -c -F" \
            "search$home$n" "grep$home$n" 1.5
        if [ "$have_rg" = yes ]; then
            report "search of $label, ${search_label[$n]} / ripgrep" "search$home$n" "rg$home$n" 1.5
        fi
    done
done
[ "$have_rg" = yes ] || echo "ripgrep is not installed (scripts/install-deps.sh --tests): no ratios to it"

# Peak memory of a search: the largest category file and the results, not the store.
peak_kib() {
    python3 -c 'import os, subprocess, sys
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
print(os.wait4(p.pid, 0)[2].ru_maxrss)' "$@"
}
for store in "${search_stores[@]}"; do
    IFS=: read -r label home _ <<<"$store"
    files=("$work/$home"/Qu_data/Qu*)
    store_mib=$(du -sm "$work/$home/Qu_data" | cut -f1)
    largest_kib=$(($(stat -c %s "${files[@]}" | sort -n | tail -1) / 1024))
    empty_kib=$(peak_kib "$cli" --home "$work/$home" search QString::arg --lib 0 --by name)
    for n in "${!search_texts[@]}"; do
        text=${search_texts[$n]}
        kib=$(peak_kib "$cli" --home "$work/$home" search "$text" --by content)
        echo "memory search of $label for ${search_label[$n]}: peak $((kib / 1024)) MiB (a search that reads" \
            "one file: $((empty_kib / 1024)) MiB; largest file ${largest_kib} KiB; store ${store_mib} MiB; goal" \
            "at most 64 MiB)"
    done
done
if [ "$gb" = 1 ]; then
    kib=$(peak_kib "$cli" --home "$work/gbcat" cards 0 大类别)
    echo "memory cards of 2,200,000 cards: peak $((kib / 1024)) MiB (file $(du -sm "$work/gbcat/Qu_data" | cut -f1) MiB)"
fi
