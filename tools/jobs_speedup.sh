#!/usr/bin/env bash
# Whole-run speedups of --jobs over --jobs 1 on this machine: a 200-set study at default
# settings and one set with 2000 free-surface points. Prints the median of RUNS runs (default
# 7) per job count, the speedup and the parallel efficiency, and checks that every job count
# writes the same files. The last line of each table is this machine's own ceiling: as many
# independent --jobs 1 runs at once as there are cores, as a speedup in throughput.
set -euo pipefail
runs=${1:-7}
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null && cmake --build build -j4 --target vantrel >/dev/null
vantrel=$PWD/build/vantrel
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
  echo "; 200 sets at default settings"
  for L in 8 10 12 15 20; do
    for L1 in 0.3 0.4 0.5 0.6 0.7; do
      for h1 in 0.1 0.25 0.4 0.5 0.6 0.75 0.9 1; do echo "$L 1 $L1 1 $h1"; done
    done
  done
} >"$work/study.in"
printf '; one set, 2000 free-surface points\n[N 2000\n10 1 0.5 1 0.5\n' >"$work/surface.in"

# Wall-clock now in microseconds, without starting a process.
now_us() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }

# Median wall time in seconds of RUNS runs of the command in directory $1.
median_time() {
  local dir=$1
  shift
  cd "$dir"
  for _ in $(seq "$runs"); do
    local start end
    start=$(now_us)
    "$@" >/dev/null 2>&1
    end=$(now_us)
    echo $((end - start))
  done | sort -n | awk '{ t[NR] = $1 } END { printf "%.4f", t[int((NR + 1) / 2)] / 1e6 }'
  cd - >/dev/null
}

for case in study surface; do
  echo "$case ($cores cores)"
  printf '  %-8s %9s %8s %10s\n' jobs seconds speedup efficiency
  base=
  jobs_list="1 2 4 8"
  [ "$cores" -gt 8 ] && jobs_list="$jobs_list $cores"
  for jobs in $jobs_list; do
    dir=$work/$case-$jobs
    mkdir -p "$dir" && cp "$work/$case.in" "$dir/"
    t=$(median_time "$dir" "$vantrel" -j "$jobs" "$case.in")
    [ -z "$base" ] && base=$t
    awk -v j="$jobs" -v t="$t" -v b="$base" \
      'BEGIN { printf "  %-8s %9.4f %7.2fx %9.0f%%\n", j, t, b / t, 100 * b / t / j }'
    for ext in out dat fs; do cmp "$work/$case-1/$case.$ext" "$dir/$case.$ext"; done
  done
  # The ceiling: independent one-thread runs, one per core, at once.
  for k in $(seq "$cores"); do mkdir -p "$work/$case-c$k" && cp "$work/$case.in" "$work/$case-c$k/"; done
  start=$(now_us)
  for k in $(seq "$cores"); do (cd "$work/$case-c$k" && "$vantrel" -j 1 "$case.in" >/dev/null 2>&1) & done
  wait
  end=$(now_us)
  awk -v k="$cores" -v t="$((end - start))" -v b="$base" \
    'BEGIN { printf "  %-8s %9s %7.2fx %9.0f%%  (%d independent --jobs 1 runs at once)\n", "ceiling", "", k * b / (t / 1e6), 100 * b / (t / 1e6), k }'
done
echo "outputs identical for every job count"
