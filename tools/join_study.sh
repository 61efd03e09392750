#!/usr/bin/env bash
# Joins the parts that split_study.sh set up for INPUT, in range order, into the files of the
# whole run beside the input: the report, data, free-surface and trace files, stdout.txt and
# stderr.txt. Writes nothing while a part is missing or unfinished; stops after the first part
# that ended with status 1, as the whole run would have. usage: join_study.sh INPUT
set -euo pipefail
input=$1
dir=$(cd "$(dirname "$input")" && pwd)
name=$(basename "$input")
stem=${name%.*}
[ "$stem" = "$name" ] && stem=$name
parts=()
for ((k = 1; ; k++)); do
  [ -d "$dir/part.$k" ] || break
  [ -f "$dir/part.$k/status" ] || { echo "part.$k has not finished" >&2; exit 1; }
  parts+=("$dir/part.$k")
  [ "$(cat "$dir/part.$k/status")" = 0 ] || break
done
[ ${#parts[@]} -gt 0 ] || { echo "no parts beside $input" >&2; exit 1; }
last=${parts[-1]}
if [ "$(cat "$last/status")" = 0 ] && [ "$(cut -d: -f2 "$last/range")" != "" ]; then
  echo "the parts after ${last##*/} are missing" >&2
  exit 1
fi
tmp=$(mktemp -d "$dir/.join.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
for file in "$stem.out" "$stem.dat" "$stem.fs" "$stem.trc" stdout.txt stderr.txt; do
  found=0
  for part in "${parts[@]}"; do
    if [ -e "$part/$file" ]; then
      cat "$part/$file" >>"$tmp/$file"
      found=1
    fi
  done
  [ $found = 1 ] || rm -f "$tmp/$file"
done
# Only complete files reach the final names.
shopt -s nullglob
for file in "$tmp"/*; do mv "$file" "$dir/"; done
status=$(cat "$last/status")
[ "$status" = 0 ] || echo "the run ended with status $status in ${last##*/}" >&2
exit "$status"
