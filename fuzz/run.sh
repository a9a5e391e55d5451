#!/usr/bin/env bash
# Builds the fuzz target and runs it for a bounded time (seconds, default 60).
# Crashes are left as crash-* files in fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQNDX_FUZZ=ON -DQNDX_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzz_compile
corpus=build-fuzz/corpus
mkdir -p "$corpus" fuzz/findings
# Seeds: every source the tests and examples hold, once per option set.
i=0
while IFS= read -r -d '' f; do
  for opt in 0 1 2 3 4 5 6 7 8 9 10 11; do
    { printf "\\$(printf '%03o' "$opt")"; cat "$f"; } >"$corpus/seed-$i-$opt"
  done
  i=$((i + 1))
done < <(find examples tests fuzz/seeds -type f \( -iname '*.qx3' -o -iname '*.inc' -o -iname '*.qdx' \) -print0)
ASAN_OPTIONS=detect_leaks=1 ./build-fuzz/fuzz_compile "$corpus" -dict=fuzz/keywords.dict \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -artifact_prefix=fuzz/findings/ -print_final_stats=1
