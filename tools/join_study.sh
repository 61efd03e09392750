#!/usr/bin/env bash
# Joins the parts that split_study.sh set up for INPUT, in range order, into the files of the
# whole run beside the input: the report, data, free-surface and trace files, stdout.txt and
# stderr.txt. Writes nothing while a part is missing, unfinished, ended otherwise than with
# status 0 or 1, or left from another split, nor while a part lacks one of its files, cannot
# have it read, or has it empty where the part always writes something; stops after the first
# part that ended with status 1, as the whole run would have. usage: join_study.sh INPUT
set -euo pipefail
[ $# = 1 ] || { echo "usage: join_study.sh INPUT" >&2; exit 2; }
input=$1
dir=$(cd "$(dirname "$input")" && pwd)
name=$(basename "$input")
# The program's derived names: the extension is what follows the last "." after the last "/"
# or "\" and after a drive "X:"; a name without one gains one.
base=${name##*[/\\]}
[[ $base == "$name" && ${name:1:1} == : ]] && base=${name:2}
stem=$name
[[ $base == *.* ]] && stem=${name%.*}

refuse() {
  echo "join_study.sh: $*; nothing joined" >&2
  exit 1
}
parts=() first=1 ended=0
for ((k = 1; ; k++)); do
  part=$dir/part.$k
  [ -d "$part" ] || break
  status=$(cat "$part/status" 2>/dev/null) || status=
  case $status in
    0 | 1) ;;
    '') refuse "part.$k has not finished" ;;
    *) refuse "part.$k ended with status $status (run it again)" ;;
  esac
  range=$(cat "$part/range")
  [ "${range%%:*}" = "$first" ] || refuse "part.$k begins at set ${range%%:*}, not $first"
  parts+=("$part")
  [ "$status" = 0 ] || break
  last=${range#*:}
  if [ -z "$last" ]; then
    ended=1
    [ ! -d "$dir/part.$((k + 1))" ] || refuse "part.$((k + 1)) is left from another split"
    break
  fi
  first=$((last + 1))
done
[ ${#parts[@]} -gt 0 ] || refuse "no parts beside $input"
last_part=${parts[-1]}
status=$(cat "$last_part/status")
[ "$status" = 1 ] || [ $ended = 1 ] || refuse "the parts after ${last_part##*/} are missing"

# Every part has its report, data and free-surface files, stdout.txt and stderr.txt; the trace
# file only where its sets trace, so a missing one cannot be told. A part that ended with
# status 0 has written its stdout.txt and data file (the header, or a line for each of its
# sets) and a report block for each set it began; one that ended with status 1 may have
# stopped before writing anything.
for part in "${parts[@]}"; do
  for file in "$stem.out" "$stem.dat" "$stem.fs" stdout.txt stderr.txt "$stem.trc"; do
    path=$part/$file
    if [ ! -e "$path" ] && [ ! -L "$path" ]; then
      [ "$file" = "$stem.trc" ] || refuse "${part##*/}/$file is missing"
    elif [ ! -f "$path" ] || [ ! -r "$path" ]; then
      refuse "${part##*/}/$file cannot be read"
    fi
  done
  [ "$(cat "$part/status")" = 0 ] || continue
  empty=()
  [ -s "$part/stdout.txt" ] || empty+=(stdout.txt)
  [ -s "$part/$stem.dat" ] || empty+=("$stem.dat")
  if [ ! -s "$part/$stem.out" ] && grep -q "For Input Set No. " "$part/stdout.txt"; then
    empty+=("$stem.out")
  fi
  [ ${#empty[@]} = 0 ] || refuse "${part##*/}/${empty[0]} is empty, though the part writes there"
done

tmp=$(mktemp -d "$dir/.join.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
files=("$stem.out" "$stem.dat" "$stem.fs" "$stem.trc" stdout.txt stderr.txt)
for i in "${!files[@]}"; do
  for part in "${parts[@]}"; do
    if [ -e "$part/${files[i]}" ]; then
      cat "$part/${files[i]}" >>"$tmp/$i" || refuse "${part##*/}/${files[i]} cannot be read"
    fi
  done
done
# Only complete files reach the final names.
for i in "${!files[@]}"; do
  if [ -e "$tmp/$i" ]; then mv "$tmp/$i" "$dir/${files[i]}"; fi
done
[ "$status" = 0 ] || echo "the run ended with status $status in ${last_part##*/}" >&2
exit "$status"
