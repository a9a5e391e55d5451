// A session for the statement translator tests: output to OUT.ASM with a
// fixed line tag, and the current statement prepared as the dispatcher
// prepares it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "testing/session_harness.h"

namespace qndx::translate::testing {

inline constexpr std::string_view kTag = ";[T#1]";

// Output lines, each with the tag.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += kTag;
    out += "\r\n";
  }
  return out;
}

struct Harness : qndx::testing::SessionHarness {
  Harness() {
    OpenOutput("OUT.ASM");
    SetLineTag("T.QX3", kTag);
  }
  // Makes text the current statement: normalised, with its upper-case twin.
  Harness& Statement(std::string_view text) {
    LoadStatement(text);
    return *this;
  }
  std::string_view Current() const { return s.statement.block.Statement(); }
  // The type of a label record, or 0 when there is none.
  uint8_t LabelType(std::string_view name) const {
    const auto record = s.labels.FindLabel(name, 0);
    return record ? record->type : 0;
  }
};

}  // namespace qndx::translate::testing
