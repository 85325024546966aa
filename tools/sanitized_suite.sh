#!/usr/bin/env bash
# The test suite in a clang build with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer, then every libFuzzer target of tests/fuzz for a bounded time.
# Usage: tools/sanitized_suite.sh [BUILD_DIR] [FUZZ_SECONDS_EACH]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-sanitized}
seconds=${2:-30}

# The benchmarks measure speed, which a sanitized build does not show.
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQW_FUZZ=ON -DQW_BUILD_BENCHMARKS=OFF -DQW_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
"$root/tools/run_fuzzers.sh" "$build" "$seconds"
