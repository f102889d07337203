#!/usr/bin/env bash
# Measures qor's animated GIFs (/FA) and flics against the best GIF makers,
# on four sets of 24-bit Targa frames played at 25 frames a second, and
# prints the goal table of the animated GIF work, all in one run:
#   pan         120 frames of 640 x 480: the camera pans and zooms across a
#               photo-like scene (bench/programs/make_frames.cpp)
#   small       200 frames of 320 x 200: sprites over a still background
#               (make_frames.cpp's sprites sequence, under this name)
#   testsrc2    100 frames of 480 x 270 from ffmpeg's testsrc2 generator
#   mandelbrot  100 frames of 480 x 270 from ffmpeg's mandelbrot generator
#
# Jobs on every set (qor's GIFs with /S40, 25 frames a second):
#   qor /FA, /FA /DF, /FA /HQ, /FA /HQ /DF, /FA /LY80, /FA /PO
#   qor flic /DF and flic /ST /DF (FLI or FLC, as qor picks for the size)
#   ffmpeg    palettegen=stats_mode=full + paletteuse=dither=floyd_steinberg,
#             one GIF of all frames
#   gifski    --quality 100, and at its default quality, at 25 frames a
#             second, from PNG copies of the frames (made untimed)
#   gifsicle  -O3, and -O3 --lossy=80, on qor's /FA /PO GIF (made untimed;
#             the qor /FA /PO row times making it)
# A job that fails (as /FA /LY80 does where qor refuses /LY) gives a row
# with its error, and flic /ST /DF gives a row saying so where qor's help
# lists no /ST (qor takes it for /S there); the run goes on.
#
# Timing as in compare.sh: every job runs once as a warm-up, then once per
# round, the jobs taking turns; each figure is the median over the rounds of
# wall time, CPU time (user + system) and peak resident memory (GNU time),
# and the file's size. Quality is the PSNR of each output of the last round
# against the source frames, plain and after a 3 x 3 box blur of both
# (bench/programs/psnr.cpp), over every frame as shown: ffmpeg decodes a GIF
# resampled at 25 frames a second, so each frame counts as often as its
# delay shows it and a GIF that merges identical frames into one longer
# frame is compared fairly; a flic frame by frame. The frames column counts
# the frames compared.
#
# Then the goal table, the sets side by side, each cell the figure and
# "ok" or "missed": plain /FA against ffmpeg (size, blurred PSNR, time);
# /FA /HQ against gifski --quality 100 (blurred PSNR, size, time); /FA
# /LY80 against plain /FA (size, blurred PSNR drop); flic /ST /DF against
# flic /DF (size, blurred PSNR; their goals are set on small only); the
# largest peak memory of qor's jobs. Last, the peak memory of qor /FA on
# pan at 50, 120 and 500 frames, which must stay flat.
#
# Peers: ffmpeg and gifsicle (Debian package gifsicle) from PATH; gifski
# from --gifski, else the GIFSKI environment variable, else PATH. The npm
# package gifski carries a Linux binary: `npm install --prefix DIR gifski`
# leaves it in DIR/node_modules/gifski/bin/debian/gifski. A peer that is
# missing gives rows saying so.
#
# Usage: bench/gif_goals.sh [options]
#   --build DIR    qor's build directory (default build-bench, else build)
#   --work DIR     where the frames and outputs go; sets found there from an
#                  earlier run are reused (default: a temporary directory,
#                  removed at the end)
#   --sets LIST    comma-separated, from pan,small,testsrc2,mandelbrot
#                  (default all)
#   --frames N     frames of every set (default 120, 200, 100 and 100)
#   --rounds N     timed rounds after the warm-up (default 3)
#   --memory LIST  frame counts of the memory check, comma-separated
#                  (default 50,120,500; "none" leaves it out)
#   --gifski PATH  the gifski program
#   --jobs LIST    comma-separated job names to run (default all: qor-fa,
#                  qor-fa-df, qor-fa-hq, qor-fa-hq-df, qor-fa-ly80,
#                  qor-fa-po, qor-flic-df, qor-flic-st-df, ffmpeg,
#                  gifski-q100, gifski, gifsicle, gifsicle-lossy80)
#   --quick        a smoke run: 12, 20, 10 and 10 frames, one round, memory
#                  at 10,20,40
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/timing.sh
. "$root/bench/timing.sh"

