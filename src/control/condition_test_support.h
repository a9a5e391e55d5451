// Test helpers for conditions and control structures: sources compiled
// through the file processor, output read back as lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "control/skip.h"
#include "testing/session_harness.h"

namespace qndx::control {

// Output text with its CR LF line ends as "\n", without the last one.
inline std::string OutputLines(std::string text) {
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  if (!lines.empty() && lines.back() == '\n') lines.pop_back();
  return lines;
}

// A single-pass compile of one source file, with line tags off.
class SourceHarness : public testing::SessionHarness {
 public:
  SourceHarness() { s.settings.line_tagging = false; }
  // Compiles the source lines (separated by "\n") and returns the output
  // lines.
  std::string Compile(std::string_view source) {
    std::string text;
    for (const char c : source) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return OutputLines(CompileFile("P.QX3", text + "\r\n", "P.ASM", ""));
  }
};

// A source, the output lines it must give, and its diagnostics.
struct StructureCase {
  const char* source;  // lines separated by "\n"
  const char* out;
  uint32_t errors = 0;
  uint32_t warnings = 0;
  output::TargetMode mode = output::TargetMode::kRealMode;
};

// Compiles each case in a fresh session and checks its output and counts;
// no case may leave a branch being skipped.
inline void CheckAll(std::initializer_list<StructureCase> cases) {
  for (const StructureCase& c : cases) {
    SourceHarness h;
    h.s.target.target_mode = c.mode;
    EXPECT_EQ(h.Compile(c.source), c.out) << c.source;
    EXPECT_EQ(h.errors(), c.errors) << c.source;
    EXPECT_EQ(h.warnings(), c.warnings) << c.source;
    EXPECT_FALSE(SkipModeActive(h.s)) << c.source;
  }
}

}  // namespace qndx::control
