/*
 * Turns the command line into session settings and file names. ReadOptions applies each leading
 * option to the session at once, so order matters, then collects the names. SetUpSourceName must
 * come next because it depends on package_compile, and OutputNameFor last because it may build on
 * s.source_name. CompilerInfoReport prints the settings as they stand when it is called.
 */
#include "driver/options.h"

#include <string>

#include "common/console.h"
#include "common/text.h"
#include "diag/messages.h"
#include "driver/label_reports.h"
#include "session/session.h"
#include "source/file_state.h"

namespace qndx {

namespace {

// A bad value is reported and leaves the size as it was.
void LabelStoreSizeOption(Session& s, std::string_view value) {
  const std::optional<int32_t> n = ReadNumber(value);
  if (!n || *n < 1 || *n > 64) {
    s.reporter.ReportMessage(diag::msg::kIllegalLmsValue);
    return;
  }
  // The top value is special: 63 gives 64512 bytes, but 64 gives 65280, not 65536, which keeps the
  // size within 16 bits.
  s.options.label_store_size = *n == 64 ? 65280u : static_cast<uint32_t>(*n) * 1024u;
}

// Handles one option (the text after "/").
void Option(Session& s, std::string_view text, CommandLine& command_line) {
  // Options compared through head accept longer forms, as "TRACE" is cut to "TRAC"; those compared
  // through text must match in full. Letter case counts, and "z" has its own test.
  const std::string_view head = text.substr(0, 4);
  if (text == "T2N") {
    s.options.nasm_directives = true;
  } else if (head == "NASM") {
    s.options.nasm_syntax = true;
    s.options.nasm_directives = true;
  } else if (head == "MASM") {
    s.options.masm_mode = true;
  } else if (text == "QXO") {
    s.options.package_compile = true;
  } else if (head == "TRAC") {
    s.options.trace_lines = true;
  } else if (head == "LABE") {
    s.options.list_labels_at_end = true;
  } else if (head == "LDMP") {
    if (text.size() > 4 && text[4] == '=') {
      LoadLabelDumpOption(s, text.substr(5));
    } else {
      s.options.save_label_dump = true;
    }
  } else if (head == "LMS=") {
    LabelStoreSizeOption(s, text.substr(4));
  } else if (head == "INFO") {
    CompilerInfoReport(s);
    command_line.info_requested = true;
  } else if (text == "PMW") {
    // This exact test must stay ahead of the "PM" prefix test, which would otherwise take "PMW" as
    // well.
    s.target.target_mode = output::TargetMode::kPmodeW;
    s.options.stack_size_text = "2048";
  } else if (text.substr(0, 2) == "PM") {
    s.target.target_mode = output::TargetMode::kPmode;
    s.target.dos_call_text = output::kDosCallPmode;
  } else if (text == "Z" || text == "z") {
    s.options.echo_source_line = true;
    s.reporter.SetEchoSourceLine(true);
  } else if (text == "1") {
    s.options.pass_count = 1;
  } else if (text == "2") {
    s.options.pass_count = 2;
  } else {
    s.reporter.ReportMessage(diag::msg::kIllegalOption, text);
  }
}

// An absolute host path ("/dir/file") is a file name, not an option: an
// option has no "/" after its first character, except in an "=" value.
bool IsOption(std::string_view arg) {
  if (arg.empty() || arg[0] != '/') return false;
  // Only the part between the leading "/" and the first "=" is searched. "/LDMP=/tmp/a.dat" yields
  // "LDMP" and is an option; "/opt/a.qx3" holds a second "/" and is a file name.
  const std::string_view head = arg.substr(
      1, arg.find('=') == std::string_view::npos ? std::string_view::npos : arg.find('=') - 1);
  return head.find('/') == std::string_view::npos;
}

}  // namespace

CommandLine ReadOptions(Session& s, const std::vector<std::string>& args) {
  CommandLine command_line;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    if (args[i].empty()) continue;
    // The first file name ends option reading for good, so a later "/2" is taken as a name.
    if (!IsOption(args[i])) break;
    Option(s, std::string_view(args[i]).substr(1), command_line);
    // Stops before any file name is stored, so the caller gets empty names along with
    // info_requested.
    if (command_line.info_requested) return command_line;
  }
  std::string* names[] = {&command_line.source_argument, &command_line.output_argument,
                          &command_line.error_file_argument};
  // Names are filled by position and empty arguments hold no place: "main", "", "e.txt" makes
  // "e.txt" the output name. Names not given stay empty, and arguments after the third are
  // ignored.
  for (std::string* name : names) {
    while (i < args.size() && args[i].empty()) ++i;
    if (i == args.size()) break;
    *name = args[i++];
  }
  return command_line;
}

