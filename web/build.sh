#!/usr/bin/env bash
# Builds the program for the web into OUTDIR with Debian's emscripten: the page (index.html,
# page.js, engine.js, style.css), which runs from a folder on disk or any static host, and the
# command-line form `node OUTDIR/vantrel.js [options] [input ...]` with its vantrel.wasm.
# The objects go to OUTDIR.objects (or $VANTREL_WEB_OBJECTS), beside the differential checks
# format_check.js and integrate_check.js when clang's fuzzer header is installed.
# usage: web/build.sh OUTDIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "$1")
objects=$(realpath -m "${VANTREL_WEB_OBJECTS:-$out.objects}")
# Debian's emscripten finds its acorn here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcmake >/dev/null ||
  { echo "$0: emscripten is not installed (apt-get install emscripten)" >&2; exit 1; }

fuzz_header=$(ls -d /usr/lib/llvm-*/lib/clang/*/include 2>/dev/null |
  while read -r dir; do [ -e "$dir/fuzzer/FuzzedDataProvider.h" ] && echo "$dir"; done | tail -1)
targets=(vantrel_node vantrel_engine)
[ -n "$fuzz_header" ] && targets+=(format_check integrate_check)

mkdir -p "$objects"
emcmake cmake -S "$root" -B "$objects" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF \
  -DVANTREL_BENCHMARKS=OFF -DEMSCRIPTEN_SYSTEM_PROCESSOR=wasm32 \
  "-DCMAKE_CXX_FLAGS=-fwasm-exceptions -msimd128" "-Dfuzz_header_dir=$fuzz_header" >"$objects/configure.log" ||
  { cat "$objects/configure.log"; exit 1; }
cmake --build "$objects" -j4 --target "${targets[@]}"

mkdir -p "$out"
cp "$objects/web/vantrel.js" "$objects/web/vantrel.wasm" "$out/"
cp "$root/web/page/index.html" "$root/web/page/style.css" "$out/"
# The engine's text and its WebAssembly as strings: a page opened from a folder may not fetch its
# own files, but a script tag may bring them; the workers start from a Blob of the text.
node "$root/web/bundle.mjs" engine "$objects/web/vantrel_engine.js" "$objects/web/vantrel_engine.wasm" \
  >"$out/engine.js"
# The page's modules as one classic script: module scripts do not load from file://.
node "$root/web/bundle.mjs" modules "$root/web/page/main.js" >"$out/page.js"
node --check "$out/page.js"  # a slip in one module would stop the whole page
echo "web build in $out"
