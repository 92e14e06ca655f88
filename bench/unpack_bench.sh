#!/usr/bin/env bash
# Times our extraction of an archive set against bsdtar's (the same libarchive) on the same
# archives, in one run: SIZE bytes of content that compresses somewhat (random bytes, base64 text,
# numbered lines, a counting file and a folder of small files), as a 7z made by 7zz -mx1 and as a
# .tar.xz made by xz -1; for each, the median of RUNS runs taking turns, each into a fresh folder
# on the same file system, and our peak resident memory. bsdtar's time over ours is the ratio:
# below 1 we are slower. Not a test: nothing here passes or fails.
#   bash bench/unpack_bench.sh [SIZE] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-1073741824}
runs=${2:-5}

bash scripts/setup.sh 7zip libarchive-tools time

cmake --preset release >/dev/null
cmake --build --preset release --target unpack_bench >/dev/null
bench=$PWD/build/release/bench/unpack_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/quarlin-unpack-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
content=$work/content
mkdir -p "$content/notes"
# Sixteenths of the content: 4 random, 4 base64 (about 0.8 of its size once packed), 6 numbered
# lines with 6 random bytes each (about 0.45), 1 counting (almost nothing), 1 in 32 small files.
sixteenth=$((size / 16))
head -c $((4 * sixteenth)) /dev/urandom >"$content/random.bin"
base64 -w 76 </dev/urandom | head -c $((4 * sixteenth)) >"$content/lines.b64" || true
paste -d ' ' <(seq 1000000000) <(base64 -w 8 </dev/urandom) | head -c $((6 * sixteenth)) \
    >"$content/numbered.txt" || true
seq 1000000000 | head -c $((size - 15 * sixteenth)) >"$content/counts.txt" || true
base64 -w 76 </dev/urandom | head -c "$sixteenth" >"$work/notes" || true
split -n 32 -d -a 2 "$work/notes" "$content/notes/note" && rm "$work/notes"

(cd "$content" && 7zz a -mx1 -bso0 -bsp0 "$work/set.7z" .)
(cd "$content" && XZ_OPT='-1 -T0' tar -cJf "$work/set.tar.xz" -- *)
archives=(set.7z set.tar.xz)

# Cold when the page cache can be dropped before each run (root, and the system lets us), else
# warm: the archive has been read a moment before.
if [ "$(id -u)" -eq 0 ] && sync && (echo 1 >/proc/sys/vm/drop_caches) 2>/dev/null; then
    cache=cold
else
    cache=warm
fi
echo "Content: $size bytes in $(find "$content" -type f | wc -l) files;" \
    "$(for archive in "${archives[@]}"; do printf '%s %d bytes, ' "$archive" \
        "$(stat -c %s "$work/$archive")"; done)median of $runs runs, $cache"

# Each run starts with nothing of the last run's on the disk or waiting to be written.
settle() {
    rm -rf "$work/ours" "$work/theirs"
    mkdir "$work/ours" "$work/theirs"
    sync
    [ "$cache" = warm ] || echo 1 >/proc/sys/vm/drop_caches
}

# One extraction of the archive into ours/ or theirs/: sets seconds and peak (KiB).
ours() {
    local log
    log=$("$bench" "$work/ours" "$work/$1") || {
        echo "$1: unpack_bench failed: $log" >&2
        exit 1
    }
    read -r _ seconds _ _ _ _ _ peak _ <<<"$log"
}
theirs() {
    local start
    start=$(date +%s.%N)
    /usr/bin/time -o "$work/time" -f '%M' bsdtar -xf "$work/$1" -C "$work/theirs"
    seconds=$(echo "$(date +%s.%N) - $start" | bc)
    peak=$(tail -1 "$work/time")
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

printf '%-12s %7s %10s %6s %13s %16s\n' archive "ours s" "bsdtar s" ratio "our peak MiB" \
    "bsdtar peak MiB"
for archive in "${archives[@]}"; do
    # Both must write the same files for their times to compare.
    settle
    ours "$archive"
    theirs "$archive"
    if ! diff -r "$work/ours/set" "$work/theirs" >/dev/null; then
        echo "$archive: our extraction differs from bsdtar's; no figures" >&2
        exit 1
    fi
    ourSeconds=() theirSeconds=() ourPeak=0 theirPeak=0
    for ((run = 0; run < runs; run++)); do
        sides=(ours theirs)
        [ $((run % 2)) -eq 0 ] || sides=(theirs ours)
        for side in "${sides[@]}"; do
            settle
            "$side" "$archive"
            if [ "$side" = ours ]; then
                ourSeconds+=("$seconds")
                ourPeak=$((peak > ourPeak ? peak : ourPeak))
            else
                theirSeconds+=("$seconds")
                theirPeak=$((peak > theirPeak ? peak : theirPeak))
            fi
        done
    done
    ours=$(median "${ourSeconds[@]}")
    theirs=$(median "${theirSeconds[@]}")
    printf '%-12s %7.2f %10.2f %5.2fx %13.1f %16.1f\n' "$archive" "$ours" "$theirs" \
        "$(echo "$theirs / $ours" | bc -l)" "$(echo "$ourPeak / 1024" | bc -l)" \
        "$(echo "$theirPeak / 1024" | bc -l)"
done
