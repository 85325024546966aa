#!/usr/bin/env bash
# Fails when a game folder includes an engine header or the engine includes a game header.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
status=0
game="data quiz economy online core world menus content"
for folder in $game; do
  [ -d "$folder" ] || continue
  if grep -rnE '#include\s*[<"](\.\./)*engine/' "$folder" --include='*.h' --include='*.cpp'; then
    echo "game folder $folder includes the engine"; status=1
  fi
done
pattern="#include\\s*[<\"](\\.\\./)*($(echo $game | tr ' ' '|'))/"
for folder in engine platform; do
  if grep -rnE "$pattern" "$folder" --include='*.h' --include='*.cpp'; then
    echo "$folder includes a game header"; status=1
  fi
done
exit $status
