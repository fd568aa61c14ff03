#!/usr/bin/env bash
# Regenerates docs/screens/*.png: builds the game if needed, then runs each headless
# script in tools/screens/ on a fresh save; each script writes its own shots.
# Usage: tools/screens.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target factorytown >/dev/null
mkdir -p docs/screens
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for script in tools/screens/*.txt; do
  name=$(basename "$script" .txt)
  # No sound device and no display needed: the shots draw with SDL's dummy video driver.
  if SDL_AUDIODRIVER=dummy "$build/factorytown" --headless --seed 1 --save "$tmp/$name.db" \
    --settings "$tmp/settings.toml" --script "$script" >"$tmp/$name.log" 2>&1; then
    echo "screens: $name"
  else
    echo "screens: $name FAILED:"; tail -n 20 "$tmp/$name.log"; status=1
  fi
done
exit $status
