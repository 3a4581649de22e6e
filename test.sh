#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $TEST_PACKAGES

# IM_WERROR=ON (CI) makes every warning an error.
werror="-DIM_WERROR=${IM_WERROR:-OFF}"
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIM_SANITIZE=ON "$werror" >/dev/null
cmake --build "$build" -j "$(nproc)"

# The threads once more under ThreadSanitizer, in a small build (scripts/run_tests.sh says which tests).
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIM_TSAN=ON "$werror" >/dev/null
cmake --build "$tsan" -j "$(nproc)" --target sound_tests render_tests window_x11_tests exercise_x11_tests
exec scripts/run_tests.sh "$@"