build='' work='' frames='' quick=0 rounds_given=0 job_list='' gifski=${GIFSKI:-}
sets=pan,small,testsrc2,mandelbrot rounds=3 memory=50,120,500
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --sets) sets=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --rounds) rounds=$2 rounds_given=1; shift 2 ;;
    --memory) memory=$2; shift 2 ;;
    --gifski) gifski=$2; shift 2 ;;
    --jobs) job_list=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "gif_goals.sh: unknown option $1 (see --help)" >&2; exit 1 ;;
  esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "gif_goals.sh: --rounds takes a number from 1 up" >&2; exit 1; }
if [ "$quick" = 1 ]; then
  [ $rounds_given = 1 ] || rounds=1
  [ "$memory" = 50,120,500 ] && memory=10,20,40
fi

find_qor gif_goals.sh
command -v ffmpeg >/dev/null || { echo "gif_goals.sh: ffmpeg is missing: it makes two sets and decodes every output" >&2; exit 1; }
[ -n "$gifski" ] || gifski=$(command -v gifski || true)
[ -z "$gifski" ] || [ -x "$gifski" ] || { echo "gif_goals.sh: gifski $gifski is not a program" >&2; exit 1; }
have_gifsicle=0
command -v gifsicle >/dev/null && have_gifsicle=1

if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)

make_frames=$(helper qor_bench_frames make_frames.cpp)
psnr=$(helper qor_bench_psnr psnr.cpp)

# Every set plays at 25 frames a second: 40 ms a frame, 4/100 s in a GIF.
rate=25
speed=/S40

default_frames() {  # set
  if [ -n "$frames" ]; then echo "$frames"; return; fi
  case $1:$quick in
    pan:0) echo 120 ;; small:0) echo 200 ;; testsrc2:0 | mandelbrot:0) echo 100 ;;
    pan:1) echo 12 ;; small:1) echo 20 ;; testsrc2:1 | mandelbrot:1) echo 10 ;;
  esac
}

# A set's directory of F0000.TGA, F0001.TGA, ..., made unless an earlier run
# left it complete.
set_dir() {  # set, frames
  local dir=$work/$1-$2
  if [ ! -e "$dir/.complete" ] || [ "$make_frames" -nt "$dir/.complete" ]; then
    rm -rf "$dir" "$dir-png" "$dir-po" && mkdir -p "$dir"
    echo "generating $1: $2 frames" >&2
    case $1 in
      pan) "$make_frames" pan "$dir" "$2" ;;
      small) "$make_frames" sprites "$dir" "$2" ;;
      testsrc2 | mandelbrot)
        ffmpeg -nostdin -v error -f lavfi -i "$1=size=480x270:rate=$rate" -frames:v "$2" \
          -c:v targa -rle 0 -pix_fmt bgr24 -start_number 0 "$dir/F%04d.TGA" ;;
    esac
    touch "$dir/.complete"
  fi
  echo "$dir"
}

# The untimed inputs of the peers: PNG copies of the frames for gifski, and
# qor's /FA /PO GIF for gifsicle.
prepare_peers() {  # set dir
  if [ -n "$gifski" ] && [ ! -e "$1-png/.complete" ]; then
    rm -rf "$1-png" && mkdir -p "$1-png"
    ffmpeg -nostdin -v error -f image2 -i "$1/F%04d.TGA" "$1-png/F%04d.png"
    touch "$1-png/.complete"
  fi
  if [ $have_gifsicle = 1 ] && [ ! -e "$1-po/.complete" ]; then
    rm -rf "$1-po" && mkdir -p "$1-po"
    (cd "$1-po" && "$qor" "$1"/F*.TGA /FA /PO "$speed" /Q /OOUT >/dev/null)
    touch "$1-po/.complete"
  fi
}

# Whether qor's help lists /ST: a qor without it takes /ST as /S and says
# nothing. (A qor without /LY refuses it, and its row says so.)
lists_st=0
grep -qE '^ +/ST([^A-Z]|$)' <<<"$("$qor" 2>&1 || true)" && lists_st=1

