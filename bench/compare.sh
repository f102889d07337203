#!/usr/bin/env bash
# Times qor's main jobs against other programs that make the same kind of
# file, and against the floor (bench/programs/floor.cpp), on generated
# sequences of 24-bit Targa frames (bench/programs/make_frames.cpp).
#
# Every job runs once as a warm-up, then once per round, the jobs taking
# turns so that a change in the machine's load falls on all of them alike.
# Each figure is the median over the rounds: wall time, CPU time (user +
# system) and peak resident memory, all from GNU time (/usr/bin/time -v).
# Then the peak memory of `qor pan /DF` is measured at several frame counts:
# it must stay flat (and so must reading an animated GIF of them, when that
# job runs).
#
# Peers that are not installed get a row saying so. ImageMagick is run as
# magick or convert (a convert that is not ImageMagick does not count), with
# +map where it takes it, else +remap. gifski reads PNG frames, made
# untimed beforehand, and so is the animated GIF that the GIF-reading jobs
# (qor-gif, ffmpeg-gif) decode: qor writes it from the frames with /FA /PO.
# For the quality table ffmpeg decodes every output but
# the deep-colour flics, which it cannot read: qor turns those into Targa
# stills first.
#
# Usage: bench/compare.sh [options]
#   --build DIR        qor's build directory (default build-bench, else build)
#   --work DIR         where the sequences and outputs go; sequences found
#                      there from an earlier run are reused (default: a
#                      temporary directory, removed at the end)
#   --sequences LIST   comma-separated, from pan,sprites,big (default all)
#   --frames N         frames of every sequence (default 120, 200 and 30)
#   --rounds N         timed rounds after the warm-up (default 5)
#   --memory LIST      frame counts of the memory check, comma-separated
#                      (default 50,120,500; "none" leaves it out)
#   --quality          add a quality table: PSNR of each output against the
#                      source frames, and after a 3 x 3 box blur of both
#   --quick            a smoke run: 12, 20 and 4 frames, one round, memory
#                      at 10,20,40
#   --jobs LIST        comma-separated job names to run (default all; a
#                      ratio needs its peer and floor among them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/timing.sh
. "$root/bench/timing.sh"

build='' work='' frames='' quality=0 quick=0 rounds_given=0 job_list=''
sequences=pan,sprites,big rounds=5 memory=50,120,500
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --sequences) sequences=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --rounds) rounds=$2 rounds_given=1; shift 2 ;;
    --memory) memory=$2; shift 2 ;;
    --quality) quality=1; shift ;;
    --quick) quick=1; shift ;;
    --jobs) job_list=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "compare.sh: unknown option $1 (see --help)" >&2; exit 1 ;;
  esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "compare.sh: --rounds takes a number from 1 up" >&2; exit 1; }
if [ "$quick" = 1 ]; then
  [ $rounds_given = 1 ] || rounds=1
  [ "$memory" = 50,120,500 ] && memory=10,20,40
fi

find_qor compare.sh

if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The generator, the floor and the PSNR meter (helper: bench/timing.sh).
make_frames=$(helper qor_bench_frames make_frames.cpp)
floor=$(helper qor_bench_floor floor.cpp)
[ "$quality" = 0 ] || psnr=$(helper qor_bench_psnr psnr.cpp)

default_frames() {  # sequence
  if [ -n "$frames" ]; then echo "$frames"; return; fi
  case $1:$quick in
    pan:0) echo 120 ;; sprites:0) echo 200 ;; big:0) echo 30 ;;
    pan:1) echo 12 ;; sprites:1) echo 20 ;; big:1) echo 4 ;;
  esac
}

