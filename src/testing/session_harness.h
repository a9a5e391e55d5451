// The shared set-up of the tests that run a session: an in-memory host, a
// session with its label store and the dispatcher's nested translation, an
// output file, a compiled source file and the current statement.
#pragma once

#include <string>
#include <string_view>

#include "common/memory_host.h"
#include "common/text.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "source/file_processor.h"
#include "statement/statement_text.h"
#include "translate/dispatcher.h"

namespace qndx::testing {

inline constexpr uint32_t kTestLabelStoreSize = 32768;

class SessionHarness {
 public:
  explicit SessionHarness(uint32_t label_store_size = kTestLabelStoreSize) {
    s.labels.InitLabelStore(label_store_size);
    s.statement.translate_nested = &translate::TranslateNested;
    s.statement.translate_plain = &translate::TranslatePlainLine;
  }
  SessionHarness(const SessionHarness&) = delete;
  SessionHarness& operator=(const SessionHarness&) = delete;

  // Makes the named file the main output.
  void OpenOutput(std::string_view name) {
    output_ = name;
    output::OpenIndirect(s, name);
  }
  // The output written so far, or missing when there is no output file.
  std::string Output(std::string_view missing = "<none>") {
    s.writer.Flush();
    return File(output_, missing);
  }
  std::string File(std::string_view name, std::string_view missing = "") const {
    return host.FileContent(name).value_or(std::string(missing));
  }
  // Tags the lines as the file processor would for line 1 of a file.
  void SetLineTag(std::string_view file_name, std::string_view tag) {
    CopyText(file_name, s.file.name.file_name, sizeof(s.file.name.file_name));
    s.file.name.line_tag_length =
        static_cast<uint16_t>(CopyText(tag, s.file.name.line_tag, sizeof(s.file.name.line_tag)));
    s.file.name.line_number = 1;
  }
  // Compiles text as the source file name into the output file out in a
  // single pass, and returns the output (missing when none was written).
  std::string CompileFile(std::string_view name, std::string_view text, std::string_view out,
                          std::string_view missing = "<none>") {
    host.AddFile(name, text);
    output::OpenIndirect(s, out);
    source::ProcessSourceFile(s, name, false);
    output::CloseIndirect(s);
    return File(out, missing);
  }
  // Makes text the current statement: normalised, with its upper-case twin,
  // as the dispatcher prepares it.
  void LoadStatement(std::string_view text) {
    statement::StatementBlock& b = s.statement.block;
    statement::LoadLine(b, text);
    statement::NormaliseIntoStatement(b, statement::RestOfLine(b));
    statement::RefreshUpper(b);
  }
  uint32_t errors() const { return s.reporter.error_count(); }
  uint32_t warnings() const { return s.reporter.warning_count(); }

  MemoryHost host;
  Session s{host};

 private:
  std::string output_;
};

}  // namespace qndx::testing
