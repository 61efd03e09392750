#!/usr/bin/env bash
# The Windows build, tested under Wine: cross-builds vantrel.exe and the unit tests with
# MinGW-w64, runs the unit tests, the golden runs, the shipped batch and a table of command
# lines (bad input included) under wine64, and compares every output byte, the exit status and
# the console text (in the console's CR LF text mode) with the Linux build.
# usage: .ci/windows.sh [LINUX_BUILD_DIR]   (default build; built when it lacks the program)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_build=$(realpath -m "${1:-build}")

. .ci/common.sh
need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/wine/wine64 ] || need+=(wine wine64)
[ -e /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v cmake >/dev/null || need+=(cmake)
install_packages "${need[@]}"

if [ ! -x "$linux_build/vantrel" ]; then
  cmake -S . -B "$linux_build" && cmake --build "$linux_build" -j4
fi
linux=$linux_build/vantrel

rm -rf build-win
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DVANTREL_GTEST_SOURCE=/usr/src/googletest -DVANTREL_BENCHMARKS=OFF
cmake --build build-win -j4
windows=$root/build-win/vantrel.exe

# Nothing but system DLLs: the .exe runs on its own.
dlls=$(x86_64-w64-mingw32-objdump -p "$windows" | sed -n 's/^\s*DLL Name: //p' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || { echo "vantrel.exe needs DLLs: $dlls"; exit 1; }
# The manifest: UTF-8 as the ANSI code page, paths beyond 260 characters, the project's version
# in four numbers.
version=$(sed -n 's/^project(vantrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
four=$(cut -d. -f1-4 <<<"$version.0.0.0")
for setting in '<activeCodePage[^>]*>UTF-8<' '<longPathAware[^>]*>true<' \
    "<assemblyIdentity [^>]*version=\"${four//./\\.}\""; do
  grep -aq "$setting" "$windows" || { echo "vantrel.exe lacks $setting in its manifest"; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; stop_wine' EXIT
start_wine "$root/build-win/wineprefix"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

echo "== unit tests under Wine"
"$wine" build-win/tests/vantrel_tests.exe --gtest_brief=1 | tee build-win/unit_tests.txt ||
  fail "unit tests"
# The dispatch must pick the vector integrator on a CPU that has AVX2.
if grep -qw avx2 /proc/cpuinfo && grep -q 'SKIPPED.*IntegrateVector' build-win/unit_tests.txt; then
  fail "the AVX2 integrator was not selected under Windows"
fi

# Runs `vantrel ARGS` in a fresh directory prepared by SETUP, on Linux and under Wine, and
# compares status, console text and every file left in the directory.
# usage: same_as_linux SETUP ARGS...
same_as_linux() {
  local setup=$1 case_dir
  shift
  case_dir=$(mktemp -d "$scratch/case.XXXX")
  mkdir "$case_dir/linux" "$case_dir/windows"
  (cd "$case_dir/linux" && $setup)
  (cd "$case_dir/windows" && $setup)
  local linux_status=0 windows_status=0
  (cd "$case_dir/linux" && "$linux" "$@" >../linux.stdout 2>../linux.stderr) || linux_status=$?
  (cd "$case_dir/windows" && "$wine" "$windows" "$@" >../windows.stdout 2>../windows.stderr) ||
    windows_status=$?
  local what="$setup: vantrel $*"
  [ "$linux_status" = "$windows_status" ] ||
    fail "$what: status $windows_status under Windows, $linux_status on Linux"
  for stream in stdout stderr; do
    if ! crlf "$case_dir/linux.$stream" | cmp -s - "$case_dir/windows.$stream"; then
      fail "$what: $stream differs"
      crlf "$case_dir/linux.$stream" | diff - "$case_dir/windows.$stream" | head -5 || true
    fi
  done
  if ! diff -r "$case_dir/linux" "$case_dir/windows" >/dev/null; then
    fail "$what: files differ"
    diff -r "$case_dir/linux" "$case_dir/windows" | head -5 || true
  fi
}

# Runs `vantrel ARGS` under Wine only; checks status and console text (a printf format).
# usage: windows_only SETUP STATUS STDOUT ARGS...
windows_only() {
  local setup=$1 status=$2 expected=$3 case_dir actual=0
  shift 3
  case_dir=$(mktemp -d "$scratch/case.XXXX")
  (cd "$case_dir" && $setup && "$wine" "$windows" "$@" >../out.$$ 2>/dev/null) || actual=$?
  local what="$setup: vantrel $*"
  [ "$actual" = "$status" ] || fail "$what: status $actual, expected $status"
  printf "$expected" | sed -z 's/\n/\r\n/g' | cmp -s - "$scratch/out.$$" ||
    fail "$what: console text $(od -c "$scratch/out.$$" | head -3)"
  LAST_CASE=$case_dir
}

echo "== golden runs under Wine"
for case_dir in tests/golden/*/; do
  golden_under_wine "$windows" "$case_dir" "$scratch/golden_$(basename "$case_dir")" ||
    fail "golden run $(basename "$case_dir")"
done

echo "== the shipped batch and the command line, against Linux"
. "$root/tests/run/deck_setups.sh"
named_like_input() { printf "$quick" >x.out; printf "$quick" >x.in; mkdir sub; }
trace_like_input() { printf "[T 1\n$quick" >x.trc; }
folder() { mkdir folder.in; }
two_inputs() { printf "$quick" >a.in; printf "$quick" >b.in; }
nothing() { :; }

same_as_linux batch batch.in
same_as_linux batch --jobs 4 batch.in
same_as_linux batch --sets 5:9 batch.in part.out part.dat part.fs
same_as_linux batch --count-sets batch.in
same_as_linux crlf_input crlf.in
same_as_linux odd_input odd.in
same_as_linux extreme -j 3 extreme.in
same_as_linux default_in
same_as_linux nothing missing.in
same_as_linux folder folder.in
same_as_linux quick_in in no/r.out
same_as_linux quick_in in r.out no/d.dat
same_as_linux quick_in in r.out d.dat no/s.fs
same_as_linux named_like_input x.out
same_as_linux named_like_input x.in ./x.in
same_as_linux named_like_input x.in r.out sub/../r.out
same_as_linux named_like_input x.in r d r
same_as_linux trace_like_input x.trc
same_as_linux nothing --jobs 0 in
same_as_linux nothing --sets 9:2 in
same_as_linux nothing --help
same_as_linux nothing -h

# --find: the same find table and console as on Linux at several --jobs (its record names the
# platform in its version, so it is left out); a malformed option refused alike.
find_deck() { printf '[T 1\n3 1 0.5 1 0.5\n10 1 0.5 1 0.5\n' >find.in; }
for jobs in 1 3; do
  find_dir=$(mktemp -d "$scratch/case.XXXX")
  mkdir "$find_dir/linux" "$find_dir/windows"
  (cd "$find_dir/linux" && find_deck &&
    "$linux" --jobs $jobs --find h1_h=0:1.75 --target hf_h=0.95 find.in >../linux.stdout) ||
    fail "--find on Linux"
  (cd "$find_dir/windows" && find_deck &&
    "$wine" "$windows" --jobs $jobs --find h1_h=0:1.75 --target hf_h=0.95 find.in \
      >../windows.stdout) || fail "--find under Windows"
  crlf "$find_dir/linux.stdout" | cmp -s - "$find_dir/windows.stdout" ||
    fail "--find --jobs $jobs: the console differs under Windows"
  cmp -s "$find_dir/linux/find.find.csv" "$find_dir/windows/find.find.csv" ||
    fail "--find --jobs $jobs: the find table differs under Windows"
done
same_as_linux find_deck --find L_h=300:3 --target qc_kh=0.3 find.in
bom_inputs() {
  printf '\357\273\277[S 0.0001\n'"$quick" >bom.in
  printf "$quick" | iconv -f UTF-8 -t UTF-16 >utf16.in  # with its byte-order mark
}
same_as_linux bom_inputs bom.in
same_as_linux bom_inputs utf16.in
# The reader's verdict as JSON: the shortest reals from MinGW's printf and strtod.
same_as_linux batch --check batch.in
same_as_linux odd_input --check odd.in
same_as_linux extreme --check extreme.in
same_as_linux bom_inputs --check bom.in
same_as_linux bom_inputs --check utf16.in
same_as_linux quick_in in --jobs 4
same_as_linux quick_in -- in --jobs

echo "== a console that cannot be written"
full_case=$(mktemp -d "$scratch/case.XXXX")
(cd "$full_case" && quick_in)
for args in in --help "--count-sets in"; do
  status=0
  # shellcheck disable=SC2086
  (cd "$full_case" && "$wine" "$windows" $args >/dev/full 2>../full.txt) || status=$?
  [ "$status" = 1 ] && [ "$(tr -d '\r' <"$scratch/full.txt")" = \
    "vantrel: standard output: No space left on device" ] ||
    fail "vantrel $args >/dev/full: status $status, $(cat "$scratch/full.txt")"
done

echo "== names outside the ANSI code page"
# case_α.in must not open its lookalike case_a.in, and every script reaches the file system.
unicode_names() {
  printf "$quick" >'case_α.in'
  printf '[P 30\n[N 3\n10 1 0.5 1 0.5\n' >case_a.in
  printf "$quick" >'ροή.in'
  printf "[T 1\n$quick" >'试验.in'
}
same_as_linux unicode_names 'case_α.in'
same_as_linux unicode_names 'ροή.in' 'ροή report.out'
same_as_linux unicode_names -j 2 '试验.in'
same_as_linux unicode_names 'missing_ρ.in'  # the message names it as given
[ "$("$wine" "$windows" '/?' | tr -d '\r')" = "$("$linux" --help)" ] ||
  fail "/? is not the help"

echo "== Windows names"
upper_out() { printf "$quick" >RUN.OUT; }
run_in() { printf "$quick" >run.in; mkdir sub; printf "$quick" >sub/run.in; }
# usage: refused SETUP NAME ENDING ARGS...: the open-failure message, and no file touched.
refused() {
  windows_only "$1" 1 "Unable to Open File $2 for $3.\n" "${@:4}"
  mkdir "$LAST_CASE.fresh" && (cd "$LAST_CASE.fresh" && $1)
  diff -r "$LAST_CASE.fresh" "$LAST_CASE" >/dev/null || fail "$1: vantrel ${*:4}: files changed"
}
saved='For Input Set No. 1 ... saved\n\nNo More Input Sets.\n\a\a'
refused upper_out RUN.out Output RUN.OUT
refused run_in RUN.IN Output run.in RUN.IN
refused run_in R.OUT 'Data Output' run.in r.out R.OUT
refused run_in '.\\RUN.IN' 'Free Surface Data Output' run.in r d '.\RUN.IN'
refused run_in sub/run.in Output 'sub\run.in' sub/run.in
refused run_in 'r?.out' Output run.in 'r?.out'  # not a valid Windows name
refused unicode_names 'CASE_Α.IN' Output 'case_α.in' 'CASE_Α.IN'  # Greek letters have a case
# No wildcard expansion: b.in must not become the report. (Windows gives its own reason on
# standard error: "*" cannot be in a name.)
windows_only two_inputs 1 'Unable to Open File *.in for Input.\n' '*.in'
[ "$(ls "$LAST_CASE")" = "$(printf 'a.in\nb.in')" ] || fail "*.in: files changed"
cmp -s "$LAST_CASE/b.in" <(printf "$quick") || fail "*.in: b.in changed"
windows_only run_in 0 "$saved" run.in NUL NUL NUL
[ "$(ls "$LAST_CASE")" = "$(printf 'run.in\nsub')" ] || fail "NUL outputs created files"
windows_only run_in 0 "$saved" 'sub\run.in'
mkdir "$scratch/reference" && (cd "$scratch/reference" && run_in && "$linux" sub/run.in >/dev/null)
diff -r "$scratch/reference/sub" "$LAST_CASE/sub" >/dev/null || fail "sub\\run.in: outputs differ"
# The device namespace reaches files too: "\\.\Z:\...\run.in" is the input itself.
device_case=$(mktemp -d "$scratch/case.XXXX")
(cd "$device_case" && run_in)
device_name='\\.\Z:'$(printf '%s' "$device_case" | tr / '\\')'\run.in'
status=0
(cd "$device_case" && "$wine" "$windows" run.in "$device_name" >../device.txt) || status=$?
[ "$status" = 1 ] || fail "$device_name as the report: status $status"
printf "$quick" | cmp -s - "$device_case/run.in" || fail "$device_name truncated the input"
grep -qF "Unable to Open File $device_name for Output." "$scratch/device.txt" ||
  fail "$device_name: $(cat "$scratch/device.txt")"

echo "== a console window of its own"
# A terminal gives the program a console that no other Windows process shares, as a double
# click does: it asks for a key and waits for it; a redirected run (every run above) does not.
# The terminal's cursor moves stand for the blanks, so they are compared without them.
console=$(cd "$device_case" && {
  (sleep 3; printf x) | timeout 60 script -qec "$wine $(printf '%q' "$windows") missing.in" /dev/null
  echo "status $?"
} | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r\n ')
[ "$console" = "UnabletoOpenFilemissing.inforInput.vantrel:missing.in:Nosuchfileordirectory\
Pressakeytoclosethiswindow.status1" ] ||
  fail "the console window: $console"

windows_only nothing 0 "vantrel $version (Windows x86_64)\n" --version

if [ "$failures" -ne 0 ]; then
  echo "$failures Windows check(s) failed"
  exit 1
fi
echo "Windows build: unit tests, golden runs, batch and command lines as on Linux"
