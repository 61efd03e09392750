#!/usr/bin/env bash
# The design search against a forward run, on the set of the one root (B/h 1, L1/L 0.5, b/h 1,
# h1/h 0.5; qc/kh = 0.3 near L/h 18.4):
#   speed   `--find L_h=3:300 --target qc_kh=0.3` at default settings on all cores against the
#           same set's forward run (L/h 18.4, its report, tables and comparison case) at
#           --jobs 1, the whole process timed, interleaved with the same search at --jobs 1,
#           REPS times (default 11); prints the medians and their ratios;
#   solves  the forward solves of that search (from its run record) for the tolerances 1e-3
#           to 1e-9, and their growth per decade of tolerance.
# The load (uptime) is printed first and last: the figures mean little on a busy machine.
# usage: bench/find_speed.sh [REPS] [VANTREL]   (VANTREL: a Release build, default
# build/vantrel of the source tree)
set -euo pipefail
reps=${1:-11}
vantrel=$(realpath "${2:-$(dirname "$0")/../build/vantrel}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/forward" "$work/find"
printf '18.4 1 0.5 1 0.5\n' | tee "$work/forward/set.in" >"$work/find/set.in"
now_us() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }
run_once() {  # DIR OPTIONS...: microseconds of one whole run
  local dir=$1 start end
  shift
  start=$(now_us)
  (cd "$dir" && "$vantrel" "$@" set.in >/dev/null 2>&1) || echo "run failed" >&2
  end=$(now_us)
  echo $((end - start))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
echo "load: $(uptime)"
forward=() find=() find_one=()
for _ in $(seq "$reps"); do
  forward+=("$(run_once "$work/forward" --jobs 1)")
  find+=("$(run_once "$work/find" --find L_h=3:300 --target qc_kh=0.3)")
  find_one+=("$(run_once "$work/find" --jobs 1 --find L_h=3:300 --target qc_kh=0.3)")
done
m_forward=$(median "${forward[@]}") m_find=$(median "${find[@]}") m_one=$(median "${find_one[@]}")
awk -v a="$m_forward" -v b="$m_find" -v c="$m_one" -v r="$reps" 'BEGIN {
  printf "medians of %d: forward run (--jobs 1) %.2f ms, search on all cores %.2f ms (%.1fx the\n", r,
         a / 1e3, b / 1e3, b / a
  printf "forward run), search at --jobs 1 %.2f ms (%.1fx)\n", c / 1e3, c / a }'
echo "tolerance  roots  solves  solves per root"
for tolerance in 1e-3 1e-4 1e-5 1e-6 1e-7 1e-8 1e-9; do
  (cd "$work/find" && "$vantrel" --find L_h=3:300 --target qc_kh=0.3 --tolerance "$tolerance" \
    set.in >/dev/null 2>&1) || echo "search failed" >&2
  roots=$(grep -c ',root,' "$work/find/set.find.csv" || true)
  solves=$(sed -n 's/.*"solves": \([0-9]*\).*/\1/p' "$work/find/set.run.json")
  awk -v t="$tolerance" -v r="$roots" -v s="$solves" \
    'BEGIN { printf "%-9s  %5d  %6d  %.0f\n", t, r, s, (r > 0 ? s / r : 0) }'
done
echo "load: $(uptime)"