# The jobs. job_command sets command to the job's words, run in an empty
# directory of its own, or absent to the reason it cannot run here.
job_command() {  # job, set dir
  local in=$2
  local frames=("$in"/F*.TGA)
  local palette="split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=floyd_steinberg"
  command=() absent=
  case $1 in
    qor-fa) command=("$qor" "${frames[@]}" /FA "$speed" /OOUT) ;;
    qor-fa-df) command=("$qor" "${frames[@]}" /FA /DF "$speed" /OOUT) ;;
    qor-fa-hq) command=("$qor" "${frames[@]}" /FA /HQ "$speed" /OOUT) ;;
    qor-fa-hq-df) command=("$qor" "${frames[@]}" /FA /HQ /DF "$speed" /OOUT) ;;
    qor-fa-ly80) command=("$qor" "${frames[@]}" /FA /LY80 "$speed" /OOUT) ;;
    qor-fa-po) command=("$qor" "${frames[@]}" /FA /PO "$speed" /OOUT) ;;
    qor-flic-df) command=("$qor" "${frames[@]}" /DF /OOUT) ;;
    qor-flic-st-df) command=("$qor" "${frames[@]}" /ST /DF /OOUT) ;;
    ffmpeg) command=(ffmpeg -nostdin -v error -y -f image2 -framerate "$rate" -i "$in/F%04d.TGA" -vf "$palette" OUT.gif) ;;
    gifski-q100) command=("$gifski" --quiet --quality 100 --fps "$rate" -o OUT.gif "$in"-png/F*.png) ;;
    gifski) command=("$gifski" --quiet --fps "$rate" -o OUT.gif "$in"-png/F*.png) ;;
    gifsicle) command=(gifsicle -O3 "$in-po/OUT.GIF" -o OUT.gif) ;;
    gifsicle-lossy80) command=(gifsicle -O3 --lossy=80 "$in-po/OUT.GIF" -o OUT.gif) ;;
    *) echo "gif_goals.sh: no job $1 (see --help)" >&2; exit 1 ;;
  esac
  case $1 in
    qor-flic-st-df) [ $lists_st = 1 ] || absent="qor's help lists no /ST" ;;
    gifski*) [ -n "$gifski" ] || absent="gifski not found (--gifski, GIFSKI or PATH)" ;;
    gifsicle*) [ $have_gifsicle = 1 ] || absent="gifsicle is not installed" ;;
  esac
}

job_label() {
  case $1 in
    qor-fa) echo "qor /FA" ;;
    qor-fa-df) echo "qor /FA /DF" ;;
    qor-fa-hq) echo "qor /FA /HQ" ;;
    qor-fa-hq-df) echo "qor /FA /HQ /DF" ;;
    qor-fa-ly80) echo "qor /FA /LY80" ;;
    qor-fa-po) echo "qor /FA /PO" ;;
    qor-flic-df) echo "qor flic /DF" ;;
    qor-flic-st-df) echo "qor flic /ST /DF" ;;
    ffmpeg) echo "ffmpeg, full stats, FS" ;;
    gifski-q100) echo "gifski --quality 100" ;;
    gifski) echo "gifski" ;;
    gifsicle) echo "gifsicle -O3 (of /FA /PO)" ;;
    gifsicle-lossy80) echo "gifsicle -O3 --lossy=80" ;;
  esac
}

jobs=(qor-fa qor-fa-df qor-fa-hq qor-fa-hq-df qor-fa-ly80 qor-fa-po qor-flic-df qor-flic-st-df
  ffmpeg gifski-q100 gifski gifsicle gifsicle-lossy80)
if [ -n "$job_list" ]; then IFS=, read -r -a jobs <<<"$job_list"; fi

# An output decoded by ffmpeg to raw RGB frames as shown: a GIF resampled at
# the set's rate, a flic frame by frame (its ring frame, one past the last,
# is left out by the PSNR meter).
decode() {  # output file, raw file
  case $1 in
    *.gif | *.GIF) ffmpeg -nostdin -v error -i "$1" -vf "fps=$rate" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - >"$2" ;;
    *) ffmpeg -nostdin -v error -i "$1" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - >"$2" ;;
  esac
}

# Figures by "set job": wall and CPU seconds, peak MB, size in bytes, PSNR
# plain and blurred, frames compared; a note for a job with no figures
# or a failed run. Keys are "set/job".
declare -A wall cpu peak size plain blurred compared note

# Goal cells: a figure, and whether it meets its goal.
meets() {  # value, at-most|at-least|within, bound
  awk -v v="$1" -v how="$2" -v bound="$3" 'BEGIN {
    if (v == "-" || v == "") { print "-"; exit }
    ok = how == "at-most" ? v <= bound : how == "at-least" ? v >= bound : (v <= bound && v >= -bound)
    print v (ok ? " ok" : " missed") }'
}
difference() {  # a, b: a - b in dB
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || a == "-" || b == "-" || a == "inf" || b == "inf") print "-"; else printf "%+.2f", a - b }'
}

