/*
 * Turns message records and user texts into console lines, error file lines and counts.
 * ReportMessage chooses the form by channel, then counts the severity, and only after that may end
 * the run by throwing RunStop. Located texts take their file, line number and source text from
 * location_, which ReportMessageAt exchanges for the length of one report. Only located texts
 * reach the error file.
 */
#include "diag/reporter.h"

#include <string>

#include "common/run_stop.h"
#include "common/text.h"
#include "diag/messages.h"

namespace qndx::diag {

namespace {

constexpr std::string_view PrefixFor(Severity severity) {
  switch (severity) {
    case Severity::kNotice:
      return "";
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

// Only these spellings count: "ERROR: x" and "Error x" are errors, "error x" is a notice. Text
// shorter than four characters is a notice too.
Severity SeverityOfFreeText(std::string_view text) {
  const std::string_view head = text.substr(0, 4);
  if (head == "ERRO" || head == "Erro") return Severity::kError;
  if (head == "WARN" || head == "Warn") return Severity::kWarning;
  return Severity::kNotice;
}

// Resetting the handle makes a second call do nothing.
void Reporter::CloseErrorFile() {
  if (error_file_ != kNoFile) host_.Close(error_file_);
  error_file_ = kNoFile;
}

void Reporter::PrintLocated(std::string_view prefix, std::string_view text) {
  char number[12];
  const std::string_view line_number =
      FormatDecimal(location_.line_number ? *location_.line_number : 0, number);
  const std::string_view file_name = location_.file_name ? location_.file_name : "";
  const std::string_view line_text = location_.line_text ? location_.line_text : "";

  std::string line;
  // The fixed characters take 10 of the 24, which leaves 14 for the digits.
  line.reserve(line_text.size() + prefix.size() + text.size() + file_name.size() + 24);
  if (echo_source_line_) {
    line += line_text;
    line += "\r\n";
  }
  line += prefix;
  line += text;
  line += "  ;[";
  line += file_name;
  line += '#';
  line += line_number;
  line += "]\r\n";
  host_.ConsoleWrite(line);

  if (error_file_ == kNoFile) return;
  line.clear();
  // Unlike the console line, the source text and the message share one line in the file.
  if (echo_source_line_) line += line_text;
  line += prefix;
  line += text;
  line += ";[";
  line += file_name;
  line += '#';
  line += line_number;
  line += "]\r\n";
  // The file is closed before the throw, so reports made while the run is ending no longer write
  // to it.
  if (host_.Write(error_file_, line.data(), line.size()) != static_cast<long>(line.size())) {
    CloseErrorFile();
    StopRun(msg::kCannotWriteFile, error_file_name_);
  }
}

namespace {

std::string WithDetail(std::string_view text, std::string_view detail,
                       std::string_view detail2 = {}) {
  std::string line(text);
  // A text without the placeholder stays as it is and the detail is dropped.
  if (const size_t at = line.find("%1"); at != std::string::npos) line.replace(at, 2, detail);
  if (const size_t at = line.find("%2"); at != std::string::npos) line.replace(at, 2, detail2);
  return line;
}

}  // namespace

void Reporter::SayOnConsole(const Message& message, std::string_view detail,
                            std::string_view detail2) {
  std::string line = WithDetail(message.text, detail, detail2);
  if (message.channel == Channel::kConsole) line += "\r\n";
  host_.ConsoleWrite(line);
}

void Reporter::Count(Severity severity) {
  switch (severity) {
    case Severity::kNotice:
      break;
    case Severity::kWarning:
      ++warning_count_;
      break;
    case Severity::kError:
    case Severity::kInternal:
    case Severity::kFatal:
      ++error_count_;
      break;
  }
}

void Reporter::ReportMessage(const Message& message, std::string_view detail,
                             std::string_view detail2) {
  switch (message.channel) {
    case Channel::kLocated:
      if (!message.console_lead.empty()) host_.ConsoleWrite(message.console_lead);
      PrintLocated(PrefixFor(message.severity), WithDetail(message.text, detail, detail2));
      break;
    case Channel::kLocatedFree:
      if (!message.console_lead.empty()) host_.ConsoleWrite(message.console_lead);
      PrintLocated("", WithDetail(message.text, detail, detail2));
      break;
    case Channel::kConsole:
    case Channel::kConsoleText:
      SayOnConsole(message, detail, detail2);
      break;
  }
  // Counted before either Abort, because a throw would skip it.
  Count(message.severity);
  if (message.severity == Severity::kFatal) Abort();
  if (message.severity == Severity::kInternal) {
    SayOnConsole(msg::kInternalErrorPrompt, {});
    if (host_.WaitKey() == kKeyEscape) Abort();
  }
}

void Reporter::ReportMessageAt(const Message& message, const Place& place) {
  const Location current = location_;
  // The pointers are borrowed from place, so location_ must be restored on every way out,
  // including a RunStop. The empty source text makes an echo print a blank line.
  location_ = {place.file.c_str(), &place.line, ""};
  try {
    ReportMessage(message);
  } catch (...) {
    location_ = current;
    throw;
  }
  location_ = current;
}

void Reporter::ReportUserText(Severity severity, std::string_view text) {
  PrintLocated("", text);
  Count(severity);
}

// Does not count the message: the exception carries the result, 2.
void Reporter::StopRun(const Message& message, std::string_view detail) {
  SayOnConsole(message, detail);
  throw RunStop{2};
}

void Reporter::ReportCheckpoint(int number) {
  const char digit = static_cast<char>('0' + number % 10);
  ReportMessage(msg::kCheckpointFailed, {&digit, 1});
}

void Reporter::Abort() {
  SayOnConsole(msg::kProgramAborted, {});
  throw RunStop{2};
}

}  // namespace qndx::diag
