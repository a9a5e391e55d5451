// Cost of TranslateLine for statements that no recogniser claims, and of
// nested translation. Output goes to no file, so the figures are the
// dispatcher's own plus the writer's buffering.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "common/memory_host.h"
#include "common/text.h"
#include "session/session.h"
#include "translate/dispatcher.h"

namespace {

using qndx::MemoryHost;
using qndx::Session;

struct Bench {
  Bench() {
    s.labels.InitLabelStore(32768);
    qndx::CopyText(";[BENCH.QX3#123]", s.file.name.line_tag, sizeof(s.file.name.line_tag));
  }
  MemoryHost host;
  Session s{host};
};

void RunLine(benchmark::State& state, std::string_view line) {
  Bench b;
  for (auto _ : state) {
    qndx::translate::TranslateLine(b.s, line);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}

void BM_UnclaimedShort(benchmark::State& state) { RunLine(state, "Mov AX,[BX+SI+4]"); }
void BM_UnclaimedWithQuotes(benchmark::State& state) {
  RunLine(state, "Db 'Hello, world // not a split',13,10,'$'");
}
void BM_ThreeStatements(benchmark::State& state) {
  RunLine(state, "Inc AX // Dec BX // Mov CX,DX");
}
void BM_EmptyLine(benchmark::State& state) { RunLine(state, ""); }

// A statement of the given length: the cost should grow with the length
// only, linearly.
void BM_UnclaimedLength(benchmark::State& state) {
  std::string line = "Mov AX,";
  while (line.size() < static_cast<size_t>(state.range(0))) line += "[BX+SI+4] ";
  line.resize(static_cast<size_t>(state.range(0)));
  RunLine(state, line);
}

void BM_Nested(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    qndx::translate::TranslateNested(b.s, "Mov AX,[BX+SI+4]");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_EmptyLine);
BENCHMARK(BM_UnclaimedShort);
BENCHMARK(BM_UnclaimedWithQuotes);
BENCHMARK(BM_ThreeStatements);
BENCHMARK(BM_UnclaimedLength)->Arg(16)->Arg(64)->Arg(256)->Arg(510);
BENCHMARK(BM_Nested);

}  // namespace

BENCHMARK_MAIN();
