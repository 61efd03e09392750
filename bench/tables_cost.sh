#!/usr/bin/env bash
# What --tables costs at --jobs 1: a factorial study at default settings (1620 sets: six L/h,
# three B/h, five L1/L, three b/h shares, six h1/h, failed sets included) run with and without
# --tables in turn, REPS times each (default 7), standard output to /dev/null. Prints the
# median seconds of each, their ratio, and the load (uptime) first and last: the figure means
# little on a busy machine.
# usage: bench/tables_cost.sh [REPS] [VANTREL]   (VANTREL: a Release build, default
# build/vantrel of the source tree)
set -euo pipefail
reps=${1:-7}
vantrel=$(realpath "${2:-$(dirname "$0")/../build/vantrel}")  # runs cd into folders of their own
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/study.in" <<'PY'
import itertools, sys
with open(sys.argv[1], "w") as deck:
    deck.write("; factorial study at default settings\n")
    for L_h, B_h, L1_L, share, h1_h in itertools.product(
            (5, 10, 20, 35, 50, 100), (0.5, 1, 2), (0.2, 0.35, 0.5, 0.65, 0.8),
            (0.05, 0.2, 0.5), (-0.25, 0.25, 0.5, 0.75, 1, 1.5)):
        deck.write(f"{L_h:g} {B_h:g} {L1_L:g} {(L_h - L1_L * L_h) * share:.6g} {h1_h:g}\n")
PY
mkdir "$work/off" "$work/on"
cp "$work/study.in" "$work/off/" && cp "$work/study.in" "$work/on/"
now_us() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }
run_once() {  # DIR OPTIONS...: microseconds of one run
  local dir=$1 start end
  shift
  start=$(now_us)
  (cd "$dir" && "$vantrel" --jobs 1 "$@" study.in >/dev/null 2>&1) || echo "run failed" >&2
  end=$(now_us)
  echo $((end - start))
}
echo "load: $(uptime)"
off=() on=()
for _ in $(seq "$reps"); do
  off+=("$(run_once "$work/off")")
  on+=("$(run_once "$work/on" --tables)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
m_off=$(median "${off[@]}") m_on=$(median "${on[@]}")
awk -v a="$m_off" -v b="$m_on" -v r="$reps" 'BEGIN {
  printf "without --tables %.3f s, with %.3f s (median of %d): %+.1f %%\n", a / 1e6, b / 1e6, r,
         (b / a - 1) * 100 }'
echo "load: $(uptime)"
