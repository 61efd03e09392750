#!/usr/bin/env bash
# The split and join scripts give the whole run's files byte for byte, refuse to join an
# unfinished study, and stop at a part that ended with status 1.
# usage: study_scripts_test.sh VANTREL TOOLS_DIR
set -euo pipefail
export VANTREL=$1
tools=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir whole study
printf '[P 20\n[A 0.01\n[N 3\n10 1 0.5 1 0.5\n20 2 0.3 14 0.25\n10 0 1 1 1\n[T 1\n12 1 0.6 4.8 0.5\n15 1 0.4 2 0.75\n[I 2\n8 1 0.5 1 0.5\n[I 100\n12 2 0.5 3 1\n1 2\n' >whole/s.in
cp whole/s.in study/s.in
(cd whole && "$VANTREL" -j 1 s.in >stdout.txt 2>stderr.txt)

"$tools/split_study.sh" study/s.in 2 2 >jobs.txt
[ "$(wc -l <jobs.txt)" = 3 ] || { echo "expected 3 ranges"; cat jobs.txt; exit 1; }
head -n 2 jobs.txt | xargs -P 2 -I{} sh -c {}
if "$tools/join_study.sh" study/s.in 2>err.txt; then echo "joined an unfinished study"; exit 1; fi
[ ! -e study/s.out ] || { echo "an unfinished join left files"; exit 1; }
tail -n 1 jobs.txt | sh
"$tools/join_study.sh" study/s.in
for file in s.out s.dat s.fs s.trc stdout.txt stderr.txt; do cmp "whole/$file" "study/$file"; done

# A part that ended with status 1 ends the joined run there.
echo 1 >study/part.2/status
rm study/s.*
if "$tools/join_study.sh" study/s.in 2>err.txt; then echo "status 1 was not passed on"; exit 1; fi
grep -q "status 1 in part.2" err.txt
[ "$(grep -c '' study/stdout.txt)" -lt "$(grep -c '' whole/stdout.txt)" ]
echo "split and join: pass"
