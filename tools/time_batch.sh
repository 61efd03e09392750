#!/usr/bin/env bash
# Times RUNS runs (default 20) of the example batch with the normal build and with a build that
# integrates with the plain loop only, and checks that both write identical files.
set -euo pipefail
runs=${1:-20}
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null && cmake --build build -j4 >/dev/null
cmake -S . -B build-ref -DVANTREL_REFERENCE_ONLY=ON -DVANTREL_TESTS=OFF >/dev/null
cmake --build build-ref -j4 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for variant in build build-ref; do
  mkdir -p "$work/$variant"
  cp examples/batch.in "$work/$variant/"
  start=$(date +%s.%N)
  for _ in $(seq "$runs"); do
    (cd "$work/$variant" && "$OLDPWD/$variant/vantrel" batch.in >/dev/null)
  done
  end=$(date +%s.%N)
  echo "$variant: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s for $runs runs"
done
for ext in out dat fs; do cmp "$work/build/batch.$ext" "$work/build-ref/batch.$ext"; done
echo "outputs identical"
