#!/usr/bin/env bash
# Installs what is missing, builds quizworld and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
exec "$root/build/app/quizworld" "$@"
