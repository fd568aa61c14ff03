#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for SECONDS (default 60), starting from the
# seeds in fuzz/seeds/NAME (real inputs, committed) and the working corpus in
# build-fuzz/corpus/NAME, which keeps what earlier runs found. A crash, a leak or a timeout
# stops the run with a non-zero status; the input that caused it lands in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${JOBS:-$(nproc)}
fuzzers=(ReplyFuzz SaveListsFuzz SettingsFuzz SaveStartFuzz)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFT_FUZZ=ON -DFT_BENCH=OFF -DFT_FRONTEND=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${fuzzers[@]}"
for f in "${fuzzers[@]}"; do
  corpus=build-fuzz/corpus/$f
  mkdir -p "$corpus"
  seeds=()
  [[ -d fuzz/seeds/$f ]] && seeds=("fuzz/seeds/$f")
  echo "== $f for ${seconds} s"
  (cd build-fuzz && "./fuzz/$f" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "corpus/$f" "${seeds[@]/#/../}" >"corpus/$f.log" 2>&1) ||
    { tail -n 60 "build-fuzz/corpus/$f.log"; echo "fuzz: $f failed"; exit 1; }
  grep -E "^stat::(number_of_executed_units|new_units_added)|^Done" "build-fuzz/corpus/$f.log" || true
done
