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

# Tests that need a display get a private X server on a free display number.
source scripts/xvfb.sh
start_private_xvfb

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
status=0
# The threads once more under ThreadSanitizer, in a small build: the sound stress test, the real output opening on
# its own thread, and the start-up (the skin decoded and the font configuration read on worker threads while the
# display opens), in a test window and in the real program, whose reports end it and fail its test. Left out: the
# tests where the program ends at once without its teardown (its X connection cut), whose unjoined threads are meant.
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIM_TSAN=ON "$werror" >/dev/null
cmake --build "$tsan" -j "$(nproc)" --target sound_tests render_tests window_x11_tests exercise_x11_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$tsan" --output-on-failure \
  -R 'SoundStress|DiskAudio|SdlAudio|ResourceManagerSkin|Sdl2ProgramWindow|ProgramOnX\.(ACyrillic|WithoutASoundCard|ATermination)' ||
  status=1
# Every test binary once whole and shuffled in one process (only when every test runs), then every test case in a
# process of its own, ending with CTest's summary.
if [ $# -eq 0 ]; then
  scripts/whole_binaries.sh "$build" || status=1
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=1
exit $status
