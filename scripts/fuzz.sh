#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs
# each for the given number of seconds (default 20), one after the other. A
# target's corpus (build-fuzz/corpus/<name>/) starts from its seeds and grows
# across runs. A finding stops the script with its input saved as
# build-fuzz/findings/<name>/crash-* (or timeout-*, oom-*); keep it under
# tests/data/fuzz-regressions/<name>/ once fixed.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
build=build-fuzz

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQOR_FUZZ=ON \
  "${launcher[@]}" >/dev/null
if (($# > 0)); then targets=("$@"); else mapfile -t targets < "$build/fuzz-targets.txt"; fi
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  # The seeds: files and directories listed by the target's CMake line.
  while IFS= read -r seed; do
    [[ -z $seed ]] && continue
    if [[ -d $seed ]]; then cp -n "$seed"/* "$corpus"/ 2>/dev/null || true
    elif [[ -f $seed ]]; then cp -n "$seed" "$corpus"/
    fi
  done < "$build/fuzz-seeds/$name.txt"
  if [[ -d tests/data/fuzz-regressions/$name ]]; then cp -n tests/data/fuzz-regressions/"$name"/* "$corpus"/ 2>/dev/null || true; fi
  rm -f "$findings"/*
  log="$build/logs/$name.log"
  mkdir -p "$build/logs"
  echo "== fuzz_$name: $seconds s (log: $log)"
  # An input slower than 1 s or a process above 512 MB is a finding. The
  # readers' own messages on standard output and error are left out.
  "$build/fuzz/fuzz_$name" "$corpus" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=512 -malloc_limit_mb=512 \
    -detect_leaks=0 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || true
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  if compgen -G "$findings/*" >/dev/null; then
    tail -n 40 "$log" >&2
    echo "fuzz_$name: finding(s) in $findings" >&2
    exit 1
  fi
done
