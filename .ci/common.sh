# Sourced by the Windows and package checks: installing what a new machine lacks, running
# vantrel.exe under Wine and comparing its output with the golden files.

# A check that stops the script says where.
trap 'echo "$0: failed at line $LINENO: $BASH_COMMAND" >&2' ERR

# Installs the Debian packages named, if any, without their recommendations.
install_packages() {
  [ $# -gt 0 ] || return 0
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "$@"
}

# A scratch prefix in DIR, no display, no Mono or Gecko, and one server for all runs until
# stop_wine. Sets $wine.
start_wine() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINESERVER=/usr/lib/wine/wineserver64
  unset DISPLAY WAYLAND_DISPLAY
  wine=/usr/lib/wine/wine64
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" -p || true  # status 2: a server for this prefix runs already
  "$wine" wineboot --init >/dev/null 2>&1
}
stop_wine() { "$WINESERVER" -k 2>/dev/null || true; }

# The console's text mode turns every line feed into CR LF.
crlf() { sed -z 's/\n/\r\n/g' "$1"; }

# Runs EXE under Wine on the golden case CASE_DIR in the fresh directory WORK and compares every
# file with the golden one, the console text in CR LF; status 1 with a message on a difference.
golden_under_wine() {
  local exe=$1 case_dir=${2%/} work=$3 name status=0
  name=$(basename "$case_dir")
  mkdir -p "$work"
  cp "$case_dir/$name.in" "$work/"
  (cd "$work" && "$wine" "$exe" "$name.in" >stdout.txt 2>stderr.txt) || status=$?
  [ "$status" = 0 ] || { echo "golden $name: status $status"; return 1; }
  for expected in "$case_dir"/*; do
    file=$(basename "$expected")
    case $file in
      stdout.txt | stderr.txt) crlf "$expected" | cmp -s - "$work/$file" ;;
      *) cmp -s "$expected" "$work/$file" ;;
    esac || { echo "golden $name: $file differs"; return 1; }
  done
  [ "$(ls "$work")" = "$(ls "$case_dir")" ] || { echo "golden $name: other files"; return 1; }
}
