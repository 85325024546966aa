#!/usr/bin/env bash
# Fuzzes every target of a QW_FUZZ build for a bounded time each, starting from its seed corpus.
# Usage: tools/run_fuzzers.sh BUILD_DIR [SECONDS_EACH] [NAME...]
# New inputs and any crash land in BUILD_DIR/fuzz-runs/NAME/ (the seed corpus is not changed).
# Fails when a target finds a crash, a leak, undefined behaviour or a hang.
set -u
build=${1:?usage: tools/run_fuzzers.sh BUILD_DIR [SECONDS_EACH] [NAME...]}
seconds=${2:-30}
shift $(($# < 2 ? $# : 2))
list=$build/fuzz-targets.txt
[ -f "$list" ] || { echo "no $list: configure the build with -DQW_FUZZ=ON"; exit 2; }
failed=0
ran=0
while read -r binary corpus; do
    [ -n "$binary" ] || continue
    name=$(basename "$corpus")
    if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
    out=$build/fuzz-runs/$name
    mkdir -p "$out/corpus"
    echo "fuzz $name: $seconds s"
    # -timeout: one input taking longer counts as a hang; -rss_limit_mb: as much memory.
    if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/" "$out/corpus" "$corpus" >"$out/log" 2>&1; then
        echo "fuzz $name FAILED (log: $out/log, input: $out/crash-* or $out/leak-* ...):"
        tail -n 40 "$out/log"
        failed=$((failed + 1))
    else
        grep -E '^stat::number_of_executed_units' "$out/log" | sed "s/^/  /"
    fi
    ran=$((ran + 1))
done <"$list"
echo "fuzz: $((ran - failed)) passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$ran" -gt 0 ]
