#!/usr/bin/env bash
# Runs every test of the builds that test.sh made, headless, from the checkout's root: as the account that built them,
# or as another one that may only read them (CI's run without root).
# Usage: scripts/run_tests.sh [ctest arguments]. Without arguments every test binary also runs whole and shuffled.
set -uo pipefail
cd "$(dirname "$0")/.."
build=build/test
tsan=build/tsan

# Tests that need a display get a private X server on a free display number.
source scripts/xvfb.sh
start_private_xvfb

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# CTest keeps its logs in the build folder; where this account may not write there, it runs from a folder of its own
# that names the build's tests.
run_ctest() {
  local dir=$1
  shift
  if [ -w "$dir" ] && { [ ! -e "$dir/Testing" ] || [ -w "$dir/Testing" ]; }; then
    ctest --test-dir "$dir" "$@"
    return
  fi
  local own status
  own=$(mktemp -d)
  echo "subdirs(\"$PWD/$dir\")" >"$own/CTestTestfile.cmake"
  ctest --test-dir "$own" "$@"
  status=$?
  rm -rf "$own"
  return $status
}

status=0
# The threads once more under ThreadSanitizer, in a small build: the sound stress test, the real output opening on
# its own thread, and the start-up (the skin decoded and the font configuration read on worker threads while the
# display opens), in a test window and in the real program, whose reports end it and fail its test. Left out: the
# tests where the program ends at once without its teardown (its X connection cut), whose unjoined threads are meant.
TSAN_OPTIONS="halt_on_error=1" run_ctest "$tsan" --output-on-failure \
  -R 'SoundStress|DiskAudio|SdlAudio|ResourceManagerSkin|Sdl2ProgramWindow|ProgramOnX\.(ACyrillic|WithoutASoundCard|ATermination)' ||
  status=1
# Every test binary once whole and shuffled in one process (only when every test runs), then every test case in a
# process of its own, ending with CTest's summary.
if [ $# -eq 0 ]; then
  scripts/whole_binaries.sh "$build" || status=1
fi
run_ctest "$build" --output-on-failure -j "$(nproc)" "$@" || status=1
exit $status
