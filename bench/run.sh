#!/usr/bin/env bash
# Prints the decoder's figures beside cp, dd and the peer decoders Debian packages, from one run:
# throughput of encoded input (median of RUNS runs, cp, dd and the decoder taking turns) and peak
# resident memory, for the corpus as one text file and as one text file per part, and beside cp
# alone as one text file in smaller parts; then the kernels in memory beside the in-memory decodes
# of sabyenc3 and of the npm package yencode (installed into a cache folder on first use). Not a
# test: nothing here passes or fails.
#   bash bench/run.sh [TOTAL_BYTES] [PART_BYTES] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-268435456}
part=${2:-768000}
runs=${3:-5}

# nodejs brings npm; make and g++ build yencode's native addon.
bash scripts/setup.sh uudeview python3-sabyenc time bc nodejs make g++

yencode_dir=${XDG_CACHE_HOME:-$HOME/.cache}/quarlin-bench/yencode
if ! NODE_PATH="$yencode_dir/node_modules" node -e 'require("yencode")' 2>/dev/null; then
    echo "Installing the npm package yencode into $yencode_dir"
    mkdir -p "$yencode_dir"
    npm install --prefix "$yencode_dir" --no-audit --no-fund --no-save yencode >/dev/null
    NODE_PATH="$yencode_dir/node_modules" node -e 'require("yencode")'
fi

cmake --preset release >/dev/null
cmake --build --preset release --target kernel_bench quarlin-decode make_corpus >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/quarlin-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
build/release/bench/make_corpus "$work" "$total" "$part"
input_bytes=$(stat -c %s "$work/one.txt")
parts=$(ls "$work/parts" | wc -l)
echo "Corpus: $((total / 1048576)) MiB in $parts parts of $part bytes; one text file of $input_bytes bytes"
echo

# Runs one command once in a fresh output folder with links to the inputs (the decoder writes next
# to its inputs), adding its seconds to times[key] and keeping its peak resident memory in
# memory[key].
declare -A times seconds memory output
run_once() {
    local key=$1 start end kib
    shift
    rm -rf "$work/out" && mkdir -p "$work/out/copy"
    for f in "${inputs[@]}"; do ln -s "$f" "$work/out/$(basename "$f")"; done
    sync
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
    end=$(date +%s.%N)
    times[$key]+="$(echo "$end - $start" | bc -l) "
    kib=$(tail -n 1 "$work/rss")
    if ((kib > ${memory[$key]:-0})); then memory[$key]=$kib; fi
}

# run_once, RUNS times in a row.
repeat() {
    local round
    for ((round = 0; round < runs; round++)); do run_once "$@"; done
}

median() { printf '%s\n' $1 | sort -g | sed -n "$(((runs + 1) / 2))p"; }

check() { cmp -s "$work/out/movie.bin" "$work/original.bin" && echo same || echo DIFFERENT; }

run_layout() {
    local layout=$1 round
    shift
    inputs=("$@")
    local links=()
    for f in "${inputs[@]}"; do links+=("$work/out/$(basename "$f")"); done

    # cp, dd and Quarlin take turns in each round, so that a machine whose speed drifts from one
    # minute to the next treats them alike.
    output["$layout quarlin"]=same
    for ((round = 0; round < runs; round++)); do
        run_once "$layout cp" cp "${inputs[@]}" "$work/out/copy/"
        # The same bytes read into user memory and written from it, as cp may copy inside the
        # kernel. One dd for each input file, so with one file per part its start-up counts for
        # each part.
        run_once "$layout dd" bash -c 'to=$1; shift; for f; do dd if="$f" of="$to/${f##*/}" bs=1M status=none; done' \
            _ "$work/out/copy" "${inputs[@]}"
        run_once "$layout quarlin" build/release/command/quarlin-decode --quiet "${links[@]}"
        [ "$(check)" = same ] || output["$layout quarlin"]=DIFFERENT
    done
    output["$layout cp"]="-"
    output["$layout dd"]="-"
    # The peers take seconds a run, so each goes through its runs on its own.
    repeat "$layout uudeview" uudeview -i -o -q -p "$work/out/" "${inputs[@]}"
    output["$layout uudeview"]=$(check)
    repeat "$layout sabyenc" /usr/bin/python3 bench/sabyenc_glue.py "$work/out" "${inputs[@]}"
    output["$layout sabyenc"]=$(check)
    for decoder in cp dd quarlin uudeview sabyenc; do
        seconds["$layout $decoder"]=$(median "${times[$layout $decoder]}")
    done
}

