#!/usr/bin/env bash
# The main job on the bundled sample: eight 64 x 48 Targa frames.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/demo-out"
rm -rf "$out" && mkdir -p "$out"
cp "$root"/samples/frames/*.tga "$out"/
cp "$root"/samples/sample.flc "$out"/SAMPLE.FLC
cd "$out"
echo "== animstat SAMPLE.FLC"
"$root/$build/animstat" SAMPLE.FLC
echo "== temposet SAMPLE /S70"
"$root/$build/temposet" SAMPLE /S70
"$root/$build/animstat" SAMPLE.FLC
echo "== qor (help screen)"
"$root/$build/qor" | head -n 12
