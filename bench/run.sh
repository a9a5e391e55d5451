#!/usr/bin/env bash
# Throughput and memory of the compiler, side by side with cat (the I/O floor)
# and nasm -E on an equivalent program, the figures of each kind of statement
# alone, and the time of deep nesting.  Usage: bench/run.sh [BLOCKS]
# Measures the optimised build (scripts/build-optimised.sh, in BUILD_DIR,
# default build-opt) and the plain Release build (build).
set -euo pipefail
cd "$(dirname "$0")/.."
blocks=${1:-40000}
build=${BUILD_DIR:-build-opt}
bash scripts/build-optimised.sh "$build" >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target qndx >/dev/null
qndx=$(realpath "$build/qndx")
plain=$(realpath build/qndx)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 bench/gen_source.py "$blocks" "$work/x1"
python3 bench/gen_source.py $((blocks * 10)) "$work/x10"
# One source per kind of statement, a fifth of the mixed source's lines.
lines=$(($(wc -l <"$work/x1/BENCH.QX3") / 5))
for kind in $(python3 bench/gen_source.py --kinds); do
  python3 bench/gen_source.py --kind "$kind" "$lines" "$work/kind_$kind"
done
# The sources that call into the package need it compiled first.
for dir in "$work"/x1 "$work"/x10 "$work"/kind_packages; do
  (cd "$dir" && "$plain" /QXO BENCHPKG.INC >/dev/null)
done

# FPU= expressions 10 and 100 parentheses deep (the statement's length
# allows about 120).
python3 bench/gen_source.py --fpu 10 2000 "$work/fpu1"
python3 bench/gen_source.py --fpu 100 2000 "$work/fpu10"
# IF, WHILE and CASE in turn, 4 and 40 deep (CASE nests 15 deep at most).
python3 bench/gen_source.py --nest 4 10000 "$work/nest1"
python3 bench/gen_source.py --nest 40 10000 "$work/nest10"

python3 bench/measure.py "$qndx" "$plain" "$work"
