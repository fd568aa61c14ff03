#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for SECONDS (default 60) from its corpus
# folder (fuzz/corpus/NAME, created when missing). Findings land in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFT_FUZZ=ON -DFT_BENCH=OFF -DFT_FRONTEND=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target ReplyFuzz SaveListsFuzz SettingsFuzz SaveStartFuzz
for f in ReplyFuzz SaveListsFuzz SettingsFuzz SaveStartFuzz; do
  mkdir -p "fuzz/corpus/$f"
  (cd build-fuzz && "./fuzz/$f" -max_total_time="$seconds" -max_len=4096 "../fuzz/corpus/$f")
done
