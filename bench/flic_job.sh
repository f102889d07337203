#!/usr/bin/env bash
# The whole flic job on 640 x 480 frames: wall time and peak memory of
# `qor frames/*.tga /DF` (default 8-bit FLC with an octree palette) for 50,
# 100 and 200 frames, and of the 24-bit FLT for 100 frames. Peak memory must
# not grow with the frame count: only two frames are held at a time.
#
# Usage: bench/flic_job.sh [build directory]   (default build-bench, else build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
if [ -z "$build" ]; then
  if [ -x "$root/build-bench/qor" ]; then build=build-bench; else build=build; fi
fi
qor="$root/$build/qor"
[ -x "$qor" ] || { echo "no $qor: build first (make bench)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 200 uncompressed 24-bit Targa frames: a gradient background with a block
# and a band that move, so every frame changes in part.
python3 - "$work/frames" 200 <<'PY'
import os, struct, sys
out, count = sys.argv[1], int(sys.argv[2])
width, height = 640, 480
os.makedirs(out)
rows = []
for y in range(height):
    row = bytearray(width * 3)
    for x in range(width):
        row[3 * x:3 * x + 3] = bytes(((x // 4) & 255, (y // 2) & 255, ((x + y) // 8) & 255))
    rows.append(row)
for n in range(count):
    data = bytearray()
    bx, by = (n * 5) % (width - 80), (n * 3) % (height - 60)
    band = (n * 7) % height
    for y in range(height):
        row = bytearray(rows[y])
        if by <= y < by + 60:
            row[3 * bx:3 * (bx + 80)] = bytes((40, 200, 250)) * 80
        if band <= y < band + 4:
            row[:] = bytes((255, 255, 255)) * width
        data += row
    # Type 2, 24 bits, top-down (descriptor bit 5).
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    with open(os.path.join(out, 'f%03d.tga' % n), 'wb') as f:
        f.write(header + data)
PY

# Wall time and peak resident memory (KB) of one command. GNU time when
# installed (Debian package "time"; bash's own `time` keyword gives no
# memory figure); else the high-water mark VmHWM of the process, read every
# 10 ms until it ends.
measure() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  else
    local start pid hwm
    start=$(date +%s.%N)
    "$@" >/dev/null &
    pid=$!
    peak=0
    while kill -0 "$pid" 2>/dev/null; do
      hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
      [ -n "$hwm" ] && peak=$hwm
      sleep 0.01
    done
    wait "$pid"
    wall=$(awk -v start="$start" -v end="$(date +%s.%N)" 'BEGIN { printf "%.2fs", end - start }')
  fi
}

run_job() {  # frames, label, extra options...
  local frames=$1 label=$2
  shift 2
  rm -rf "$work/run" && mkdir -p "$work/run/frames"
  ls "$work/frames" | head -n "$frames" | while read -r f; do ln "$work/frames/$f" "$work/run/frames/$f"; done
  cd "$work/run"
  measure "$qor" "frames/*.tga" /DF /Q "$@"
  cd "$root"
  local file
  file=$(cd "$work/run" && ls ANIM.* | head -n 1)
  printf '%-26s %6s frames  wall %10s  peak %8s KB  %s %s bytes\n' "$label" "$frames" "$wall" "$peak" \
    "$file" "$(stat -c %s "$work/run/$file")"
}

echo "qor: $qor (640 x 480 frames)"
run_job 100 "8-bit FLC" 
run_job 50 "8-bit FLC"
run_job 200 "8-bit FLC"
run_job 100 "24-bit FLT" /B24
