#!/usr/bin/env bash
# Runs vantrel on a golden case in a scratch directory and compares every file byte for byte.
# usage: run_golden.sh VANTREL CASE_DIR INPUT_NAME
set -u
vantrel=$1 case_dir=$2 input=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$case_dir/$input" "$work/"
(cd "$work" && "$vantrel" "$input" >stdout.txt 2>stderr.txt)
status=$?
if [ "$status" -ne 0 ]; then echo "exit status $status"; exit 1; fi
fail=0
for expected in "$case_dir"/*; do
  name=$(basename "$expected")
  if ! cmp "$expected" "$work/$name"; then fail=1; fi
done
# No output file beyond the expected ones.
for produced in "$work"/*; do
  name=$(basename "$produced")
  [ -e "$case_dir/$name" ] || { echo "unexpected file $name"; fail=1; }
done
exit $fail