# A sequence's directory, generated unless an earlier run left it complete
# with the same generator.
sequence_dir() {  # kind, frames
  local dir=$work/$1-$2
  if [ ! -e "$dir/.complete" ] || [ "$make_frames" -nt "$dir/.complete" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    echo "generating $1: $2 frames" >&2
    "$make_frames" "$1" "$dir" "$2"
    touch "$dir/.complete"
  fi
  echo "$dir"
}

# The animated GIF of a sequence directory, written once by qor (untimed).
gif_of() {  # sequence dir
  local dir=$1-gif
  if [ ! -e "$dir/.complete" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    echo "writing the animated GIF of $(basename "$1")" >&2
    (cd "$dir" && "$qor" "$1"/F*.TGA /FA /PO /Q /OANIM >/dev/null)
    touch "$dir/.complete"
  fi
  echo "$dir/ANIM.GIF"
}

have_ffmpeg=0
command -v ffmpeg >/dev/null && have_ffmpeg=1
if [ "$quality" = 1 ] && [ $have_ffmpeg = 0 ]; then
  echo "compare.sh: no quality table: it decodes the outputs with ffmpeg, which is not installed" >&2
  quality=0
fi
# ImageMagick 6 calls the common-palette option +map, 7 only +remap. A
# stand-in named convert that is not ImageMagick does not count.
magick=
if command -v magick >/dev/null && magick -version 2>/dev/null | grep -q '^Version: ImageMagick'; then
  magick="magick"
elif command -v convert >/dev/null && convert -version 2>/dev/null | grep -q '^Version: ImageMagick'; then
  magick="convert"
fi
map_option=+map
if [ -n "$magick" ]; then
  probe=$work/magick-probe
  mkdir -p "$probe"
  [ -e "$probe/F0001.TGA" ] || "$make_frames" sprites "$probe" 2 16 16
  $magick "$probe/F0000.TGA" "$probe/F0001.TGA" -dither FloydSteinberg +map "$probe/out.gif" 2>/dev/null || map_option=+remap
fi
have_gifski=0
command -v gifski >/dev/null && have_gifski=1

# The jobs. job_command sets command to the job's words, run in an empty
# directory of its own, or absent to the reason it cannot run here.
job_command() {  # job, sequence dir
  local in=$2
  local frames=("$in"/F*.TGA)
  local ffmpeg_in=(ffmpeg -nostdin -v error -y -f image2 -framerate 25 -i "$in/F%04d.TGA")
  local palette="split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse"
  local plain_palette="split[a][b];[a]palettegen[p];[b][p]paletteuse"
  command=() absent=
  case $1 in
    qor-df) command=("$qor" "${frames[@]}" /DF /OOUT) ;;
    qor) command=("$qor" "${frames[@]}" /OOUT) ;;
    qor-b24) command=("$qor" "${frames[@]}" /B24 /OOUT) ;;
    qor-b16) command=("$qor" "${frames[@]}" /B16 /TO4 /OOUT) ;;
    qor-fg) command=("$qor" "${frames[@]}" /FG /DF /OOUT) ;;
    qor-fa) command=("$qor" "${frames[@]}" /FA /DF /OOUT) ;;
    qor-fa-po) command=("$qor" "${frames[@]}" /FA /PO /DF /OOUT) ;;
    qor-fa-ly80) command=("$qor" "${frames[@]}" /FA /DF /LY80 /OOUT) ;;
    qor-hq) command=("$qor" "${frames[@]}" /HQ /OOUT) ;;
    qor-hq-df) command=("$qor" "${frames[@]}" /HQ /DF /OOUT) ;;
    qor-gif) command=("$qor" "$in-gif/ANIM.GIF" /DF /OOUT) ;;
    # The same runs with the frames composed on the run's own thread.
    qor-df-1) command=(env QOR_THREADS=1 "$qor" "${frames[@]}" /DF /OOUT) ;;
    qor-1) command=(env QOR_THREADS=1 "$qor" "${frames[@]}" /OOUT) ;;
    qor-b24-1) command=(env QOR_THREADS=1 "$qor" "${frames[@]}" /B24 /OOUT) ;;
    # PNG frames (made untimed, as for gifski).
    qor-png-df) command=("$qor" "$in"-png/F*.png /DF /OOUT) ;;
    qor-png-df-1) command=(env QOR_THREADS=1 "$qor" "$in"-png/F*.png /DF /OOUT) ;;
    ffmpeg-gif) command=(ffmpeg -nostdin -v error -y -i "$in-gif/ANIM.GIF" -vf "$plain_palette" OUT.gif) ;;
    ffmpeg-fs) command=("${ffmpeg_in[@]}" -vf "$palette=dither=floyd_steinberg" OUT.gif) ;;
    ffmpeg-none) command=("${ffmpeg_in[@]}" -vf "$palette=dither=none" OUT.gif) ;;
    ffmpeg-qtrle24) command=("${ffmpeg_in[@]}" -c:v qtrle -pix_fmt rgb24 OUT.mov) ;;
    ffmpeg-qtrle15) command=("${ffmpeg_in[@]}" -c:v qtrle -pix_fmt rgb555be OUT.mov) ;;
    ffmpeg-gifs)
      command=("${ffmpeg_in[@]}" -vf "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=floyd_steinberg"
        -f image2 OUT%04d.gif) ;;
    magick-fs) command=("$magick" "${frames[@]}" -auto-orient -dither FloydSteinberg "$map_option" OUT.gif) ;;
    # gifski reads only PNG frames; making them is not timed.
    gifski) command=(gifski --quiet -o OUT.gif "$in"-png/F*.png) ;;
    floor) command=("$floor" "${frames[@]}") ;;
    floor-fs) command=("$floor" --dither "${frames[@]}") ;;
  esac
  case $1 in
    ffmpeg-*) [ $have_ffmpeg = 1 ] || absent="ffmpeg is not installed" ;;
    magick-*) [ -n "$magick" ] || absent="ImageMagick is not installed" ;;
    gifski) [ $have_gifski = 1 ] || absent="gifski is not installed" ;;
  esac
}