void SetUpSourceName(Session& s, std::string_view source_argument) {
  const std::string_view argument = source_argument.empty() ? "TESZT.QX3" : source_argument;
  if (s.options.package_compile) {
    // With no separator, find_last_of gives npos and adding 1 wraps to 0, so the whole argument is
    // kept. "lib/graphics2.v1.inc" becomes "graphics2.v1.inc", is cut at its first dot, then to
    // eight characters: "GRAPHICS".
    std::string_view base = argument.substr(argument.find_last_of("\\/:") + 1);
    base = base.substr(0, base.find('.')).substr(0, 8);
    s.options.base_name.clear();
    for (char c : base) s.options.base_name += ToUpper(c);
  }
  char name[source::kFileNameCapacity];
  FileNameWithDefaultExtension(argument, s.options.package_compile ? ".INC" : ".QX3", name,
                               sizeof(name));
  s.source_name = name;
}

std::string OutputNameFor(const Session& s, std::string_view output_argument) {
  const std::string_view extension = s.options.package_compile ? ".QXO" : ".ASM";
  char name[source::kFileNameCapacity];
  if (!output_argument.empty()) {
    FileNameWithDefaultExtension(output_argument, extension, name, sizeof(name));
    return name;
  }
  std::string result = s.source_name;
  const size_t dot = result.rfind('.');
  const size_t separator = result.find_last_of("\\/");
  // A dot counts as the start of an extension only after the last separator; in "../main" the dots
  // belong to the directory and stay.
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    result.erase(dot);
  }
  return result + std::string(extension);
}

void CompilerInfoReport(Session& s) {
  SayLine(s.host, std::string(23, '-') + " Compiler info " + std::string(28, '-'));
  SayLine(s.host, "Memory:");
  SayLine(s.host, "  Code: 41775");
  SayLine(s.host, "  Data: 60271");
  SayLine(s.host, "Free mem at start: " + DecimalText(s.free_memory_at_start_kb) + " kB");
  SayLine(s.host, "Free memory now: " + DecimalText(s.host.FreeMemoryKb()) + " kB");
  SayLine(s.host, "");
  SayLine(s.host, "Memory limits:");
  SayLine(s.host, "READ_buffer=2048");
  SayLine(s.host, "WRITE_buffer=4096");
  SayLine(s.host, "FUNCTABL=8192");
  // Shows the size chosen so far: "/LMS=32 /INFO" prints 32768, while an /LMS placed after /INFO
  // is never read.
  SayLine(s.host, "LABELS=" + DecimalText(s.options.label_store_size));
  SayLine(s.host, "");
  SayLine(s.host, "Length limits:");
  SayLine(s.host, "SORMAXSIZE=512");
  SayLine(s.host, "LABEL_MAXSIZE=128");
  SayLine(s.host, "");
  SayLine(s.host, "Nest limits:");
  SayLine(s.host, "MAX_IF=64");
  SayLine(s.host, "MAX_UNTIL=32");
  SayLine(s.host, "MAX_WHILE=32");
  SayLine(s.host, "MAX_FOR=10");
  SayLine(s.host, "MAX_CASE=16");
}

}  // namespace qndx
