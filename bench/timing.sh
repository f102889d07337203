# shellcheck shell=bash
# Helpers shared by the timing scripts (compare.sh, gif_goals.sh), sourced
# by them. They expect these from the script:
#   root, build, work       the project, qor's build and the work directory
#   job_command JOB DIR     sets command to the job's words, run in an empty
#                           directory of its own
#   job_label JOB           the job's name in the tables

# Sets qor from build (default build-bench, else build) and makes sure GNU
# time is there; the script's name goes into the messages.
find_qor() {  # script name
  if [ -z "$build" ]; then
    if [ -x "$root/build-bench/qor" ]; then build=$root/build-bench; else build=$root/build; fi
  fi
  qor=$(cd "$build" 2>/dev/null && pwd || true)/qor
  [ -x "$qor" ] || { echo "$1: no qor in $build: build first (make bench)" >&2; exit 1; }
  [ -x /usr/bin/time ] || { echo "$1: GNU time is missing (Debian package \"time\")" >&2; exit 1; }
}

# A helper program of bench/programs: from a QOR_BENCH build when it has
# it, else compiled here (they need nothing but a C++ compiler).
helper() {  # name, source
  if [ -x "$build/bench/$1" ]; then
    echo "$build/bench/$1"
    return
  fi
  if [ ! -x "$work/tools/$1" ] || [ "$work/tools/$1" -ot "$root/bench/programs/$2" ]; then
    mkdir -p "$work/tools"
    "${CXX:-c++}" -std=c++20 -O2 -o "$work/tools/$1" "$root/bench/programs/$2"
  fi
  echo "$work/tools/$1"
}

# Runs one job under GNU time; appends "wall cpu peakKB bytes" to its results
# (bytes: the size of everything it wrote),
# or "failed" with the end of its error output.
run_job() {  # job, sequence dir, results file
  local out=$work/out/$1
  job_command "$1" "$2"
  rm -rf "$out" && mkdir -p "$out"
  if (cd "$out" && /usr/bin/time -v -o "$work/time.txt" "${command[@]}") >"$work/stdout.txt" 2>"$work/stderr.txt"; then
    awk -F': ' '
      /Elapsed \(wall clock\)/ { n = split($2, part, ":"); wall = 0; for (i = 1; i <= n; ++i) wall = wall * 60 + part[i] }
      /User time/ { cpu += $2 } /System time/ { cpu += $2 }
      /Maximum resident set size/ { peak = $2 }
      END { printf "%.3f %.3f %d ", wall, cpu, peak }' "$work/time.txt" >>"$3"
    du -sb "$out" | cut -f1 >>"$3"
  else
    echo failed >>"$3"
    echo "  $(job_label "$1") failed: $(tail -n 2 "$work/stderr.txt" | tr '\n' ' ')" >&2
  fi
}

median() {  # column of a results file
  awk -v column="$2" '$1 != "failed" { print $column }' "$1" | sort -g | awk '
    { value[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print value[(NR + 1) / 2]; else print (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

ratio() {  # a, b
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'
}

# A directory of the first n frames of a longer sequence, as links.
first_frames() {  # source dir, n
  local dir=$1-first$2
  if [ ! -e "$dir/.complete" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    local n
    for ((n = 0; n < $2; ++n)); do ln -s "$1/$(printf 'F%04d.TGA' "$n")" "$dir/"; done
    touch "$dir/.complete"
  fi
  echo "$dir"
}

# The lowest and highest of a file of peak memories in KB, one a line, and
# whether they meet the goals: flat (within 1 MB) and at most 32 MB.
# The peak memory of a job on the first n frames of a sequence for each n
# of the counts (the largest count is the sequence itself), a row each, then
# their spread. A prepare command, when given, first runs on each directory.
memory_by_frame_count() {  # job, sequence dir, largest count, prepare command or '', counts...
  local job=$1 sequence=$2 largest=$3 prepare=$4 count dir peak
  shift 4
  : >"$work/memory.txt"
  for count in "$@"; do
    dir=$sequence
    [ "$count" = "$largest" ] || dir=$(first_frames "$sequence" "$count")
    [ -z "$prepare" ] || "$prepare" "$dir" >/dev/null
    : >"$work/memory-run.txt"
    run_job "$job" "$dir" "$work/memory-run.txt"
    peak=''
    read -r _ _ peak _ <"$work/memory-run.txt" || true
    printf '%6s frames %10s KB\n' "$count" "${peak:-failed}"
    if [ -n "$peak" ] && [ "$peak" != failed ]; then echo "$peak" >>"$work/memory.txt"; fi
  done
  memory_spread "$work/memory.txt"
}

memory_spread() {  # file
  awk '{ if (NR == 1 || $1 < low) low = $1; if ($1 > high) high = $1 }
    END { if (NR) printf "spread %d KB (goal: within 1024 KB), largest %.1f MB (goal: at most 32 MB)\n", high - low, high / 1024 }' "$1"
}