job_label() {
  case $1 in
    qor-df) echo "qor /DF" ;;
    qor) echo "qor (no dither)" ;;
    qor-b24) echo "qor /B24" ;;
    qor-b16) echo "qor /B16 /TO4" ;;
    qor-fg) echo "qor /FG /DF" ;;
    qor-fa) echo "qor /FA /DF" ;;
    qor-fa-po) echo "qor /FA /PO /DF" ;;
    qor-fa-ly80) echo "qor /FA /DF /LY80" ;;
    qor-hq) echo "qor /HQ" ;;
    qor-hq-df) echo "qor /HQ /DF" ;;
    qor-gif) echo "qor ANIM.GIF /DF" ;;
    qor-df-1) echo "qor /DF, one thread" ;;
    qor-1) echo "qor (no dither), one thread" ;;
    qor-b24-1) echo "qor /B24, one thread" ;;
    qor-png-df) echo "qor PNG /DF" ;;
    qor-png-df-1) echo "qor PNG /DF, one thread" ;;
    ffmpeg-gif) echo "ffmpeg ANIM.GIF to GIF" ;;
    ffmpeg-fs) echo "ffmpeg GIF, FS" ;;
    ffmpeg-none) echo "ffmpeg GIF, no dither" ;;
    ffmpeg-qtrle24) echo "ffmpeg qtrle rgb24" ;;
    ffmpeg-qtrle15) echo "ffmpeg qtrle rgb555" ;;
    ffmpeg-gifs) echo "ffmpeg GIF per frame, FS" ;;
    magick-fs) echo "ImageMagick GIF, FS ($map_option)" ;;
    gifski) echo "gifski GIF" ;;
    floor) echo "floor" ;;
    floor-fs) echo "floor + FS" ;;
  esac
}

# Each qor job's peer and floor, for the ratios.
peer_of() {
  case $1 in
    qor-df) echo ffmpeg-fs ;; qor) echo ffmpeg-none ;; qor-b24) echo ffmpeg-qtrle24 ;;
    qor-b16) echo ffmpeg-qtrle15 ;; qor-fg) echo ffmpeg-gifs ;;
    qor-fa | qor-fa-po | qor-fa-ly80 | qor-hq-df) echo ffmpeg-fs ;; qor-hq) echo ffmpeg-none ;;
    qor-gif) echo ffmpeg-gif ;;
    qor-df-1 | qor-png-df | qor-png-df-1) echo ffmpeg-fs ;; qor-1) echo ffmpeg-none ;; qor-b24-1) echo ffmpeg-qtrle24 ;;
  esac
}
floor_of() {
  case $1 in
    qor-df | qor-df-1 | qor-fg | qor-fa | qor-fa-po | qor-fa-ly80 | qor-hq-df) echo floor-fs ;;
    qor | qor-1 | qor-b24 | qor-b24-1 | qor-b16 | qor-hq) echo floor ;;
  esac
}
# The refined palette and lossy coding against the same run without them,
# and two threads against one.
base_of() {
  case $1 in
    qor-hq) echo qor ;; qor-hq-df) echo qor-df ;; qor-fa-ly80) echo qor-fa ;;
    qor-df) echo qor-df-1 ;; qor) echo qor-1 ;; qor-b24) echo qor-b24-1 ;; qor-png-df) echo qor-png-df-1 ;;
  esac
}
# Peers with no qor job of their own are compared with qor /DF.
second_peers=(magick-fs gifski)

