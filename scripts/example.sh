#!/usr/bin/env bash
# Builds qndx and compiles the bundled example into out/HELLO.ASM.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target qndx
mkdir -p out
cd out
../build/qndx /NASM ../examples/hello.qx3 HELLO.ASM
echo "--- out/HELLO.ASM"
cat HELLO.ASM
