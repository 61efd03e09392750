#!/usr/bin/env bash
# Builds the three packages with CPack and runs what they install on the shipped example: the
# .deb installed into a scratch root with dpkg (and removed again, leaving nothing), the Linux
# .tar.gz unpacked, the Windows .zip unpacked and run under Wine.
# usage: .ci/packages.sh [LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]]   (built when they lack the program)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_build=$(realpath -m "${1:-build}") windows_build=$(realpath -m "${2:-build-win}")

. .ci/common.sh
need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v lintian >/dev/null || need+=(lintian)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/wine/wine64 ] || need+=(wine wine64)
install_packages "${need[@]}"

if [ ! -x "$linux_build/vantrel" ]; then
  cmake -S . -B "$linux_build" && cmake --build "$linux_build" -j4
fi
if [ ! -e "$windows_build/vantrel.exe" ]; then
  cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DVANTREL_TESTS=OFF -DVANTREL_BENCHMARKS=OFF
  cmake --build "$windows_build" -j4
fi
rm -rf "$linux_build/packages" "$windows_build/packages"
(cd "$linux_build" && cpack -B packages)
(cd "$windows_build" && cpack -B packages)
deb=$(echo "$linux_build"/packages/vantrel_*_amd64.deb)
tgz=$(echo "$linux_build"/packages/vantrel-*-Linux-x86_64.tar.gz)
zip=$(echo "$windows_build"/packages/vantrel-*-Windows-x86_64.zip)
version=$(dpkg-deb -f "$deb" Version)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
golden=$root/tests/golden/example

echo "== $deb"
# The dependencies resolve on this system, as for apt install ./vantrel_*.deb.
apt-get install -s "$deb" >/dev/null
# Debian's checks of a package: licence, changelog, man page, maintainer, layout.
lintian --fail-on error,warning "$deb"
# The man page tells the version it documents.
grep -q "^\.TH VANTREL 1 .* \"vantrel $version\"" docs/vantrel.1 ||
  { echo "docs/vantrel.1 does not name version $version"; exit 1; }
admin=$scratch/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$scratch/deb"
touch "$admin/status" "$admin/available"
dpkg_scratch() {
  # The scratch database lacks the system's libraries, hence --force-depends.
  dpkg --admindir="$admin" --instdir="$scratch/deb" --log=/dev/null --force-depends "$@" \
    >"$scratch/dpkg.txt" 2>&1 || { cat "$scratch/dpkg.txt"; return 1; }
}
dpkg_scratch -i "$deb"
[ "$("$scratch/deb/usr/bin/vantrel" --version)" = "vantrel $version (Linux x86_64)" ]
cmp "$scratch/deb/usr/share/doc/vantrel/examples/example.in" "$golden/example.in"
test -s "$scratch/deb/usr/share/doc/vantrel/README.md"
# The manual and the picture that the README links to, beside it as in the sources.
for doc in $(grep -o '](docs/[^)#]*' README.md | cut -c 3- | sort -u); do
  test -s "$scratch/deb/usr/share/doc/vantrel/$doc" || { echo "the .deb lacks $doc"; exit 1; }
done
cmp "$scratch/deb/usr/share/doc/vantrel/copyright" LICENSE
zcat "$scratch/deb/usr/share/man/man1/vantrel.1.gz" | cmp - docs/vantrel.1
tests/golden/run_golden.sh "$scratch/deb/usr/bin/vantrel" "$golden" example.in
# The Python package, where Debian's python3 imports it, finds the program installed beside it.
found=$(cd "$scratch" && env -u VANTREL PATH=/usr/bin:/bin \
  PYTHONPATH="$scratch/deb/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  'import vantrel; print(vantrel.find_binary())')
[ "$found" = "$scratch/deb/usr/bin/vantrel" ]
dpkg_scratch --purge vantrel
left=$(find "$scratch/deb" -mindepth 1)
[ -z "$left" ] || { echo "left after removal: $left"; exit 1; }

echo "== $tgz"
tar -xzf "$tgz" -C "$scratch"
unpacked=$scratch/vantrel-$version-Linux-x86_64
cmp "$unpacked/share/doc/vantrel/examples/example.in" "$golden/example.in"
cmp "$unpacked/LICENSE" LICENSE
test -s "$unpacked/share/man/man1/vantrel.1.gz"
# The program runs from glibc 2.34 on, with no C++ runtime of the system's.
newest=$(objdump -T "$unpacked/bin/vantrel" | grep -oE 'GLIBC_[0-9.]+' | sort -uV | tail -n 1)
[ "$(printf '%s\nGLIBC_2.34\n' "$newest" | sort -V | tail -n 1)" = GLIBC_2.34 ] ||
  { echo "the tarball's program needs $newest"; exit 1; }
! objdump -p "$unpacked/bin/vantrel" | grep -q 'NEEDED.*libstdc++' ||
  { echo "the tarball's program needs the system's libstdc++"; exit 1; }
tests/golden/run_golden.sh "$unpacked/bin/vantrel" "$golden" example.in

echo "== $zip"
(cd "$scratch" && cmake -E tar xf "$zip")
unpacked=$scratch/vantrel-$version-Windows-x86_64
[ "$(cd "$unpacked" && ls | LC_ALL=C sort | tr '\n' ' ')" = \
  "CHANGELOG.txt LICENSE.txt README.md README.txt docs examples vantrel.exe " ]
# The text files for Notepad end every line in CR LF.
for text in README.txt LICENSE.txt CHANGELOG.txt; do
  [ "$(grep -c $'\r$' "$unpacked/$text")" = "$(wc -l <"$unpacked/$text")" ] ||
    { echo "$text has lines without CR LF"; exit 1; }
done
start_wine "$windows_build/wineprefix"
trap 'stop_wine; rm -rf "$scratch"' EXIT
[ "$("$wine" "$unpacked/vantrel.exe" --version)" = "vantrel $version (Windows x86_64)"$'\r' ]
cmp "$unpacked/examples/example.in" "$golden/example.in"
golden_under_wine "$unpacked/vantrel.exe" "$golden" "$scratch/zip_run"

echo "packages: the installed programs reproduce the example"
