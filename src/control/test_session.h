// A session for tests whose main output is O.ASM in memory.
#pragma once

#include <string>
#include <string_view>

#include "common/memory_host.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "translate/dispatcher.h"

namespace qndx::control {

class TestSession {
 public:
  TestSession() {
    s.labels.InitLabelStore(32768);
    s.statement.translate_nested = &translate::TranslateNested;
    output::OpenIndirect(s, "O.ASM");
  }
  // Everything written to the main output so far.
  std::string Output() {
    s.writer.Flush();
    return host.FileContent("O.ASM").value_or("");
  }
  std::string File(std::string_view name) const { return host.FileContent(name).value_or(""); }
  uint32_t errors() const { return s.reporter.error_count(); }

  MemoryHost host;
  Session s{host};
};

}  // namespace qndx::control
