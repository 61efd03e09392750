#!/usr/bin/env bash
# The split and join scripts give the whole run's files and tables byte for byte, refuse to
# join an unfinished or abnormally ended study, and stop at a part that ended with status 1.
# usage: study_scripts_test.sh VANTREL TOOLS_DIR
set -euo pipefail
export VANTREL=$1
tools=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "FAIL: $*"
  exit 1
}
deck='[P 20\n[A 0.01\n[N 3\n10 1 0.5 1 0.5\n20 2 0.3 14 0.25\n10 0 1 1 1\n12 1 0.6 4.8 0.5\n[T 1\n15 1 0.4 2 0.75\n[I 2\n8 1 0.5 1 0.5\n[I 100\n12 2 0.5 3 1\n1 2\n'
# The README's line: each line of jobs.txt is one shell command, whatever it quotes.
run_jobs() { tr '\n' '\0' | xargs -0 -n 1 -P 2 sh -c; }

# usage: whole NAME: the whole run of the deck as NAME in the directory whole/, once.
whole() {
  [ -e "whole/$1" ] && return
  mkdir -p whole
  printf "$deck" >"whole/$1"
  (cd whole && "$VANTREL" -j 1 --tables -- "$1" >stdout.txt 2>stderr.txt) || true
  mkdir -p "whole/$1.files"
  mv whole/stdout.txt whole/stderr.txt "whole/$1.files/"
}
# usage: same_as_whole DIR NAME STEM: the joined files in DIR are the whole run's.
same_as_whole() {
  local file
  for file in "$3.out" "$3.dat" "$3.fs" "$3.trc" "$3.csv" "$3.surfaces.csv" stdout.txt \
    stderr.txt; do
    if [ "$file" = stdout.txt ] || [ "$file" = stderr.txt ]; then
      cmp "whole/$2.files/$file" "$1/$file" || fail "$1/$file differs"
    else
      cmp "whole/$file" "$1/$file" || fail "$1/$file differs"
    fi
  done
}

# A study split, half run, joined (refused), finished and joined.
mkdir study
printf "$deck" >study/s.in
whole s.in
"$tools/split_study.sh" study/s.in 2 2 >jobs.txt
[ "$(wc -l <jobs.txt)" = 3 ] || fail "expected 3 ranges: $(cat jobs.txt)"
head -n 2 jobs.txt | run_jobs
if "$tools/join_study.sh" study/s.in 2>err.txt; then fail "joined an unfinished study"; fi
[ ! -e study/s.out ] || fail "an unfinished join left files"
tail -n 1 jobs.txt | run_jobs
"$tools/join_study.sh" study/s.in
same_as_whole study s.in s

# Split again with other sizes: no part of an earlier split, nor its trace, is joined.
for size in 4 2 5; do
  rm -f study/s.out study/s.trc
  "$tools/split_study.sh" study/s.in $size >jobs.txt
  run_jobs <jobs.txt
  "$tools/join_study.sh" study/s.in
  same_as_whole study s.in s
done

# A part that ended with status 1 (its record says so: the fatal numeric error) ends the joined
# run there.
echo 1 >study/part.1/status
sed -i 's/"status": 0,/"status": 1,/; s/"ended": "complete"/"ended": "numeric_error"/' \
  study/part.1/s.run.json
rm study/s.out
if "$tools/join_study.sh" study/s.in 2>err.txt; then fail "status 1 was not passed on"; fi
grep -q "status 1 in part.1" err.txt || fail "$(cat err.txt)"
[ "$(grep -c '' study/stdout.txt)" -lt "$(grep -c '' whole/s.in.files/stdout.txt)" ] ||
  fail "joined past status 1"
# Any other status, or one being written, is not a result of the run: nothing is joined.
for status in 2 137 '' x; do
  rm -f study/s.out
  echo "$status" >study/part.1/status
  [ -n "$status" ] || : >study/part.1/status
  if "$tools/join_study.sh" study/s.in 2>err.txt; then fail "joined status '$status'"; fi
  [ ! -e study/s.out ] || fail "status '$status' left files"
  grep -q "part.1" err.txt || fail "status '$status': $(cat err.txt)"
done

# A part's file that is missing, unreadable, or other than its run record says, is refused by
# name; what a part may leave empty (the tables, standard error, a report with no set) is
# joined.
"$tools/split_study.sh" study/s.in 3 >jobs.txt
run_jobs <jobs.txt
"$tools/join_study.sh" study/s.in
same_as_whole study s.in s
for broken in "rm:part.2/s.out" "rm:part.1/s.dat" "rm:part.2/s.fs" "rm:part.2/stdout.txt" \
  "rm:part.2/stderr.txt" "dir:part.2/s.out" "dir:part.2/s.trc" "empty:part.2/s.out" \
  "empty:part.2/s.dat" "empty:part.1/stdout.txt" "empty:part.1/s.csv"; do
  how=${broken%%:*} file=study/${broken#*:}
  cp -r study saved
  rm -rf "$file" study/s.out
  case $how in
    dir) mkdir "$file" ;;
    empty) : >"$file" ;;
  esac
  if "$tools/join_study.sh" study/s.in 2>err.txt; then fail "joined with $broken"; fi
  [ ! -e study/s.out ] || fail "$broken left files"
  grep -qF "${broken#*:}" err.txt || fail "$broken: $(cat err.txt)"
  rm -rf study
  mv saved study
done
for none in '; no set\n' '[F 0\n[W 0\n[P 20\n[A 0.01\n10 1 0.5 1 0.5\n10 1 0.5 1 0.6\n'; do
  printf "$none" >study/none.in
  "$tools/split_study.sh" study/none.in 1 >jobs.txt
  run_jobs <jobs.txt
  "$tools/join_study.sh" study/none.in || fail "refused $none"
  [ "$(cat study/none.fs study/stderr.txt)" = "" ] || fail "$none: $(cat study/stderr.txt)"
done

# A size or job count that is not a whole number of at least one is refused at once.
for args in "0" "-5" "x" "2 0" "1.5"; do
  status=0
  # shellcheck disable=SC2086
  timeout 10 "$tools/split_study.sh" study/s.in $args >jobs.txt 2>err.txt || status=$?
  [ "$status" != 0 ] || fail "split with $args"
  [ "$status" != 124 ] || fail "split with $args did not end"
done

# Blanks and quotes in the path and the name, names whose stem the program derives from the
# last "/" or "\", a name that starts with a dot, and a program named by a relative path.
mkdir -p "it's a \"study\"" bin
ln -s "$VANTREL" bin/vantrel
for name in "my case's.in" 'v1.2\case' '.in'; do
  case $name in
    *'\'*) stem=$name ;;
    *) stem=${name%.*} ;;
  esac
  study="it's a \"study\""
  rm -rf "$study"/*
  printf "$deck" >"$study/$name"
  whole "$name"
  VANTREL=bin/vantrel "$tools/split_study.sh" "$study/$name" 3 >jobs.txt
  run_jobs <jobs.txt
  "$tools/join_study.sh" "$study/$name"
  same_as_whole "$study" "$name" "$stem"
done
echo "split and join: pass"
