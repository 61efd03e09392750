#!/usr/bin/env bash
# Joins the parts that split_study.sh set up for INPUT, in range order, into the files of the
# whole run beside the input: the program's files, tables and run record (vantrel --join, which
# checks every part against its record: finished, its files unchanged, its range continuing
# the one before, the same input), then stdout.txt and stderr.txt. Writes nothing while a part
# is missing, unfinished, ended otherwise than with status 0 or 1, or left from another split,
# nor while a part lacks its stdout.txt or stderr.txt, cannot have one read, or has an empty
# stdout.txt though it ended with status 0; stops after the first part that ended with status 1,
# as the whole run would have. usage: join_study.sh INPUT
set -euo pipefail
[ $# = 1 ] || { echo "usage: join_study.sh INPUT" >&2; exit 2; }
input=$1
dir=$(cd "$(dirname "$input")" && pwd)
vantrel=${VANTREL:-vantrel}
if [[ $vantrel == */* ]]; then
  vantrel=$(cd "$(dirname "$vantrel")" && pwd)/$(basename "$vantrel")
fi

refuse() {
  echo "join_study.sh: $*; nothing joined" >&2
  exit 1
}
parts=() status=0
for ((k = 1; ; k++)); do
  part=part.$k
  [ -d "$dir/$part" ] || break
  status=$(cat "$dir/$part/status" 2>/dev/null) || status=
  case $status in
    0 | 1) ;;
    '') refuse "$part has not finished" ;;
    *) refuse "$part ended with status $status (run it again)" ;;
  esac
  for file in stdout.txt stderr.txt; do
    path=$dir/$part/$file
    if [ ! -e "$path" ] && [ ! -L "$path" ]; then
      refuse "$part/$file is missing"
    elif [ ! -f "$path" ] || [ ! -r "$path" ]; then
      refuse "$part/$file cannot be read"
    fi
  done
  # Every run that ended with status 0 says something on standard output.
  [ "$status" = 1 ] || [ -s "$dir/$part/stdout.txt" ] ||
    refuse "$part/stdout.txt is empty, though the part writes there"
  parts+=("$part")
  [ "$status" = 0 ] || break
done
[ ${#parts[@]} -gt 0 ] || refuse "no parts beside $input"
last_part=${parts[-1]}

tmp=$(mktemp -d "$dir/.join.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
for file in stdout.txt stderr.txt; do
  : >"$tmp/$file"
  for part in "${parts[@]}"; do
    cat "$dir/$part/$file" >>"$tmp/$file" || refuse "$part/$file cannot be read"
  done
done
# Every part.K there (up to one that ended with status 1): the program also refuses one left
# after the end of the run.
(cd "$dir" && "$vantrel" --join "${parts[@]}") || refuse "vantrel --join refused the parts"
# Only complete files reach the final names.
mv "$tmp/stdout.txt" "$tmp/stderr.txt" "$dir/"
[ "$status" = 0 ] || echo "the run ended with status $status in $last_part" >&2
exit "$status"