echo "qor: $qor"
echo "ffmpeg: $(ffmpeg -version | head -n 1 | cut -d' ' -f1-3)"
if [ -n "$gifski" ]; then echo "gifski: $gifski ($("$gifski" --version))"; else echo "gifski: not found"; fi
if [ $have_gifsicle = 1 ]; then echo "gifsicle: $(gifsicle --version | head -n 1)"; else echo "gifsicle: not installed"; fi
echo "rounds: $rounds after a warm-up; medians; wall and CPU time in seconds, peak memory in MB, size in KB, PSNR in dB"
IFS=, read -r -a set_list <<<"$sets"
for set in "${set_list[@]}"; do
  count=$(default_frames "$set")
  [ -n "$count" ] || { echo "gif_goals.sh: no set $set (pan, small, testsrc2 or mandelbrot)" >&2; exit 1; }
  dir=$(set_dir "$set" "$count")
  prepare_peers "$dir"
  results=$work/results/$set
  rm -rf "$results" "$work/kept/$set" && mkdir -p "$results" "$work/kept/$set"
  for ((round = 0; round <= rounds; ++round)); do
    if [ "$round" = 0 ]; then echo "$set: warm-up" >&2; else echo "$set: round $round of $rounds" >&2; fi
    for job in "${jobs[@]}"; do
      job_command "$job" "$dir"
      [ -z "$absent" ] || continue
      target=$results/$job
      [ "$round" = 0 ] && target=$results/$job.warm-up
      run_job "$job" "$dir" "$target"
      if [ "$(tail -n 1 "$target")" = failed ]; then
        note[$set/$job]="failed: $(tail -n 2 "$work/stderr.txt" | tr '\n' ' ' | sed 's/ *$//')"
      elif [ "$round" = "$rounds" ]; then
        mv "$work/out/$job" "$work/kept/$set/$job"  # for the quality figures
      fi
    done
  done

  for job in "${jobs[@]}"; do
    job_command "$job" "$dir"
    if [ -n "$absent" ]; then note[$set/$job]="absent: $absent"; continue; fi
    [ -s "$results/$job" ] && [ "$(median "$results/$job" 1)" != - ] || continue
    wall[$set/$job]=$(median "$results/$job" 1) cpu[$set/$job]=$(median "$results/$job" 2)
    peak[$set/$job]=$(awk -v kb="$(median "$results/$job" 3)" 'BEGIN { printf "%.1f", kb / 1024 }')
    size[$set/$job]=$(median "$results/$job" 4)
    output=$(find "$work/kept/$set/$job" -maxdepth 1 -type f -name 'OUT*' | head -n 1)
    if [ -n "$output" ] && decode "$output" "$work/decoded.rgb" 2>"$work/stderr.txt"; then
      read -r value frame_count < <("$psnr" "$work/decoded.rgb" "$dir"/F*.TGA)
      plain[$set/$job]=$value compared[$set/$job]=$frame_count
      read -r value _ < <("$psnr" --blur "$work/decoded.rgb" "$dir"/F*.TGA)
      blurred[$set/$job]=$value
    else
      note[$set/$job]="not decoded: $(head -n 1 "$work/stderr.txt")"
    fi
    rm -f "$work/decoded.rgb"
  done

  width=$(od -An -tu2 -j12 -N2 "$dir/F0000.TGA" | tr -d ' ')
  height=$(od -An -tu2 -j14 -N2 "$dir/F0000.TGA" | tr -d ' ')
  echo
  echo "$set: $count frames of $width x $height at $rate frames a second"
  {
    printf '%-28s %8s %8s %8s %9s %8s %8s %7s\n' job wall cpu peak size PSNR blurred frames
    for job in "${jobs[@]}"; do
      key=$set/$job
      if [ -z "${wall[$key]:-}" ]; then
        printf '%-28s %s\n' "$(job_label "$job")" "${note[$key]:-no figures}"
        continue
      fi
      printf '%-28s %8s %8s %8s %9s %8s %8s %7s %s\n' "$(job_label "$job")" "${wall[$key]}" "${cpu[$key]}" "${peak[$key]}" \
        "$(awk -v b="${size[$key]}" 'BEGIN { printf "%.0f", b / 1024 }')" \
        "${plain[$key]:--}" "${blurred[$key]:--}" "${compared[$key]:--}" "${note[$key]:-}"
    done
  } | sed 's/ *$//'
done