run_layout one "$work/one.txt"
run_layout parts "$work"/parts/*.txt

mbs() { echo "$input_bytes / $1 / 1000000" | bc -l; }
printf '%-6s %-9s %10s %10s %12s %12s %12s  %s\n' layout decoder "MB/s" "peak MiB" "vs cp" "vs dd" "vs best peer" \
    output
for layout in one parts; do
    best=0
    for peer in uudeview sabyenc; do
        r=$(mbs "${seconds[$layout $peer]}")
        (($(echo "$r > $best" | bc -l))) && best=$r
    done
    cp_rate=$(mbs "${seconds[$layout cp]}")
    dd_rate=$(mbs "${seconds[$layout dd]}")
    for decoder in cp dd quarlin uudeview sabyenc; do
        key="$layout $decoder"
        rate=$(mbs "${seconds[$key]}")
        printf '%-6s %-9s %10.0f %10.1f %12.2f %12.2f %12.2f  %s\n' "$layout" "$decoder" "$rate" \
            "$(echo "${memory[$key]} / 1024" | bc -l)" "$(echo "$rate / $cp_rate" | bc -l)" \
            "$(echo "$rate / $dd_rate" | bc -l)" "$(echo "$rate / $best" | bc -l)" "${output[$key]}"
    done
done
echo
# The same data in parts of 100000 bytes as one text file: each part's end and record count eight
# times as often, and a cost that grows with the parts before shows as a falling ratio.
small_part=100000
mkdir "$work/small"
build/release/bench/make_corpus "$work/small" "$total" "$small_part"
rm -rf "$work/small/parts"
inputs=("$work/small/one.txt")
small_output=same
for ((round = 0; round < runs; round++)); do
    run_once "small cp" cp "${inputs[@]}" "$work/out/copy/"
    run_once "small quarlin" build/release/command/quarlin-decode --quiet "$work/out/one.txt"
    cmp -s "$work/out/movie.bin" "$work/small/original.bin" || small_output=DIFFERENT
done
small_bytes=$(stat -c %s "$work/small/one.txt")
small_cp=$(echo "$small_bytes / $(median "${times[small cp]}") / 1000000" | bc -l)
small_quarlin=$(echo "$small_bytes / $(median "${times[small quarlin]}") / 1000000" | bc -l)
echo "One text file in $(((total + small_part - 1) / small_part)) parts of $small_part bytes:"
printf '%-9s %10s %10s %12s  %s\n' decoder "MB/s" "peak MiB" "vs cp" output
printf '%-9s %10.0f %10.1f %12.2f  %s\n' cp "$small_cp" "$(echo "${memory[small cp]} / 1024" | bc -l)" 1 -
printf '%-9s %10.0f %10.1f %12.2f  %s\n' quarlin "$small_quarlin" \
    "$(echo "${memory[small quarlin]} / 1024" | bc -l)" "$(echo "$small_quarlin / $small_cp" | bc -l)" \
    "$small_output"
echo
# The kernels in memory, and the in-memory decodes of sabyenc3 and yencode on the same data lines,
# all pinned to the same core: GB/s of encoded data lines, median of 5.
core=$(($(nproc) - 1))
build/release/bench/kernel_bench --write-section="$work/section.txt"
sabyenc_rate=$(taskset -c "$core" /usr/bin/python3 bench/sabyenc_kernel.py "$work/section.txt" 5)
yencode_rate=$(NODE_PATH="$yencode_dir/node_modules" taskset -c "$core" node bench/yencode_kernel.js \
    "$work/section.txt" 5)
echo "Kernel, in memory (line breaks, trailer test and decoding; 4 MiB of 128-character lines):"
printf '%-32s %8s %12s %12s\n' kernel "GB/s" "vs sabyenc" "vs yencode"
taskset -c "$core" build/release/bench/kernel_bench --benchmark_min_time=0.5 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, -v saby="$sabyenc_rate" -v yenc="$yencode_rate" '$1 ~ /_median"$/ {
        name = $1; gsub(/"|_median/, "", name)
        printf "%-32s %8.2f %12.2f %12.2f\n", name, $6 / 1e9, $6 / saby, $6 / yenc }'
for peer in "sabyenc3 (decode_usenet_chunks) $sabyenc_rate" "yencode (decodeTo) $yencode_rate"; do
    rate=${peer##* }
    printf '%-32s %8.2f %12.2f %12.2f\n' "${peer% *}" "$(echo "$rate / 1000000000" | bc -l)" \
        "$(echo "$rate / $sabyenc_rate" | bc -l)" "$(echo "$rate / $yencode_rate" | bc -l)"
done
