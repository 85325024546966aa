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
# intercept_tls_get_addr=0: the runtime (clang 14) records each thread's dynamic TLS blocks (those
# of libraries loaded later, as the GL driver's libLLVM) to scan them for pointers, and guesses a
# block's extent the way glibc 2.19 laid one out: a block starting 16 bytes into a page is taken to
# have a {size, start} header in front. glibc 2.25 and later allocate the block with plain malloc,
# and an allocation whose chunk starts on a page boundary begins just there, after the sanitizer's
# own 16-byte chunk header; that header is then recorded as a range such as [0x1a7b, 0x1800002b7d)
# and the tracer dies reading it at exit ("Tracer caught signal 11"), in whichever test the
# allocations happen to line up so. Left unrecorded, the blocks are still scanned: each thread's
# TLS points to its block table (dtv), which points to every block.
export LSAN_OPTIONS=suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Should the leak checker's tracer still die at a test's exit after the test itself passed, only
# while every failure of a run is that crash are the failed tests run again: twice with the leak
# checker, then once without it (still under both sanitizers), naming them; any other failure
# fails the suite.
log=$build/Testing/Temporary/LastTest.log
only_tracer_crashes() {
  local failed tracer
  failed=$(grep -c . "$build/Testing/Temporary/LastTestsFailed.log" || true)
  tracer=$(grep -c "LeakSanitizer has encountered a fatal error" "$log" || true)
  [[ $failed -gt 0 && $failed -eq $tracer ]]
}
if ! ctest --test-dir "$build" --output-on-failure -j"$(nproc)"; then
  passed=false
  for attempt in 1 2; do
    only_tracer_crashes || exit 1
    echo "sanitized suite: tests lost to the leak checker's tracer crash; running them again ($attempt of 2)"
    if ctest --test-dir "$build" --output-on-failure --rerun-failed; then
      passed=true
      break
    fi
  done
  if ! $passed; then
    only_tracer_crashes || exit 1
    echo "sanitized suite: the leak checker's tracer crashed on these every time; run without leak checking:"
    sed 's/^/  /' "$build/Testing/Temporary/LastTestsFailed.log"
    ASAN_OPTIONS=${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0} \
      ctest --test-dir "$build" --output-on-failure --rerun-failed
  fi
fi
"$root/tools/run_fuzzers.sh" "$build" "$seconds"
