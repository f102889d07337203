#!/usr/bin/env bash
# Times qor reading JPEG frames: `qor F*.jpg /B24` (a 24-bit flic, the least
# work after reading) against the sum of libjpeg-turbo's own decoding of the
# same files (bench/programs/jpeg_decode.cpp, files already in memory) and
# the same qor run on Targa copies of the frames. Goal: qor's JPEG run takes
# at most 1.2 times that sum.
#
# The frames are the pan sequence of bench/programs/make_frames.cpp at
# 1280 x 720, written as JPEG by Pillow at quality 90. Every job runs once as
# a warm-up, then once per round, taking turns; each figure is the median
# over the rounds of wall and CPU time (user + system) in seconds.
#
# Usage: bench/jpeg_read.sh [options]
#   --build DIR    qor's build directory (default build-bench, else build)
#   --work DIR     where the frames and outputs go; frames found there from an
#                  earlier run are reused (default: a temporary directory)
#   --frames N     frames (default 100)
#   --rounds N     timed rounds after the warm-up (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build='' work='' frames=100 rounds=5
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "jpeg_read.sh: unknown option $1 (see --help)" >&2; exit 1 ;;
  esac
done
if [ -z "$build" ]; then
  if [ -x "$root/build-bench/qor" ]; then build=$root/build-bench; else build=$root/build; fi
fi
qor=$(cd "$build" 2>/dev/null && pwd)/qor
[ -x "$qor" ] || { echo "jpeg_read.sh: no qor in $build: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "jpeg_read.sh: GNU time is missing (Debian package \"time\")" >&2; exit 1; }
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/tools"
work=$(cd "$work" && pwd)

c++ -std=c++20 -O2 -o "$work/tools/make_frames" "$root/bench/programs/make_frames.cpp"
c++ -std=c++20 -O2 -o "$work/tools/jpeg_decode" "$root/bench/programs/jpeg_decode.cpp" -lturbojpeg ||
  { echo "jpeg_read.sh: the decoder needs TurboJPEG (Debian package libturbojpeg0-dev)" >&2; exit 1; }

frames_dir=$work/frames-$frames
if [ ! -e "$frames_dir/.complete" ]; then
  rm -rf "$frames_dir" && mkdir -p "$frames_dir/tga" "$frames_dir/jpg"
  echo "generating $frames frames of 1280 x 720" >&2
  "$work/tools/make_frames" pan "$frames_dir/tga" "$frames" 1280 720
  /usr/bin/python3 -c '
import sys, pathlib
from PIL import Image
for tga in sorted(pathlib.Path(sys.argv[1]).glob("F*.TGA")):
    Image.open(tga).save(pathlib.Path(sys.argv[2]) / (tga.stem + ".jpg"), quality=90)
' "$frames_dir/tga" "$frames_dir/jpg"
  touch "$frames_dir/.complete"
fi

# One run of a job; appends "wall cpu" to its results.
run() {  # job, results file
  rm -rf "$work/out" && mkdir -p "$work/out"
  case $1 in
    decode) "$work/tools/jpeg_decode" "$frames_dir"/jpg/F*.jpg >>"$2" ;;
    qor-jpeg | qor-tga)
      local inputs=("$frames_dir"/jpg/F*.jpg)
      [ "$1" = qor-tga ] && inputs=("$frames_dir"/tga/F*.TGA)
      (cd "$work/out" && /usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$qor" "${inputs[@]}" /B24 /OOUT /Q >/dev/null)
      awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time.txt" >>"$2" ;;
  esac
}

median() {  # results file, column
  awk -v column="$2" '{ print $column }' "$1" | sort -g | awk '
    { value[NR] = $1 } END { if (NR % 2) print value[(NR + 1) / 2]; else print (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

jobs=(qor-jpeg decode qor-tga)
rm -rf "$work/results" && mkdir -p "$work/results"
for ((round = 0; round <= rounds; ++round)); do
  for job in "${jobs[@]}"; do
    if [ "$round" = 0 ]; then run "$job" /dev/null; else run "$job" "$work/results/$job"; fi
  done
done

echo "qor: $qor"
echo "$frames frames of 1280 x 720; medians of $rounds rounds after a warm-up; seconds"
printf '%-36s %8s %8s\n' job wall cpu
for job in "${jobs[@]}"; do
  case $job in
    qor-jpeg) label="qor JPEG frames /B24" ;; decode) label="libjpeg-turbo decoding (TurboJPEG)" ;;
    qor-tga) label="qor Targa frames /B24" ;;
  esac
  printf '%-36s %8s %8s\n' "$label" "$(median "$work/results/$job" 1)" "$(median "$work/results/$job" 2)"
done
awk -v jw="$(median "$work/results/qor-jpeg" 1)" -v jc="$(median "$work/results/qor-jpeg" 2)" \
  -v dw="$(median "$work/results/decode" 1)" -v dc="$(median "$work/results/decode" 2)" \
  -v tw="$(median "$work/results/qor-tga" 1)" -v tc="$(median "$work/results/qor-tga" 2)" \
  'BEGIN { printf "qor JPEG / (decoding + qor Targa): wall %.2f, cpu %.2f (goal: at most 1.20)\n", jw / (dw + tw), jc / (dc + tc) }'
