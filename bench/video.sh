#!/usr/bin/env bash
# Times qor reading a video clip against ffmpeg: a 10-second 1280 x 720 H.264
# clip at 25 frames a second, made by ffmpeg from its test pattern, turned
# into an FLC (/DF) and into an animated GIF, against ffmpeg's own animated
# GIF (palettegen and paletteuse with Floyd-Steinberg) and against the two
# steps people take without video input (ffmpeg to PNG frames, then qor on
# them). ffmpeg's plain decoding of the clip is the yardstick of the
# decoding cost.
#
# Every job runs once as a warm-up, then once per round, the jobs taking
# turns. Each figure is the median over the rounds: wall time, CPU time
# (user + system) and peak resident memory, from GNU time.
#
# Usage: bench/video.sh [options]
#   --build DIR     qor's build directory (default build-bench, else build)
#   --work DIR      where the clip and the outputs go (default: a temporary
#                   directory, removed at the end); a clip found there is reused
#   --rounds N      timed rounds after the warm-up (default 5)
#   --seconds N     length of the clip (default 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build='' work='' rounds=5 seconds=10
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "video.sh: unknown option $1 (see --help)" >&2; exit 1 ;;
  esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "video.sh: --rounds takes a number from 1 up" >&2; exit 1; }
if [ -z "$build" ]; then
  if [ -x "$root/build-bench/qor" ]; then build=$root/build-bench; else build=$root/build; fi
fi
qor=$(cd "$build" 2>/dev/null && pwd)/qor
[ -x "$qor" ] || { echo "video.sh: no qor in $build: build first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "video.sh: ffmpeg is missing" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "video.sh: GNU time is missing (Debian package \"time\")" >&2; exit 1; }
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)

clip=$work/clip-$seconds.mp4
if [ ! -s "$clip" ]; then
  echo "making the clip: $seconds s of 1280 x 720 at 25 frames a second" >&2
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t "$seconds" -c:v libx264 -pix_fmt yuv420p \
    "$clip.part.mp4"
  mv "$clip.part.mp4" "$clip"
fi

palette="split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=floyd_steinberg"
jobs=(qor-flc qor-flc-1 qor-gif qor-gif-1 ffmpeg-gif two-step ffmpeg-decode)
job_label() {
  case $1 in
    qor-flc) echo "qor clip.mp4 /DF" ;;
    qor-gif) echo "qor clip.mp4 /FA /DF" ;;
    qor-flc-1) echo "qor clip.mp4 /DF, 1 thread" ;;
    qor-gif-1) echo "qor /FA /DF, 1 thread" ;;
    ffmpeg-gif) echo "ffmpeg GIF, FS" ;;
    two-step) echo "ffmpeg to PNG, qor /DF" ;;
    ffmpeg-decode) echo "ffmpeg decode (-f null)" ;;
  esac
}
# Run in an empty directory of the job's own.
job_script() {
  case $1 in
    qor-flc) echo "'$qor' '$clip' /DF /Q" ;;
    qor-gif) echo "'$qor' '$clip' /FA /DF /Q" ;;
    qor-flc-1) echo "QOR_THREADS=1 '$qor' '$clip' /DF /Q" ;;
    qor-gif-1) echo "QOR_THREADS=1 '$qor' '$clip' /FA /DF /Q" ;;
    ffmpeg-gif) echo "ffmpeg -nostdin -v error -i '$clip' -vf '$palette' out.gif" ;;
    two-step) echo "mkdir frames && ffmpeg -nostdin -v error -i '$clip' frames/%04d.png && '$qor' 'frames/*.png' /DF /Q" ;;
    ffmpeg-decode) echo "ffmpeg -nostdin -v error -i '$clip' -f null -" ;;
  esac
}

