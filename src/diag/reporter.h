// The one way warnings and errors leave the compiler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host.h"

namespace qndx::diag {

// kNotice: shown, never counted.
enum class Severity : uint8_t { kNotice = 0, kWarning = 2, kError = 3, kInternal = 4, kFatal = 5 };

// How a message is shown.
enum class Channel : uint8_t {
  // The severity's prefix, the text and the source location, on the console
  // and in the error file.
  kLocated,
  // The text as it stands (it carries its own first word) and the location.
  kLocatedFree,
  // A console line of its own: no location, not in the error file.
  kConsole,
  // Console text without a line end.
  kConsoleText,
};

struct Message {
  Severity severity;
  std::string_view text;
  Channel channel = Channel::kLocated;
  // Printed on the console only, in front of a located message.
  std::string_view console_lead = {};
};

// A place in the source: a file name and a line number.
struct Place {
  std::string file;
  uint32_t line = 0;
};

// Where the reporter finds the current source position. The pointers refer to
// the file processor's state, which lives as long as the session.
struct Location {
  const char* file_name = "";
  const uint32_t* line_number = nullptr;
  const char* line_text = "";
};

class Reporter {
 public:
  explicit Reporter(Host& host) : host_(host) {}

  void SetLocation(const Location& location) { location_ = location; }
  void SetEchoSourceLine(bool on) { echo_source_line_ = on; }
  // The error file and its name (for the message when writing it fails).
  void SetErrorFile(FileHandle h, std::string_view name = {}) {
    error_file_ = h;
    error_file_name_ = name;
  }
  FileHandle error_file() const { return error_file_; }
  const std::string& error_file_name() const { return error_file_name_; }
  void CloseErrorFile();

  // Reports a message on its channel and counts it by its severity. Fatal
  // errors, and internal errors answered with ESC, end the run (RunStop with
  // exit code 2). detail replaces "%1" in the text, detail2 "%2".
  void ReportMessage(const Message& message, std::string_view detail = {},
                     std::string_view detail2 = {});
  // Reports a located message as found at place instead of the current
  // position.
  void ReportMessageAt(const Message& message, const Place& place);
  // Reports a text of the user's (an ".OUT" line) as it stands, located.
  void ReportUserText(Severity severity, std::string_view text);
  // Reports a console message and ends the run with exit code 2.
  [[noreturn]] void StopRun(const Message& message, std::string_view detail = {});
  // The internal error of a failed string checkpoint (digit 1 to 9).
  void ReportCheckpoint(int number);

  void ResetCounts() { error_count_ = warning_count_ = 0; }
  uint32_t error_count() const { return error_count_; }
  uint32_t warning_count() const { return warning_count_; }

 private:
  void PrintLocated(std::string_view prefix, std::string_view text);
  void SayOnConsole(const Message& message, std::string_view detail, std::string_view detail2 = {});
  void Count(Severity severity);
  [[noreturn]] void Abort();

  Host& host_;
  Location location_;
  bool echo_source_line_ = false;
  FileHandle error_file_ = kNoFile;
  std::string error_file_name_;
  uint32_t error_count_ = 0;
  uint32_t warning_count_ = 0;
};

// The severity of a user's free text (an ".OUT" line): an error when it
// begins with "ERRO" or "Erro", a warning with "WARN" or "Warn", else none.
Severity SeverityOfFreeText(std::string_view text);

}  // namespace qndx::diag
