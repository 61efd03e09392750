#!/usr/bin/env bash
# The run on all cores (the default --jobs) against --jobs 1 on three decks:
#   light   200,000 light sets ([P 4, [N 2, [F 0, [W 0) of varied ratios, where handing sets
#           to threads costs most beside their work;
#   study   the 1000-set study at default settings (L/h 5 to 50 at four levels of h1/h), whose
#           speed-up is the machine's ceiling: independent sets, no waiting between them;
#   surface one set with 2000 free-surface points, shared by the threads inside the set.
# Each deck runs at --jobs 1 and at the default in turn, REPS times (default 5), standard output
# to /dev/null; prints the median seconds, the speed-up and, for the surface set, its share of
# the ceiling. Then the floor of the light deck's writes: its console, report and data text
# written again in the program's pieces, each flushed, to /dev/null. The load (uptime) is printed
# first and last: the figures mean little on a busy machine.
# usage: bench/jobs_speed.sh [REPS] [VANTREL]   (VANTREL: default build/vantrel, built here)
set -euo pipefail
reps=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
vantrel=${2:-}
if [ -z "$vantrel" ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j8 --target vantrel >/dev/null
  vantrel=$root/build/vantrel
fi
vantrel=$(realpath "$vantrel")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'EOF'
import random, sys
work = sys.argv[1]
rng = random.Random(2026)
with open(f"{work}/light.in", "w") as deck:
    deck.write("; 200,000 light sets\n[P 4\n[N 2\n[F 0\n[W 0\n")
    for _ in range(200_000):
        L_h = rng.uniform(5, 50)
        L1_L = rng.uniform(0.2, 0.8)
        room = L_h - L1_L * L_h  # b/h stays below what L/h leaves beside L1
        deck.write(f"{L_h:.4g} {rng.uniform(0.5, 2):.3g} {L1_L:.3g} "
                   f"{room * rng.uniform(0.05, 0.9):.4g} {rng.uniform(0.1, 1):.3g}\n")
with open(f"{work}/study.in", "w") as deck:
    deck.write("; 1000-set study: L/h 5 to 50 at h1/h 0.25, 0.5, 0.75, 1\n")
    for h1_h in (0.25, 0.5, 0.75, 1):
        for i in range(250):
            deck.write(f"{5 + 45 * i / 249:.6g} 1 0.5 1 {h1_h}\n")
with open(f"{work}/surface.in", "w") as deck:
    deck.write("; one set, 2000 free-surface points\n[N 2000\n10 1 0.5 1 0.5\n")
EOF

# Wall-clock now in microseconds, without starting a process.
now_us() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }

# Seconds of one run of DECK with the options after it, in a directory of its own.
run_once() {
  local deck=$1 dir=$work/run-$1
  shift
  mkdir -p "$dir"
  cp "$work/$deck.in" "$dir/"
  local start end
  start=$(now_us)
  (cd "$dir" && "$vantrel" "$@" "$deck.in" >/dev/null 2>&1)
  end=$(now_us)
  echo $((end - start))
}

median() { sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e6 }'; }

echo "load: $(uptime)"
echo "$(nproc) cores, $reps runs of each, --jobs 1 and the default in turn"
declare -A speedup
printf '%-8s %10s %10s %9s\n' deck "jobs 1 s" "default s" speed-up
for deck in light study surface; do
  : >"$work/one.txt"
  : >"$work/all.txt"
  for _ in $(seq "$reps"); do
    run_once "$deck" --jobs 1 >>"$work/one.txt"
    run_once "$deck" >>"$work/all.txt"
  done
  one=$(median <"$work/one.txt")
  all=$(median <"$work/all.txt")
  speedup[$deck]=$(awk -v a="$one" -v b="$all" 'BEGIN { printf "%.2f", a / b }')
  printf '%-8s %10s %10s %8sx\n' "$deck" "$one" "$all" "${speedup[$deck]}"
done
awk -v s="${speedup[surface]}" -v c="${speedup[study]}" \
  'BEGIN { printf "surface set: %.2f of the ceiling (the study'"'"'s %.2fx)\n", s / c, c }'

# The floor of the light deck's writes.
c++ -O2 -std=c++17 -o "$work/write_floor" "$root/bench/write_floor.cpp"
dir=$work/run-light
(cd "$dir" && "$vantrel" --jobs 1 light.in >console.txt 2>/dev/null)
: >"$work/floor.txt"
for _ in $(seq "$reps"); do
  "$work/write_floor" "$dir/console.txt" "$dir/light.out" "$dir/light.dat" >>"$work/floor.txt"
done
floor=$(sort -n "$work/floor.txt" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
echo "light deck's writes alone, each flushed, to /dev/null: $floor s"
echo "load: $(uptime)"
