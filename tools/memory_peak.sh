#!/usr/bin/env bash
# Peak memory (maximum resident set size, from GNU time) of whole runs at several --jobs, on two
# studies whose output waits for the writer: 60 sets with 20000-point tables, and a 60 MB input
# of rejected lines. Checks that every job count writes the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null && cmake --build build -j4 --target vantrel >/dev/null
vantrel=$PWD/build/vantrel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf '[P 4\n[A 0.5\n[S 0.5\n[N 20000\n'
  for _ in $(seq 60); do echo "10 1 0.5 1 0.5"; done
} >"$work/tables.in"
line='x 1 0.5 1 0.5 a rejected line, padded to a length like a real one.......'
awk -v l="$line" 'BEGIN { n = 62914560 / (length(l) + 1); for (i = 0; i < n; i++) print l }' \
  >"$work/rejects.in"
for case in tables rejects; do
  echo "$case"
  for jobs in 1 8 16 64; do
    dir=$work/$case-$jobs
    mkdir -p "$dir" && cp "$work/$case.in" "$dir/"
    (cd "$dir" && /usr/bin/time -f "  --jobs $jobs: %M KB peak, %e s" "$vantrel" -j "$jobs" \
      "$case.in" >stdout.txt 2>time.txt) || true
    tail -n 1 "$dir/time.txt"
    for ext in out dat fs; do cmp "$work/$case-1/$case.$ext" "$dir/$case.$ext"; done
  done
done
echo "outputs identical for every job count"
