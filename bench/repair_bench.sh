#!/usr/bin/env bash
# Times our repair against par2's on the same damaged recovery set, in one run: a file of
# TOTAL_BYTES in parts of PART_BYTES as posted, with 10 % recovery made by par2; for 1, 5 and 9 %
# of its parts missing (0xFF, as a run leaves a part it never got) or with a flipped byte, prints
# both times, their ratio and our peak resident memory. Not a test: nothing here passes or fails.
# A damage beyond the recovery is only checked by both; the last column says what each did.
#   bash bench/repair_bench.sh [TOTAL_BYTES] [PART_BYTES] [PERCENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-1073741824}
part=${2:-700000}
percents=("${@:3}")
[ ${#percents[@]} -gt 0 ] || percents=(1 5 9)

bash scripts/setup.sh par2 time

cmake --preset release >/dev/null
cmake --build --preset release --target repair_bench >/dev/null
bench=$PWD/build/release/bench/repair_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/quarlin-repair-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/set"
head -c "$total" /dev/urandom >"$work/set/data.bin"
(cd "$work/set" && par2 create -q -q -r10 set.par2 data.bin)
parts=$(((total + part - 1) / part))
echo "File: $total bytes in $parts parts of $part; $(ls "$work/set" | grep -c vol) recovery volumes"
printf '%-16s %8s %9s %7s %13s  %s\n' damage "ours s" "par2 r s" ratio "our peak MiB" "outcome (ours, par2's)"

# Damages data.bin in a copy of the set: every n-th part filled with 0xFF or its first byte flipped.
damage() {
    local folder=$1 percent=$2 kind=$3
    python3 - "$folder/data.bin" "$parts" "$part" "$percent" "$kind" <<'PY'
import sys
path, parts, part, percent, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
count = max(1, parts * percent // 100)
with open(path, "r+b") as f:
    for k in range(count):
        at = (k * parts // count) * part
        f.seek(at)
        if kind == "missing":
            f.write(b"\xff" * part)
        else:
            byte = f.read(1)
            f.seek(at)
            f.write(bytes([byte[0] ^ 1]))
    f.truncate(int(f.seek(0, 2)))
PY
}

for percent in "${percents[@]}"; do
    for kind in missing flipped; do
        rm -rf "$work/ours" "$work/theirs"
        cp -r "$work/set" "$work/ours"
        damage "$work/ours" "$percent" "$kind"
        cp -r "$work/ours" "$work/theirs"
        sync
        ours=$( { /usr/bin/time -f '%M' "$bench" "$work/ours" >"$work/ours.log" || true; } 2>&1 | tail -1)
        ourSeconds=$(awk '/^seconds/ {print $2}' "$work/ours.log")
        ourOutcome=$(grep -q ': repaired$' "$work/ours.log" && echo repaired ||
            grep -o 'needs [0-9]* more recovery slices' "$work/ours.log" || echo failed)
        start=$(date +%s.%N)
        theirOutcome=repaired
        (cd "$work/theirs" && par2 r -q -q set.par2 >/dev/null 2>&1) || theirOutcome="exit $?"
        theirSeconds=$(echo "$(date +%s.%N) - $start" | bc)
        if [ "$ourOutcome" = repaired ]; then
            # Our repair must leave what par2 calls complete.
            (cd "$work/ours" && par2 v -q -q set.par2 >/dev/null 2>&1) || ourOutcome="REJECTED by par2 v"
            cmp -s "$work/ours/data.bin" "$work/set/data.bin" || ourOutcome="DIFFERS from the original"
        fi
        printf '%-16s %8.2f %9.2f %6.1fx %13d  %s, %s\n' "$percent % $kind" "$ourSeconds" \
            "$theirSeconds" "$(echo "$theirSeconds / $ourSeconds" | bc -l)" $((ours / 1024)) \
            "$ourOutcome" "$theirOutcome"
    done
done
