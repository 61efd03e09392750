#!/usr/bin/env bash
# Prints one shell command per range of SIZE sets of INPUT: each runs that range in its own
# directory part.K beside the input. The last range is open-ended, so its part carries the end
# of the run. usage: split_study.sh INPUT SIZE [JOBS]   (JOBS: --jobs of each part, default 1)
set -euo pipefail
input=$1 size=$2 jobs=${3:-1}
vantrel=${VANTREL:-vantrel}
dir=$(cd "$(dirname "$input")" && pwd)
name=$(basename "$input")
count=$("$vantrel" --count-sets "$input")
q() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
k=0
for ((first = 1; k == 0 || first <= count; first += size)); do
  k=$((k + 1))
  last=$((first + size - 1))
  range="$first:$last"
  ((last >= count)) && range="$first:"
  part="$dir/part.$k"
  mkdir -p "$part"
  cp "$input" "$part/$name"
  echo "$range" >"$part/range"
  rm -f "$part/status"
  echo "cd $(q "$part") && $(q "$vantrel") --jobs $jobs --sets $range $(q "$name") >stdout.txt 2>stderr.txt; echo \$? >status"
  ((last >= count)) && break
done
