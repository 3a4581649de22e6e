#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs them all at once, each for the given number of seconds
# (60 by default), over a corpus seeded from the project's own pictures, sounds, videos and fonts. Leaks are
# detected and each input has a time limit. Work, corpora and findings stay under build/fuzz/work/; a finding
# worth keeping is copied by hand to fuzz/crashes/<target>/, where ./test.sh replays it.
set -euo pipefail
cd "$(dirname "$0")"
seconds="${1:-60}"
source scripts/deps.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $FUZZ_PACKAGES

targets=(picture vorbis theora workbook screen_font resource_pack)
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-O1 \
  -DCMAKE_CXX_FLAGS=-O1 -DIM_FUZZ=ON -DIM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

work="$PWD/$build/work"
mkdir -p "$work"

# Seeds: copies of files of the project and its packages (inputs of more than 80 KB would slow every run).
seed() {
  local target=$1
  shift
  mkdir -p "$work/$target/corpus"
  local file
  for file in "$@"; do
    [ -f "$file" ] && cp -n "$file" "$work/$target/corpus/" || true
  done
  if [ -d "fuzz/crashes/$target" ]; then cp -n fuzz/crashes/"$target"/* "$work/$target/corpus/" 2>/dev/null || true; fi
}

u32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }

# A resource pack of a picture and a sound, laid out as platform/resources/ResourcePack.h says.
make_pack() {
  local picture=assets/images/blank.png sound=assets/sounds/gotovo_sound.ogg
  local first=$((12 + 2 * 16)) picture_size sound_size
  picture_size=$(stat -c %s "$picture")
  sound_size=$(stat -c %s "$sound")
  {
    printf 'IMRPACK1'
    u32 2
    u32 10; u32 102; u32 "$first"; u32 "$picture_size"
    u32 10; u32 4321; u32 $((first + picture_size)); u32 "$sound_size"
    cat "$picture" "$sound"
  } >"$1"
}

# A small workbook in the shape the program saves.
make_workbook() {
  cat >"$1" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="no" ?><?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:x="urn:schemas-microsoft-com:office:excel" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
<DocumentProperties xmlns="urn:schemas-microsoft-com:office:office"><Version>11.6360</Version></DocumentProperties>
<Styles><Style ss:ID="Default" ss:Name="Normal"><Alignment ss:Vertical="Bottom"/><Font ss:FontName="Arial Cyr" x:CharSet="204"/></Style>
<Style ss:ID="s21"><NumberFormat ss:Format="Short Date"/></Style></Styles>
<Worksheet ss:Name="Ученик"><Table><Column ss:AutoFitWidth="0" ss:Width="240"/><Column ss:AutoFitWidth="0" ss:Width="96"/>
<Row><Cell><Data ss:Type="String">Ёлка</Data></Cell><Cell><Data ss:Type="Number">12</Data></Cell></Row>
<Row><Cell><Data ss:Type="String">Время</Data></Cell><Cell><Data ss:Type="String">00:01:05</Data></Cell></Row><Row/></Table></Worksheet>
<Worksheet ss:Name="Pupil"><Table/></Worksheet></Workbook>
XML
}

small() { find "$@" -maxdepth 1 -type f -size -80k; }
# shellcheck disable=SC2046
seed picture $(small assets/images assets/skin tests/render/data)
# shellcheck disable=SC2046
seed vorbis $(small assets/sounds tests/sound/data)
# shellcheck disable=SC2046
seed theora $(small assets/videos)
mkdir -p "$work/workbook/corpus" "$work/resource_pack/corpus"
make_workbook "$work/workbook/corpus/seed.xls"
seed workbook
make_pack "$work/resource_pack/corpus/seed.dll"
seed resource_pack
seed screen_font /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf \
  /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
cat tests/lsan.supp fuzz/lsan.supp >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Each target in a child of its own (-fork=1), so that one finding does not end its run: crashes, leaks,
# timeouts and running out of memory are saved under findings/ and the fuzzing goes on.
# The targets that read files write them under the temporary folder; libFuzzer's forked jobs end without
# removing theirs, so the folder is one of this run's own.
export TMPDIR="$work/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
touch "$work/started"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/findings"
  "$build/fuzz/fuzz_$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 -close_fd_mask=3 \
    -artifact_prefix="$work/$target/findings/" "$work/$target/corpus" >"$work/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
rm -rf "$TMPDIR"

# The last status line of each run: executions, coverage, features, and what was found.
printf '%-14s %s\n' target "last status (runs, coverage, features, corpus, oom/timeout/crash)"
for target in "${targets[@]}"; do
  line=$(grep -E '^#[0-9]+: cov:' "$work/$target.log" | tail -1 || true)
  printf '%-14s %s\n' "$target" "${line:-no status: see $work/$target.log}"
  found=$(find "$work/$target/findings" -type f -newer "$work/started" | wc -l)
  [ "$found" -eq 0 ] || { echo "               $found new finding(s) in $work/$target/findings"; status=1; }
done
exit $status
