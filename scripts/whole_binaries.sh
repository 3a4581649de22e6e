#!/usr/bin/env bash
# Runs every test binary of a build once more whole, in one process, in shuffled order: a test that leans on
# another's state, or on a fresh process, fails here even when CTest (one process per case) passes.
# Usage: scripts/whole_binaries.sh BUILD_DIR [SEED]. Binaries that use the shared X server run one at a time.
set -uo pipefail
build=$1
seed=${2:-2026}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() {
  local binary=$1 area
  area=$(basename "$(dirname "$binary")")
  if IM_TEST_DATA="$PWD/tests/$area" "$binary" --gtest_shuffle --gtest_random_seed="$seed" >"$logs/$(basename "$binary").log" 2>&1; then
    echo "whole and shuffled: $(basename "$binary") passed"
  else
    echo "whole and shuffled: $(basename "$binary") FAILED (seed $seed):"
    grep -E '^\[  FAILED|Failure|ERROR' "$logs/$(basename "$binary").log" | head -n 20
    return 1
  fi
}
export -f run_one
export logs seed

mapfile -t binaries < <(find "$build/tests" -maxdepth 2 -type f -executable -name '*_tests' | sort)
status=0
printf '%s\n' "${binaries[@]}" | grep -v '_x11_' | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} || status=1
for binary in "${binaries[@]}"; do
  case "$binary" in *_x11_*) run_one "$binary" || status=1 ;; esac
done
exit $status
