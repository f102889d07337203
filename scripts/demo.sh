#!/usr/bin/env bash
# The main job on the bundled sample: eight 64 x 48 Targa frames made into a
# flic and into one animated GIF, then the flic tools on the result and on the bundled SAMPLE.FLC.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/demo-out"
rm -rf "$out" && mkdir -p "$out/frames"
cp "$root"/samples/frames/*.tga "$out"/frames/
cp "$root"/samples/sample.flc "$out"/SAMPLE.FLC
cd "$out"
echo "== qor frames/*.tga /DF"
"$root/$build/qor" "frames/*.tga" /DF
echo "== qor frames/*.tga /DF /FA /S100"
"$root/$build/qor" "frames/*.tga" /DF /FA /S100
echo "== animstat ANIM.FLC"
"$root/$build/animstat" ANIM.FLC
echo "== animstat SAMPLE.FLC"
"$root/$build/animstat" SAMPLE.FLC
echo "== temposet SAMPLE /S70"
"$root/$build/temposet" SAMPLE /S70
"$root/$build/animstat" SAMPLE.FLC
echo "== qor (help screen)"
"$root/$build/qor" | head -n 12