jobs=(qor-df qor-df-1 ffmpeg-fs qor qor-1 ffmpeg-none qor-b24 qor-b24-1 ffmpeg-qtrle24 qor-b16 ffmpeg-qtrle15
  qor-fg ffmpeg-gifs qor-fa qor-fa-ly80 qor-fa-po qor-hq qor-hq-df qor-gif ffmpeg-gif qor-png-df qor-png-df-1
  magick-fs gifski floor floor-fs)
if [ -n "$job_list" ]; then IFS=, read -r -a jobs <<<"$job_list"; fi
gif_jobs=0 png_jobs=0
for job in "${jobs[@]}"; do
  case $job in qor-gif | ffmpeg-gif) gif_jobs=1 ;; qor-png-*) png_jobs=1 ;; gifski) [ "$have_gifski" = 0 ] || png_jobs=1 ;; esac
done

# PSNR of each kept output against the sequence: the output is decoded with
# ffmpeg to raw RGB, then qor_bench_psnr compares, once as it is and once
# after a 3 x 3 box blur of both sides (fairer to dithered output).

quality_table() {  # sequence dir, kept outputs dir
  echo
  echo "quality: PSNR in dB against the source frames (decoded with ffmpeg)"
  printf '%-34s %10s %10s %8s\n' job plain blurred frames
  local job output decoded plain blurred
  for job in "${jobs[@]}"; do
    [ -d "$2/$job" ] || continue
    case $job in floor*) continue ;; esac
    # An output is one file, or one picture per frame. ffmpeg reads no
    # deep-colour flic: qor turns those into Targa stills first.
    local outputs=("$2/$job"/OUT*) note=''
    case ${outputs[0]} in
      *.FLT | *.FLH)
        rm -rf "$work/stills" && mkdir -p "$work/stills"
        (cd "$work/stills" && "$qor" "${outputs[0]}" /FT /Q /OD >/dev/null 2>&1) || true
        outputs=("$work/stills"/D*.TGA) note=" (decoded by qor)" ;;
    esac
    # One picture per frame: each decoded alone, so that no decoder takes
    # them for the frames of one animation.
    : >"$work/decoded.rgb"
    decoded=1
    for output in "${outputs[@]}"; do
      ffmpeg -nostdin -v error -i "$output" -f rawvideo -pix_fmt rgb24 -fps_mode passthrough - \
        >>"$work/decoded.rgb" 2>"$work/stderr.txt" || { decoded=0; break; }
    done
    if [ $decoded = 1 ]; then
      plain=$("$psnr" "$work/decoded.rgb" "$1"/F*.TGA) blurred=$("$psnr" --blur "$work/decoded.rgb" "$1"/F*.TGA)
      printf '%-34s %10s %10s %8s%s\n' "$(job_label "$job")" "${plain% *}" "${blurred% *}" "${plain#* }" "$note"
    else
      printf '%-34s %s\n' "$(job_label "$job")" "not decoded: $(head -n 1 "$work/stderr.txt")"
    fi
  done
  rm -rf "$work/decoded.rgb" "$work/stills"
}

