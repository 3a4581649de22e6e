#!/bin/bash
# Speaks the Russian voices with espeak-ng, adds the praise jingles, levels and pads with sox and encodes
# Ogg Vorbis with a fixed serial number. Usage: sounds.sh OUT_DIR WORK_DIR
set -euo pipefail
out="$1/sounds"
work="$2"
mkdir -p "$out" "$work"

SOX="sox -R -D -V1"

# speak TEXT WAV: mono speech with the silence espeak-ng leaves around it trimmed away
speak() {
  espeak-ng -v ru -s 140 -p 55 -w "$work/raw.wav" "$1"
  $SOX "$work/raw.wav" "$2" silence 1 0.02 0.3% reverse silence 1 0.02 0.3% reverse
}

# finish IN RATE SECONDS LEAD OUT_WAV: levelled, stereo, at RATE, LEAD seconds of silence before, exactly SECONDS long
finish() {
  local samples
  samples=$(awk -v r="$2" -v s="$3" 'BEGIN { printf "%d", r * s + 0.5 }')
  $SOX "$1" -b 16 -c 2 -r "$2" "$5" norm -1 rate -v "$2" channels 2 pad "$4" 10 trim 0 "${samples}s"
}

# encode WAV NAME SERIAL QUALITY
encode() {
  oggenc -Q -s "$3" -q "$4" -o "$out/$2.ogg" "$1"
}

# The instruction, in the words of the exercise's description.
speak "Слева показан рисунок, в котором вдоль каждой линии расставлены жирные точки. Справа – только точки. \
Нажми на точку и, не отпуская кнопку мыши, веди линию к соседней точке. Если линия пойдёт слишком криво, \
она сотрётся. Проводи линии от точки к точке, пока не получится такой же рисунок, как слева." "$work/112.wav"
finish "$work/112.wav" 44000 22.99 0.3 "$work/112s.wav"
encode "$work/112s.wav" 112 112 0

speak "Чтобы начать, нажми на клавишу пробел." "$work/hint.wav"
finish "$work/hint.wav" 44000 3.33 0.2 "$work/hints.wav"
encode "$work/hints.wav" ENDHELPSOUNDNOMOUSE 113 0

# jingle OUT NOTE_HZ...: a quick run of soft bell notes
jingle() {
  local dest="$1"; shift
  local parts=() i=0 f
  for f in "$@"; do
    $SOX -n -r 44100 -c 1 "$work/note$i.wav" synth 0.13 sine "$f" fade h 0.004 0.13 0.1 vol 0.45
    parts+=("$work/note$i.wav")
    i=$((i + 1))
  done
  $SOX "${parts[@]}" "$work/run.wav"
  $SOX "$work/run.wav" "$dest" reverb 30 50 40 pad 0 0.3
}

# praise NAME WORD RATE SECONDS SERIAL NOTES...: jingle, then the word
praise() {
  local name="$1" word="$2" rate="$3" seconds="$4" serial="$5"
  shift 5
  jingle "$work/$name-j.wav" "$@"
  speak "$word" "$work/$name-v.wav"
  $SOX "$work/$name-v.wav" -r 44100 "$work/$name-v44.wav" rate -v 44100 pad 0.45 0
  $SOX -m -v 1 "$work/$name-j.wav" -v 1 "$work/$name-v44.wav" "$work/$name-m.wav"
  finish "$work/$name-m.wav" "$rate" "$seconds" 0.05 "$work/$name-s.wav"
  encode "$work/$name-s.wav" "$name" "$serial" 1
}

praise bravo_sound "Браво!" 44100 2.0 201 523.25 659.25 783.99 1046.5
praise gotovo_sound "Готово!" 11025 2.0 202 392.00 523.25 659.25 783.99
praise molodec_sound "Молодец!" 44100 2.0 203 659.25 783.99 880.00 1046.5
praise otlichno_sound "Отлично!" 44100 2.0 204 523.25 783.99 659.25 1046.5
praise ura_sound "Ура!" 22050 2.06 205 587.33 739.99 880.00 1174.66
