#!/bin/bash
# Regenerates every picture, sound and video under assets/ from the scripts in assets/gen.
# Running it twice gives the same bytes. The build needs only the files it writes; the tools below are
# needed only here (Debian packages, not build dependencies):
#   python3-cairo python3-pil fonts-liberation2 fonts-dejavu-core   pictures and video frames
#   espeak-ng sox vorbis-tools                                      voices, jingles, Ogg Vorbis
#   gcc libtheora-dev libogg-dev pkg-config                         the Theora encoder
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python=/usr/bin/python3   # Debian's interpreter: it has python3-cairo and python3-pil
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for tool in "$python" espeak-ng sox oggenc gcc pkg-config; do
  command -v "$tool" >/dev/null || { echo "make_assets.sh: $tool is missing" >&2; exit 1; }
done

export PYTHONHASHSEED=0
cd "$here/gen"
"$python" pictures.py "$here"
"$python" skin.py "$here"
./sounds.sh "$here" "$work/sounds"

# shellcheck disable=SC2046
gcc -O2 -Wall -Wextra -o "$work/theora_encode" theora_encode.c $(pkg-config --cflags --libs theoraenc theora ogg)
mkdir -p "$here/videos"
"$python" video_frames.py instruction | "$work/theora_encode" 800 600 25 574 32 111 "$here/videos/111.ogg"
for i in 0 1 2 3 4; do
  "$python" video_frames.py praise "$i" | "$work/theora_encode" 320 240 12 26 40 $((300 + i)) "$here/videos/praise_$i.ogg"
done

du -cb "$here"/images/* "$here"/skin/* "$here"/sounds/* "$here"/videos/* | tail -n 1
