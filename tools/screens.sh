#!/usr/bin/env bash
# Regenerates docs/screens/*.png: builds the game if needed, then runs each headless
# script in tools/screens/ on a fresh save; each script writes its own shots. The
# scenario scripts of the tests that take shots run too: tests/scripts/screens.txt
# (the street with sites, a production panel) from the repository's root, and
# tests/scripts/first_run.txt (tutorial, warehouse, sell dialog) from docs/screens.
# Last, the tests that play the roads, the town's features and the device services by
# mouse in a real window on Xvfb keep their shots as docs/screens/window-*.png, as do the
# warehouse scrolled by mouse and the whole street (they skip themselves without
# xvfb-run/xdotool).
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
root=$(pwd)
game=$(cd "$build" && pwd)/factorytown
status=0
# run SCRIPT FOLDER: one script on a fresh save, from FOLDER.
run() {
  local script=$1 folder=$2 name
  name=$(basename "$script" .txt)
  # No sound device and no display needed: the shots draw with SDL's dummy video driver.
  if (cd "$folder" && SDL_AUDIODRIVER=dummy "$game" --headless --seed 1 --save "$tmp/$name.db" \
    --settings "$tmp/settings.toml" --script "$root/$script") >"$tmp/$name.log" 2>&1; then
    echo "screens: $name"
  else
    echo "screens: $name FAILED:"; tail -n 20 "$tmp/$name.log"; status=1
  fi
}
for script in tools/screens/*.txt; do run "$script" .; done
[[ -f tests/scripts/screens.txt ]] && run tests/scripts/screens.txt .
[[ -f tests/scripts/first_run.txt ]] && run tests/scripts/first_run.txt docs/screens
cmake --build "$build" -j"$(nproc)" --target tools_tests >/dev/null
if FT_SCREENS_DIR="$root/docs/screens" "$build/tests/tools_tests" \
  --gtest_filter='WindowRoads.*:WindowTown.EachFeatureByMouse:DeviceWindow.*:WarehouseScrollXvfb.ByMouseWithoutAWindowManager:TownMapWindow.WholeStreetByMouseWithoutAWindowManager' \
  >"$tmp/window.log" 2>&1; then
  echo "screens: window roads and town"
else
  echo "screens: window roads and town FAILED:"; tail -n 30 "$tmp/window.log"; status=1
fi
exit $status
