#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the exercise.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -x "$build/exercise/dotdrawing" ]; then
  exec "$build/exercise/dotdrawing"
fi
echo "Built. There is nothing to start yet: the exercise's entry point does not exist."
