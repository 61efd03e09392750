#!/usr/bin/env bash
# The fuzz targets' invariants in the WebAssembly build, under node, on seeded random inputs:
# the number formatter against printf's exact expansion, the integrator's vector path (where
# the build has one) against the plain loop. usage: differential_checks.sh OBJECTS_WEB_DIR
set -euo pipefail
dir=$1
for check in format:4000 integrate:100000; do
  name=${check%%:*} count=${check#*:}
  [ -e "$dir/${name}_check.js" ] || { echo "$name check not built (clang's fuzzer header?)"; exit 1; }
  for seed in 1 2; do node "$dir/${name}_check.js" "$count" "$seed"; done
done
