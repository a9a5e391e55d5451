// A session for the statement translator tests: output to OUT.ASM with a
// fixed line tag, and the current statement prepared as the dispatcher
// prepares it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/memory_host.h"
#include "common/text.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "statement/statement_text.h"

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

struct Harness {
  Harness() {
    s.labels.InitLabelStore(32768);
    output::OpenIndirect(s, "OUT.ASM");
    CopyText("T.QX3", s.file.name.file_name, sizeof(s.file.name.file_name));
    CopyText(kTag, s.file.name.line_tag, sizeof(s.file.name.line_tag));
    s.file.name.line_number = 1;
  }
  // Makes text the current statement: normalised, with its upper-case twin.
  Harness& Statement(std::string_view text) {
    statement::StatementBlock& b = s.statement.block;
    statement::LoadLine(b, text);
    statement::NormaliseIntoStatement(b, statement::RestOfLine(b));
    statement::RefreshUpper(b);
    return *this;
  }
  std::string_view Current() const { return s.statement.block.Statement(); }
  std::string Output() {
    s.writer.Flush();
    return host.FileContent("OUT.ASM").value_or("<none>");
  }
  // The type of a label record, or 0 when there is none.
  uint8_t LabelType(std::string_view name) const {
    const auto record = s.labels.FindLabel(name, 0);
    return record ? record->type : 0;
  }
  uint32_t errors() const { return s.reporter.error_count(); }
  uint32_t warnings() const { return s.reporter.warning_count(); }

  MemoryHost host;
  Session s{host};
};

}  // namespace qndx::translate::testing
