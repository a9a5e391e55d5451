#!/usr/bin/env bash
# Builds the fastest qndx: Release with link-time optimisation, then again
# with GCC's profile-guided optimisation, trained by compiling the test and
# example sources and a generated program of every statement kind.
# Usage: scripts/build-optimised.sh [BUILD_DIR] (default build-opt); the
# compiler is BUILD_DIR/qndx.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-opt}
rm -rf "$dir/profile"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQNDX_TESTS=OFF \
  -DQNDX_PROFILE=generate >/dev/null
cmake --build "$dir" --target qndx >/dev/null

# Training: every source of the tests and examples, with the main option sets.
qndx=$(realpath "$dir/qndx")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
while IFS= read -r -d '' source; do
  for options in "" "/NASM" "/MASM" "/PM" "/PMW" "/2"; do
    rm -rf "$work/run" && mkdir "$work/run"
    find "$(dirname "$source")" -maxdepth 1 -type f -exec cp {} "$work/run/" \;
    # shellcheck disable=SC2086  # the options are words
    (cd "$work/run" && "$qndx" $options "$(basename "$source")" </dev/null >/dev/null 2>&1) || true
  done
done < <(find tests examples -iname '*.qx3' -print0)
# And a generated program of every statement kind in a realistic mix, the
# shape of a large real source rather than of one test's edge cases.
python3 bench/gen_source.py 1000 "$work/mixed" >/dev/null
(cd "$work/mixed" && "$qndx" /QXO BENCHPKG.INC </dev/null >/dev/null 2>&1) || true
for options in "/1" "/2" "/NASM"; do
  (cd "$work/mixed" && "$qndx" $options BENCH.QX3 </dev/null >/dev/null 2>&1) || true
done

cmake -S . -B "$dir" -DQNDX_PROFILE=use >/dev/null
cmake --build "$dir" --target qndx >/dev/null
echo "built $dir/qndx"
