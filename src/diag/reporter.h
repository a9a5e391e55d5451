// The one way warnings and errors leave the compiler.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host.h"

namespace qndx::diag {

enum class Severity : uint8_t { kWarning = 2, kError = 3, kInternal = 4, kFatal = 5 };

struct Message {
  Severity severity;
  std::string_view text;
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
  void SetErrorFile(FileHandle h) { error_file_ = h; }
  FileHandle error_file() const { return error_file_; }

  // Reports a message record. Fatal errors, and internal errors answered with
  // ESC, end the run (RunStop with exit code 2).
  void ReportMessage(const Message& message);
  // Reports a free text, counted as error or warning by its first word.
  void ReportText(std::string_view text);
  // The internal error of a failed string checkpoint (digit 1 to 9).
  void ReportCheckpoint(int number);

  void ResetCounts() { error_count_ = warning_count_ = 0; }
  void CountError() { ++error_count_; }
  uint32_t error_count() const { return error_count_; }
  uint32_t warning_count() const { return warning_count_; }

 private:
  void PrintLocated(std::string_view prefix, std::string_view text);
  [[noreturn]] void Abort();

  Host& host_;
  Location location_;
  bool echo_source_line_ = false;
  FileHandle error_file_ = kNoFile;
  uint32_t error_count_ = 0;
  uint32_t warning_count_ = 0;
};

}  // namespace qndx::diag