# The goal table, the sets side by side.
goal_row() {  # label, then one cell per set
  local label=$1 line
  shift
  line="| $label |"
  for cell in "$@"; do line+=" $cell |"; done
  echo "$line"
}
figure() {  # kind (size, wall, blurred, peak), set, job
  case $1 in
    size) echo "${size[$2/$3]:--}" ;; wall) echo "${wall[$2/$3]:--}" ;;
    blurred) echo "${blurred[$2/$3]:--}" ;;
  esac
}
echo
echo "goals: each figure with ok or missed (the flic goals are set on small only)"
header="| goal |" rule="|---|"
for set in "${set_list[@]}"; do header+=" $set |" rule+="---|"; done
echo "$header"
echo "$rule"
cells() {  # how: size-ratio|wall-ratio|blurred-difference, job, base job, at-most|at-least|within, bound, [small-only]
  local set value
  for set in "${set_list[@]}"; do
    case $1 in
      size-ratio) value=$(ratio "$(figure size "$set" "$2")" "$(figure size "$set" "$3")") ;;
      wall-ratio) value=$(ratio "$(figure wall "$set" "$2")" "$(figure wall "$set" "$3")") ;;
      blurred-difference) value=$(difference "$(figure blurred "$set" "$2")" "$(figure blurred "$set" "$3")") ;;
      blurred-drop) value=$(difference "$(figure blurred "$set" "$3")" "$(figure blurred "$set" "$2")") ;;
    esac
    if [ "${6:-}" = small-only ] && [ "$set" != small ]; then
      printf '%s\n' "$value"
    else
      meets "$value" "$4" "$5"
    fi
  done
}
mapfile -t row < <(cells size-ratio qor-fa ffmpeg at-most 1)
goal_row "/FA size / ffmpeg's (at most 1)" "${row[@]}"
mapfile -t row < <(cells blurred-difference qor-fa ffmpeg at-least 0)
goal_row "/FA blurred PSNR - ffmpeg's, dB (at least 0)" "${row[@]}"
mapfile -t row < <(cells wall-ratio qor-fa ffmpeg at-most 0.5)
goal_row "/FA time / ffmpeg's (at most 0.5)" "${row[@]}"
mapfile -t row < <(cells blurred-difference qor-fa-hq gifski-q100 at-least 0)
goal_row "/FA /HQ blurred PSNR - gifski -Q100's, dB (at least 0)" "${row[@]}"
mapfile -t row < <(cells size-ratio qor-fa-hq gifski-q100 at-most 1)
goal_row "/FA /HQ size / gifski -Q100's (at most 1)" "${row[@]}"
mapfile -t row < <(cells wall-ratio qor-fa-hq gifski-q100 at-most 0.25)
goal_row "/FA /HQ time / gifski -Q100's (at most 0.25)" "${row[@]}"
mapfile -t row < <(cells size-ratio qor-fa-ly80 qor-fa at-most 0.7)
goal_row "/FA /LY80 size / /FA's (at most 0.7)" "${row[@]}"
mapfile -t row < <(cells blurred-drop qor-fa-ly80 qor-fa at-most 2)
goal_row "/FA /LY80 blurred PSNR drop from /FA's, dB (at most 2)" "${row[@]}"
mapfile -t row < <(cells size-ratio qor-flic-st-df qor-flic-df at-most 0.6 small-only)
goal_row "flic /ST /DF size / flic /DF's (at most 0.6 on small)" "${row[@]}"
mapfile -t row < <(cells blurred-difference qor-flic-st-df qor-flic-df within 0.5 small-only)
goal_row "flic /ST /DF blurred PSNR - flic /DF's, dB (within 0.5 on small)" "${row[@]}"
row=()
for set in "${set_list[@]}"; do
  highest=-
  for job in "${jobs[@]}"; do
    case $job in qor-*) ;; *) continue ;; esac
    value=${peak[$set/$job]:-}
    [ -n "$value" ] || continue
    highest=$(awk -v a="$highest" -v b="$value" 'BEGIN { print (a == "-" || b > a) ? b : a }')
  done
  row+=("$(meets "$highest" at-most 32)")
done
goal_row "qor's largest peak memory, MB (at most 32)" "${row[@]}"
for job in qor-fa-ly80 qor-flic-st-df; do
  for set in "${set_list[@]}"; do
    case ${note[$set/$job]:-} in absent:* | failed:*) echo "$(job_label "$job"): ${note[$set/$job]}"; break ;; esac
  done
done

if [ "$memory" != none ]; then
  IFS=, read -r -a counts <<<"$memory"
  largest=$(printf '%s\n' "${counts[@]}" | sort -n | tail -n 1)
  pan=$(set_dir pan "$largest")
  echo
  echo "memory: peak of qor /FA on pan (640 x 480) by frame count"
  memory_by_frame_count qor-fa "$pan" "$largest" '' "${counts[@]}"
fi
