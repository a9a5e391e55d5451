#include "diag/reporter.h"

#include <string>

#include "common/run_stop.h"
#include "common/text.h"

namespace qndx::diag {

namespace {

constexpr std::string_view PrefixFor(Severity severity) {
  switch (severity) {
    case Severity::kWarning:
      return "Warning: ";
    case Severity::kError:
      return "Error: ";
    case Severity::kInternal:
      return "Internal error: ";
    case Severity::kFatal:
      return "FATAL Error: ";
  }
  return "";
}

}  // namespace

void Reporter::PrintLocated(std::string_view prefix, std::string_view text) {
  char number[12];
  const std::string_view line_number =
      FormatDecimal(location_.line_number ? *location_.line_number : 0, number);
  const std::string_view file_name = location_.file_name ? location_.file_name : "";
  const std::string_view line_text = location_.line_text ? location_.line_text : "";

  if (echo_source_line_) {
    host_.ConsoleWrite(line_text);
    host_.ConsoleWrite("\r\n");
  }
  host_.ConsoleWrite(prefix);
  host_.ConsoleWrite(text);
  host_.ConsoleWrite("  ;[");
  host_.ConsoleWrite(file_name);
  host_.ConsoleWrite("#");
  host_.ConsoleWrite(line_number);
  host_.ConsoleWrite("]\r\n");

  if (error_file_ == kNoFile) return;
  std::string line;
  line.reserve(line_text.size() + prefix.size() + text.size() + file_name.size() + 24);
  if (echo_source_line_) line += line_text;
  line += prefix;
  line += text;
  line += ";[";
  line += file_name;
  line += '#';
  line += line_number;
  line += "]\r\n";
  host_.Write(error_file_, line.data(), line.size());
}

void Reporter::ReportMessage(const Message& message) {
  PrintLocated(PrefixFor(message.severity), message.text);
  if (message.severity == Severity::kWarning) {
    ++warning_count_;
  } else {
    ++error_count_;
  }
  if (message.severity == Severity::kFatal) Abort();
  if (message.severity == Severity::kInternal) {
    host_.ConsoleWrite(
        "Please report this internal error to the qndx developers, with the source "
        "that caused it.\r\n"
        "(There are some checkpoint in the compiler in order to detect its own bugs)\r\n"
        "Press ESC to abort, or any other key to continue!\r\n");
    if (host_.WaitKey() == kKeyEscape) Abort();
  }
}

void Reporter::ReportText(std::string_view text) {
  const std::string_view head = text.substr(0, 4);
  if (head == "ERRO" || head == "Erro") {
    ++error_count_;
  } else if (head == "WARN" || head == "Warn") {
    ++warning_count_;
  }
  PrintLocated("", text);
}

void Reporter::ReportCheckpoint(int number) {
  char text[] = "ASCIIZ checkpoint #0 failed!!!";
  text[19] = static_cast<char>('0' + number % 10);
  ReportMessage({Severity::kInternal, text});
}

void Reporter::Abort() {
  host_.ConsoleWrite("**** Program aborted ****\r\n");
  throw RunStop{2};
}

}  // namespace qndx::diag
