#!/usr/bin/env bash
# Prints one shell command per range of SIZE sets of INPUT: each runs that range with --tables
# in its own directory part.K beside the input, so that its run record tells join_study.sh
# what it wrote. The last range is open-ended, so its part carries the end of the run. The
# parts of an earlier split beside the input are removed first.
# usage: split_study.sh INPUT SIZE [JOBS]   (JOBS: --jobs of each part, default 1)
set -euo pipefail
usage() {
  echo "usage: split_study.sh INPUT SIZE [JOBS]: SIZE sets per part, JOBS of --jobs (default 1)" >&2
  exit 2
}
# A whole number from 1 up; a size of 0 or less would never reach the end of the input.
count_from_one() { [[ $1 =~ ^[0-9]{1,15}$ ]] && ((10#$1 >= 1)); }
[ $# -ge 2 ] && [ $# -le 3 ] || usage
input=$1 size=$2 jobs=${3:-1}
count_from_one "$size" && count_from_one "$jobs" || usage
size=$((10#$size)) jobs=$((10#$jobs))
vantrel=${VANTREL:-vantrel}
# Each part runs in its own directory: a program named by a relative path is named from here.
if [[ $vantrel == */* ]]; then
  vantrel=$(cd "$(dirname "$vantrel")" && pwd)/$(basename "$vantrel")
fi
dir=$(cd "$(dirname "$input")" && pwd)
name=$(basename "$input")
count=$("$vantrel" --count-sets -- "$input")
# Parts of an earlier split (with another size, or a stale trace file) must not be joined.
for old in "$dir"/part.*; do
  if [[ ${old##*/} =~ ^part\.[0-9]+$ ]] && [ -f "$old/range" ]; then rm -rf "$old"; fi
done
q() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
k=0
for ((first = 1; k == 0 || first <= count; first += size)); do
  k=$((k + 1))
  last=$((first + size - 1))
  range="$first:$last"
  ((last >= count)) && range="$first:"
  part="$dir/part.$k"
  mkdir "$part"
  cp "$input" "$part/$name"
  echo "$range" >"$part/range"
  # The status file appears only once complete, so a join never reads half of one.
  echo "cd $(q "$part") || exit 1; rm -f status; $(q "$vantrel") --jobs $jobs --sets $range --tables -- $(q "$name") >stdout.txt 2>stderr.txt; echo \$? >status.tmp && mv status.tmp status"
  ((last >= count)) && break
done
