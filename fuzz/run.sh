#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60) on a scratch copy of
# its seed corpus under fuzz/corpus/NAME; any finding fails the run.
set -euo pipefail
# One name per target: fuzz/NAME_fuzz.cpp, its seeds in fuzz/corpus/NAME and, if there is one,
# its dictionary fuzz/NAME.dict.
targets=(reader program real format integrate jobs)
seconds=${1:-60}
cd "$(dirname "$0")/.."
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF \
  -DVANTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build build-fuzz -j4 --target "${targets[@]/%/_fuzz}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  dict=()
  [ -e "fuzz/$target.dict" ] && dict=(-dict="$PWD/fuzz/$target.dict")
  status=0
  (cd "$work" && "$OLDPWD/build-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -print_final_stats=1 "${dict[@]}" "$work/$target" \
    "$OLDPWD/fuzz/corpus/$target" >"$work/$target.log" 2>&1) || status=$?
  grep -E 'number_of_executed_units|^==[0-9]+==ERROR|^SUMMARY|invariant broken' \
    "$work/$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/$target.log"
    echo "fuzz target $target found a fault (status $status)"
    exit 1
  fi
  echo "fuzz target $target: no finding"
done
