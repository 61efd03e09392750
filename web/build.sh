#!/usr/bin/env bash
# Builds the program for the web into OUTDIR with Debian's emscripten: the page (index.html,
# page.js, engine.js, style.css and uPlot's licence), which runs from a folder on disk or any
# static host, bundled by Debian's esbuild with uPlot from the npm registry and the engine's own
# description of its inputs; and the command-line form `node OUTDIR/vantrel.js [options]
# [input ...]` with its vantrel.wasm.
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
for tool in emcmake:emscripten esbuild:esbuild npm:npm; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "$0: ${tool%%:*} is not installed (apt-get install ${tool#*:})" >&2; exit 1; }
done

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
cp "$root/web/page/index.html" "$out/"
# The engine's text and its WebAssembly as strings: a page opened from a folder may not fetch its
# own files, but a script tag may bring them; the workers start from a Blob of the text.
node "$root/web/engine_script.mjs" "$objects/web/vantrel_engine.js" "$objects/web/vantrel_engine.wasm" \
  >"$out/engine.js"
# The page's library (uPlot, pinned by web/package-lock.json) from the npm registry, once per lock.
packages=$objects/page-packages
if ! cmp -s "$root/web/package-lock.json" "$packages/package-lock.json" ||
    [ ! -e "$packages/node_modules/uplot/package.json" ]; then
  rm -rf "$packages" && mkdir -p "$packages"
  cp "$root/web/package.json" "$root/web/package-lock.json" "$packages/"
  (cd "$packages" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null)
fi
# The engine's description of its settings, ratios and results (--describe): the page's bounds,
# defaults, labels and meanings, bundled as the module vantrel-description.
node "$objects/web/vantrel.js" --describe >"$objects/description.json"
# The page's modules and its library as one classic script, its style sheets as one: module
# scripts do not load from file://. The library's licence goes beside them.
bundle() { NODE_PATH=$packages/node_modules esbuild --bundle --log-level=warning "$@"; }
bundle "$root/web/page/main.js" --format=iife --target=es2022 --outfile="$out/page.js" \
  "--alias:vantrel-description=$objects/description.json"
bundle "$root/web/page/style.css" --outfile="$out/style.css"
cp "$packages/node_modules/uplot/LICENSE" "$out/uPlot-LICENSE.txt"
node --check "$out/page.js"
echo "web build in $out"
