#!/usr/bin/env bash
# Fails when a game folder includes an engine header, the engine includes a game header, or an
# engine system reaches into another's inside: the runtime's bookkeeping door stays in
# engine/runtime/, the two physics worlds share code only through engine/physics/, and what is
# outside the engine starts it through engine/Engine.h and feeds input through ScriptedInput.h.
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
inside="engine/runtime/(ObjectAccess|SceneLifecycle|Scheduler|GameClock|ServiceRegistry)\.h"
if grep -rnE "#include\s*[<\"]$inside" . --include='*.h' --include='*.cpp' --exclude-dir=build* \
  --exclude-dir=.git | grep -vE '^\./engine/runtime/'; then
  echo "a part of the runtime is included outside engine/runtime/"; status=1
fi
for pair in "physics2d physics3d" "physics3d physics2d"; do
  set -- $pair
  if grep -rnE "#include\s*[<\"]engine/$2/" "engine/$1" --include='*.h' --include='*.cpp'; then
    echo "engine/$1 includes engine/$2 (shared physics code lives in engine/physics/)"; status=1
  fi
done
exit $status
