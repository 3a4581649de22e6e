#!/usr/bin/env bash
# Builds in Release and runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $BENCH_PACKAGES xvfb xdotool

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIM_BUILD_TESTS=OFF -DIM_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
# The whole program is measured on a private X server.
source scripts/xvfb.sh
start_private_xvfb
status=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  "$b" "$@" || status=1
done
exit $status
