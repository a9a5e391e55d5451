#!/usr/bin/env bash
# Throughput and memory of the compiler, side by side with cat (the I/O floor)
# and nasm -E on an equivalent program.  Usage: bench/run.sh [BLOCKS]
# Measures the optimised build (scripts/build-optimised.sh, in BUILD_DIR,
# default build-opt) and, for one pass, the plain Release build (build).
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

# FPU= expressions 10 and 100 parentheses deep (the statement's length
# allows about 120).
python3 bench/gen_source.py --fpu 10 2000 "$work/fpu1"
python3 bench/gen_source.py --fpu 100 2000 "$work/fpu10"

python3 bench/measure.py "$qndx" "$work" "$plain"
