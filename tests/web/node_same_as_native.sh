#!/usr/bin/env bash
# The command-line form under node against the native build: the golden runs, a random deck of
# 600 sets (whole, on several jobs and in --sets parts) and a table of command lines, bad input
# included; every file, both console streams and the status must be the same bytes.
# usage: node_same_as_native.sh NATIVE_VANTREL WEB_DIR
set -euo pipefail
native=$(realpath "$1") web=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '#!/bin/sh\nexec node "%s/vantrel.js" "$@"\n' "$web" >"$scratch/vantrel-node"
chmod +x "$scratch/vantrel-node"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for case_dir in "$root"/tests/golden/*/; do
  name=$(basename "$case_dir")
  "$root/tests/golden/run_golden.sh" "$scratch/vantrel-node" "$case_dir" "$name.in" ||
    fail "golden run $name"
done

# Runs `vantrel ARGS` natively and under node, each in a fresh directory prepared by SETUP, and
# compares status, console streams and every file left behind.
# usage: same SETUP ARGS...
same() {
  local setup=$1 dir
  shift
  dir=$(mktemp -d "$scratch/case.XXXX")
  mkdir "$dir/native" "$dir/node"
  (cd "$dir/native" && $setup) && (cd "$dir/node" && $setup)
  local native_status=0 node_status=0
  (cd "$dir/native" && "$native" "$@" >../native.stdout 2>../native.stderr) || native_status=$?
  (cd "$dir/node" && "$scratch/vantrel-node" "$@" >../node.stdout 2>../node.stderr) ||
    node_status=$?
  [ "$native_status" = "$node_status" ] ||
    fail "$setup: vantrel $*: status $node_status under node, $native_status natively"
  for stream in stdout stderr; do
    cmp -s "$dir/native.$stream" "$dir/node.$stream" || fail "$setup: vantrel $*: $stream differs"
  done
  diff -r "$dir/native" "$dir/node" >/dev/null || fail "$setup: vantrel $*: files differ"
}

. "$root/tests/run/deck_setups.sh"
deck() { python3 "$here/random_deck.py" 7 600 >deck.in; }
binary() { head -c 3000 "$native" >bin.in; }
utf16() { printf '\xff\xfe1\x000\x00 \x001\x00\n\x00' >utf16.in; }
folder() { mkdir folder.in; }
nothing() { :; }
reals() {
  # Reals across the doubles for --check's shortest form: full precision, powers of two.
  python3 -c '
import random
rng = random.Random(5)
for k in range(1, 47):
    print(f"[A {2.0 ** -k!r}")
    for _ in range(20):
        L_h = rng.uniform(1e-3, 1e3) * 10 ** rng.randint(-250, 17)
        L1_L = rng.random()
        b_h = (L_h - L1_L * L_h) * rng.random()
        print(repr(L_h), f"{rng.uniform(1e-300, 1e8):.17g}", repr(L1_L), repr(b_h),
              repr(rng.uniform(-100, 100)))' >reals.in
}

same deck deck.in
same deck --jobs 3 deck.in
same deck --sets 1:200 deck.in part.out part.dat part.fs part.trc
same deck --sets 201: deck.in part.out part.dat part.fs part.trc
same deck --count-sets deck.in
same batch batch.in
same crlf_input crlf.in
same odd_input odd.in
same extreme -j 2 extreme.in
same binary bin.in
same utf16 utf16.in
same folder folder.in
same default_in
same nothing missing.in
same nothing --jobs 0 in
same nothing --sets 9:2 in
same nothing --help
same deck --check deck.in
same odd_input --check odd.in
same reals --check reals.in
same utf16 --check utf16.in
same nothing --check missing.in

# --tables: the same tables under node, whole and in parts, and the same record but for the
# platform in its version; the native parts joined under node give the native join's files.
# The comparison case's rows take sin, cos and asin from each platform's C library, which may
# differ in the last bits: those rows' values agree to 1e-12, every other byte is the same.
same_surfaces() {
  python3 - "$1" "$2" <<'PY' || fail "--tables: $1 and $2 differ"
import sys
a, b = (open(name).read().splitlines() for name in sys.argv[1:3])
assert len(a) == len(b), "row counts"
for x, y in zip(a, b):
    if x != y:
        xs, ys = x.split(","), y.split(",")
        assert xs[:3] == ys[:3] and xs[1] == "no_drain", (x, y)
        assert abs(float(xs[3]) - float(ys[3])) <= 1e-12 * abs(float(xs[3])), (x, y)
PY
}
tables() {
  local dir build program range file
  dir=$(mktemp -d "$scratch/case.XXXX")
  for build in native node; do
    program=$native
    [ $build = native ] || program=$scratch/vantrel-node
    mkdir -p "$dir/$build/whole"
    (cd "$dir/$build/whole" && deck && "$program" --jobs 3 --tables deck.in >/dev/null 2>&1) ||
      fail "--tables under $build"
    for range in 1:250 251:; do
      mkdir -p "$dir/$build/part.$range"
      (cd "$dir/$build/part.$range" && deck && "$program" --sets "$range" --tables deck.in \
        >/dev/null 2>&1) || fail "--tables --sets $range under $build"
    done
  done
  for file in deck.out deck.dat deck.fs deck.trc deck.csv; do
    cmp -s "$dir/native/whole/$file" "$dir/node/whole/$file" || fail "--tables: $file differs"
  done
  same_surfaces "$dir/native/whole/deck.surfaces.csv" "$dir/node/whole/deck.surfaces.csv"
  for build in native/whole node/whole native/part.251: node/part.251:; do
    grep -v -e '"version":' -e '"role": "surfaces"' "$dir/$build/deck.run.json" \
      >"$dir/$build/record.txt"
  done
  cmp -s "$dir/native/whole/record.txt" "$dir/node/whole/record.txt" ||
    fail "--tables: the records differ beyond the version"
  cmp -s "$dir/native/part.251:/record.txt" "$dir/node/part.251:/record.txt" ||
    fail "--tables --sets: the records differ beyond the version"
  for build in native node; do
    program=$native
    [ $build = native ] || program=$scratch/vantrel-node
    mkdir "$dir/joined.$build"
    (cd "$dir/joined.$build" && "$program" --join ../native/part.1:250 ../native/part.251:) ||
      fail "--join under $build"
  done
  diff -r "$dir/joined.native" "$dir/joined.node" >/dev/null || fail "--join differs under node"
  cmp -s "$dir/joined.native/deck.csv" "$dir/native/whole/deck.csv" ||
    fail "--join: the joined table is not the whole run's"
}
tables

# --find: the same find and samples tables, console and status under node at several --jobs, the same
# record but for the platform in its version; a malformed option refused alike.
find_deck() { printf '[T 1\n3 1 0.5 1 0.5\n10 1 0.5 1 0.5\n' >find.in; }
find_runs() {
  local dir build program jobs
  dir=$(mktemp -d "$scratch/case.XXXX")
  for jobs in 1 3; do
    for build in native node; do
      program=$native
      [ $build = native ] || program=$scratch/vantrel-node
      mkdir -p "$dir/$build.$jobs"
      (cd "$dir/$build.$jobs" && find_deck &&
        { "$program" --jobs $jobs --find h1_h=0:1.75 --target hf_h=0.95 find.in \
          >stdout.txt 2>stderr.txt; echo $? >status; } &&
        grep -v -e '"version":' -e '"--jobs"' -e '"[13]",' find.run.json >record.txt &&
        rm find.run.json) || fail "--find under $build"
    done
    diff -r "$dir/native.$jobs" "$dir/node.$jobs" >/dev/null || fail "--find --jobs $jobs differs"
  done
  diff -r "$dir/native.1" "$dir/native.3" >/dev/null || fail "--find differs between --jobs"
}
find_runs
same find_deck --find L_h=300:3 --target qc_kh=0.3 find.in

# --describe: the same object under node but for the platform in its version, and valid JSON;
# so are the lines of --check.
describe_node=$("$scratch/vantrel-node" --describe)
[ "$(grep -v '"version":' <<<"$describe_node")" = "$("$native" --describe | grep -v '"version":')" ] ||
  fail "--describe differs under node"
node -e 'JSON.parse(require("fs").readFileSync(0, "utf8"))' <<<"$describe_node" ||
  fail "--describe is not JSON"
(cd "$scratch" && reals && "$scratch/vantrel-node" --check reals.in >reals.jsonl) &&
  node -e 'require("fs").readFileSync(0, "utf8").trim().split("\n").forEach(l => JSON.parse(l))' \
    <"$scratch/reals.jsonl" || fail "--check does not write JSON Lines"
same default_in Vantrel.in no/r.out
same default_in Vantrel.in r.out Vantrel.in

# A console that cannot be written and a reader that has gone end the run with status 1 and
# the same line on the other stream.
console_dir=$(mktemp -d "$scratch/case.XXXX")
(cd "$console_dir" && quick_in && batch)
# usage: told PROGRAM ARGS TAIL: the status of `PROGRAM ARGS >/dev/full` (or `| TAIL`) and its
# standard error
told() {
  local redirect=">/dev/full"
  [ -z "$3" ] || redirect="| $3"
  (cd "$console_dir" &&
    bash -c "trap '' PIPE; { \"\$0\" $2 2>../told.txt; echo \$? >../status.txt; } $redirect" "$1")
  cat "$scratch/status.txt" "$scratch/told.txt"
}
for args in in "--count-sets in" --help batch.in:"head -c 10 >/dev/null"; do
  tail=
  [[ $args != *:* ]] || tail=${args#*:} args=${args%%:*}
  native_told=$(told "$native" "$args" "$tail")
  [ "$(told "$scratch/vantrel-node" "$args" "$tail")" = "$native_told" ] ||
    fail "vantrel $args: $(told "$scratch/vantrel-node" "$args" "$tail") under node, $native_told"
  [ "${native_told%%$'\n'*}" = 1 ] || fail "vantrel $args: $native_told"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "node: golden runs, a 600-set deck and the command lines as the native build"