echo "qor: $qor"
echo "rounds: $rounds after a warm-up; medians; wall and CPU time in seconds, peak memory in MB"
IFS=, read -r -a sequence_list <<<"$sequences"
for sequence in "${sequence_list[@]}"; do
  count=$(default_frames "$sequence")
  [ -n "$count" ] || { echo "compare.sh: no sequence $sequence (pan, sprites or big)" >&2; exit 1; }
  dir=$(sequence_dir "$sequence" "$count")
  if [ $png_jobs = 1 ] && [ ! -e "$dir-png/.complete" ]; then
    rm -rf "$dir-png" && mkdir -p "$dir-png"
    ffmpeg -nostdin -v error -f image2 -i "$dir/F%04d.TGA" "$dir-png/F%04d.png"
    touch "$dir-png/.complete"
  fi
  [ $gif_jobs = 0 ] || gif_of "$dir" >/dev/null
  results=$work/results/$sequence
  rm -rf "$results" && mkdir -p "$results"
  for ((round = 0; round <= rounds; ++round)); do
    if [ "$round" = 0 ]; then echo "$sequence: warm-up" >&2; else echo "$sequence: round $round of $rounds" >&2; fi
    for job in "${jobs[@]}"; do
      job_command "$job" "$dir"
      [ -z "$absent" ] || continue
      target=$results/$job
      [ "$round" = 0 ] && target=$results/$job.warm-up
      run_job "$job" "$dir" "$target"
      # Outputs of the last round stay for the quality table.
      if [ "$quality" = 1 ] && [ "$round" = "$rounds" ]; then
        rm -rf "$work/kept/$sequence/$job" && mkdir -p "$work/kept/$sequence"
        mv "$work/out/$job" "$work/kept/$sequence/$job"
      fi
    done
  done

  width=$(od -An -tu2 -j12 -N2 "$dir/F0000.TGA" | tr -d ' ')
  height=$(od -An -tu2 -j14 -N2 "$dir/F0000.TGA" | tr -d ' ')
  echo
  echo "$sequence: $count frames of $width x $height"
  {
    printf '%-34s %8s %8s %8s %10s   %-26s %14s %14s\n' job wall cpu peak "size KB" "peer" "qor/peer w c" "qor/floor w c"
    for job in "${jobs[@]}"; do
      job_command "$job" "$dir"
      if [ -n "$absent" ]; then
        printf '%-34s %s\n' "$(job_label "$job")" "absent: $absent"
        continue
      fi
      [ -s "$results/$job" ] || continue
      wall=$(median "$results/$job" 1) cpu=$(median "$results/$job" 2) peak=$(median "$results/$job" 3)
      size=$(median "$results/$job" 4)
      [ "$size" = - ] || size=$(awk -v b="$size" 'BEGIN { printf "%.0f", b / 1024 }')
      [ "$peak" = - ] || peak=$(awk -v kb="$peak" 'BEGIN { printf "%.1f", kb / 1024 }')
      peer=$(peer_of "$job") floor_job=$(floor_of "$job")
      peer_text="" peer_ratio="" floor_ratio=""
      if [ -n "$peer" ] && [ -s "$results/$peer" ]; then
        peer_text=$(job_label "$peer")
        peer_ratio="$(ratio "$wall" "$(median "$results/$peer" 1)") $(ratio "$cpu" "$(median "$results/$peer" 2)")"
      fi
      if [ -n "$floor_job" ]; then
        floor_ratio="$(ratio "$wall" "$(median "$results/$floor_job" 1)") $(ratio "$cpu" "$(median "$results/$floor_job" 2)")"
      fi
      printf '%-34s %8s %8s %8s %10s   %-26s %14s %14s\n' "$(job_label "$job")" "$wall" "$cpu" "$peak" "$size" "$peer_text" "$peer_ratio" "$floor_ratio"
    done
    for job in "${jobs[@]}"; do
      base=$(base_of "$job")
      [ -n "$base" ] && [ -s "$results/$job" ] && [ -s "$results/$base" ] || continue
      printf '%-34s %8s %8s %8s %10s   %-26s %14s\n' "$(job_label "$job")" "" "" "" "" "$(job_label "$base")" \
        "$(ratio "$(median "$results/$job" 1)" "$(median "$results/$base" 1)") $(ratio "$(median "$results/$job" 2)" "$(median "$results/$base" 2)")"
    done
    for peer in "${second_peers[@]}"; do
      [ -s "$results/$peer" ] || continue
      [ -s "$results/qor-df" ] || continue
      printf '%-34s %8s %8s %8s %10s   %-26s %14s\n' "qor /DF" "" "" "" "" "$(job_label "$peer")" \
        "$(ratio "$(median "$results/qor-df" 1)" "$(median "$results/$peer" 1)") $(ratio "$(median "$results/qor-df" 2)" "$(median "$results/$peer" 2)")"
    done
  } | sed 's/ *$//'

  [ "$quality" = 0 ] || quality_table "$dir" "$work/kept/$sequence"
done

if [ "$memory" != none ]; then
  IFS=, read -r -a counts <<<"$memory"
  largest=$(printf '%s\n' "${counts[@]}" | sort -n | tail -n 1)
  pan=$(sequence_dir pan "$largest")
  echo
  echo "memory: peak of qor /DF on pan (640 x 480) by frame count"
  memory_by_frame_count qor-df "$pan" "$largest" '' "${counts[@]}"

  if [ $gif_jobs = 1 ]; then
    echo
    echo "memory: peak of qor ANIM.GIF /DF on pan (640 x 480) by frame count"
    memory_by_frame_count qor-gif "$pan" "$largest" gif_of "${counts[@]}"
  fi
fi