results=$work/results
rm -rf "$results" && mkdir -p "$results"
for ((round = 0; round <= rounds; ++round)); do
  if [ "$round" = 0 ]; then echo "warm-up" >&2; else echo "round $round of $rounds" >&2; fi
  for job in "${jobs[@]}"; do
    out=$work/out/$job
    rm -rf "$out" && mkdir -p "$out"
    if (cd "$out" && /usr/bin/time -v -o "$work/time.txt" bash -c "$(job_script "$job")") >/dev/null 2>"$work/stderr.txt"; then
      [ "$round" = 0 ] && continue
      awk -F': ' '
        /Elapsed \(wall clock\)/ { n = split($2, part, ":"); wall = 0; for (i = 1; i <= n; ++i) wall = wall * 60 + part[i] }
        /User time/ { cpu += $2 } /System time/ { cpu += $2 }
        /Maximum resident set size/ { peak = $2 }
        END { printf "%.3f %.3f %d\n", wall, cpu, peak }' "$work/time.txt" >>"$results/$job"
    else
      echo "  $(job_label "$job") failed: $(tail -n 2 "$work/stderr.txt" | tr '\n' ' ')" >&2
    fi
  done
  rm -rf "$work/out"
done

median() {  # results file, column
  [ -s "$1" ] || { echo -; return; }
  awk -v column="$2" '{ print $column }' "$1" | sort -g | awk '
    { value[NR] = $1 } END { if (NR % 2) print value[(NR + 1) / 2]; else print (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}
ratio() {  # a, b
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'
}

echo
echo "clip: $seconds s, 1280 x 720, 25 frames a second, H.264 ($(du -k "$clip" | cut -f1) KB)"
echo "rounds: $rounds after a warm-up; medians; wall and CPU time in seconds, peak memory in MB"
printf '%-28s %8s %8s %8s\n' job wall cpu peak
for job in "${jobs[@]}"; do
  peak=$(median "$results/$job" 3)
  [ "$peak" = - ] || peak=$(awk -v kb="$peak" 'BEGIN { printf "%.1f", kb / 1024 }')
  printf '%-28s %8s %8s %8s\n' "$(job_label "$job")" "$(median "$results/$job" 1)" "$(median "$results/$job" 2)" "$peak"
done
echo
wall() { median "$results/$1" 1; }
echo "qor GIF / ffmpeg GIF (goal at most 0.5):       $(ratio "$(wall qor-gif)" "$(wall ffmpeg-gif)")"
echo "qor /DF / two steps (goal at most 0.6):        $(ratio "$(wall qor-flc)" "$(wall two-step)")"
echo "qor /DF, two threads / one:                   $(ratio "$(wall qor-flc)" "$(wall qor-flc-1)")"
echo "qor /FA /DF, two threads / one:               $(ratio "$(wall qor-gif)" "$(wall qor-gif-1)")"
echo "peak memory of qor /DF (goal at most 64 MB):   $(awk -v kb="$(median "$results/qor-flc" 3)" 'BEGIN { printf "%.1f MB", kb / 1024 }')"

# Both passes through the reader, from a QOR_BENCH build: decoding with the
# conversion to 4-byte pixels, and decoding alone, against ffmpeg's plain
# decoding (goal for decoding: at most 2.2).
bench=$build/bench/qor_bench
if [ -x "$bench" ]; then
  QOR_BENCH_CLIP=$clip "$bench" --benchmark_filter='BM_VideoBothPasses' --benchmark_repetitions="$rounds" \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$work/reader.csv"
  for name in BM_VideoBothPasses BM_VideoBothPassesDecodingOnly; do
    seconds_taken=$(awk -F, -v name="$name" '$1 ~ "^\"?" name "/real_time_median" { printf "%.3f", $3 / 1e3 }' "$work/reader.csv")
    printf '%-32s %8s s; / ffmpeg decode: %s\n' "$name" "${seconds_taken:--}" "$(ratio "${seconds_taken:--}" "$(wall ffmpeg-decode)")"
  done
else
  echo "both passes through the reader: no $bench (configure with -DQOR_BENCH=ON)"
fi
