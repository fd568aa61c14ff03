#!/usr/bin/env bash
# The long kill series against the real game binary: KILLS (default 200) SIGKILLs and
# SIGTERMs at random moments of scripted play, each save checked (see tools/savekill/).
# Builds first; prints the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-200}
seed=${2:-1}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j4 --target factorytown savekill
build/tools/savekill/savekill --game build/factorytown --kills "$kills" --seed "$seed" --work build/savekill-work
