#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) and runs each for
# a fixed time, all at once, from the checked-in seeds. Fails when any target finds a crash; the
# input that did it is left in build/fuzz/findings/<target>/.
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/setup.sh
targets=(Lines Fields DecodeLine DecodeFile RoundTrip Record RecoverySet RepairRoundTrip ArchiveSets
    EntryPaths)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/%/Fuzz}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for target in "${targets[@]}"; do
    work=build/fuzz/findings/$target
    rm -rf "$work" && mkdir -p "$work/corpus"
    # New inputs go to a scratch corpus; the checked-in seeds stay as they are.
    build/fuzz/fuzz/${target}Fuzz "$work/corpus" "fuzz/corpus/$target" -max_total_time="$seconds" \
        -max_len=65536 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$work/" -print_final_stats=1 \
        >"$work/log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "$target: $(grep -E '^stat::number_of_executed_units' "build/fuzz/findings/$target/log" | awk '{print $2}') runs," \
            "$(grep -E '^stat::average_exec_per_sec' "build/fuzz/findings/$target/log" | awk '{print $2}')/s," \
            "$(grep -oE 'cov: [0-9]+' "build/fuzz/findings/$target/log" | tail -n 1), no finding"
    else
        failed=1
        echo "$target: FOUND A FAILURE; see build/fuzz/findings/$target/log"
        tail -n 40 "build/fuzz/findings/$target/log"
    fi
done
exit $failed
