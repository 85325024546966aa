#!/usr/bin/env bash
# Takes the README's pictures again from the session scripts beside them in docs/screenshots/,
# each as a new player (a fresh data folder), through the window build under Xvfb.
# Usage: tools/screenshots.sh [BUILD_DIR]   (default: build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build}/app/quizworld
shots=$root/docs/screenshots
[[ -x $game ]] || { echo "screenshots: no game at $game (build it first)" >&2; exit 1; }

# picture  session  size
pictures=(
  "menu         menu         720x1280"
  "guide        guide        1280x720"
  "island       island       1280x720"
  "above        above        1280x720"
  "quiz         quiz         1280x720"
  "quiz-portrait quiz        720x1280"
  "sound        sound        1280x720"
  "sound-wide   sound        2400x1080"
  "shop         shop         1280x720"
  "shop-portrait shop        720x1280"
  "gallery      gallery      1280x720"
  "pause        pause        1280x720"
  "name         name         1280x720"
  "leaderboard  leaderboard  1280x720"
  "end          end          1280x720"
  "end-portrait end          720x1280"
)

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for row in "${pictures[@]}"; do
  read -r picture session size <<<"$row"
  rm -rf "$data/$picture"
  xvfb-run -a -s "-screen 0 2560x2560x24" "$game" --screenshot "$shots/$picture.png" \
    --session "$shots/$session.session" --size "$size" --data-dir "$data/$picture"
done
