#!/usr/bin/env bash
# Installs what is missing, builds quizworld and runs the whole test suite. Then, unless --quick,
# runs the suite once more in a clang build under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-sanitized/) and fuzzes each of our parsers of outside input for 30 s.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
[ "${1:-}" = "--quick" ] && exit 0
"$root/tools/sanitized_suite.sh" "$root/build-sanitized" 30
