#include <optional>
#include <string>

#include "common/console.h"
#include "common/text.h"
#include "diag/messages.h"
#include "framing/header_text.h"
#include "framing/headers.h"
#include "session/session.h"

namespace qndx::framing {

namespace {

// The options reach the commands of the MAKEFILE, and a source may set them
// (.ASMOPTIONS=, .LINKOPTIONS=): they must not end the command, start another
// one or expand into text of the shell's or make's choosing.
bool SafeInCommand(std::string_view options) {
  return options.find_first_of(";&|<>$`\r\n") == std::string_view::npos;
}

}  // namespace

void GenerateMakefile(Session& s) {
  HeaderState& h = s.headers;
  const std::string& name = s.config.makefile;
  if (!h.open || !h.at_makefile || name.empty()) return;
  SayLine(s.host, "Generating MAKEFILE to: ", name);
  if (!SafeInCommand(s.config.asmoptions) || !SafeInCommand(s.config.linkoptions)) {
    s.reporter.ReportMessage(diag::msg::kMakefileShellCharacter);
    return;
  }
  // Never one of the files the run reads or writes.
  const bool own_file = SameFileName(name, s.source_name) || SameFileName(name, s.output_name);
  const FileHandle file = own_file ? kNoFile : s.host.Create(name);
  if (file == kNoFile) {
    s.reporter.ReportMessage(diag::msg::kCannotCreateMakefile);
    return;
  }
  const MakefileValues values{WithoutExtension(s.source_name), s.output_name, s.config.tempdir,
                              s.config.asmoptions, s.config.linkoptions};
  std::string text;
  std::string line;
  while (ReadHeaderLine(s, line)) {
    if (const std::optional<std::string> marker = MarkerOf(line)) {
      if (*marker == "END") break;
      continue;
    }
    text += FillMakefileLine(line, values);
    text += "\r\n";
  }
  const bool written =
      s.host.Write(file, text.data(), text.size()) == static_cast<long>(text.size());
  s.host.Close(file);
  if (!written) s.reporter.StopRun(diag::msg::kCannotWriteFile, name);
}

}  // namespace qndx::framing
