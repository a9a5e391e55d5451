// Buffered writer for every output file of the compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "common/host.h"
#include "common/text.h"
#include "diag/reporter.h"

namespace qndx::output {

// Larger than the 4,096 bytes the compiler reports: the size is not
// observable, and fewer writes are faster.
inline constexpr size_t kWriteBufferSize = 65536;

class OutputWriter {
 public:
  OutputWriter(Host& host, diag::Reporter& reporter) : host_(host), reporter_(reporter) {}

  // Translated output: nothing at all while output is suppressed.
  void WriteText(std::string_view text) {
    if (!suppressed_) WriteTextAlways(text);
  }
  void EndLine(std::string_view text) {
    if (!suppressed_) EndLineAlways(text);
  }
  void WriteTextAlways(std::string_view text);
  void EndLineAlways(std::string_view text);
  // WriteText(text) then EndLine(tag), in one go.
  void WriteLine(std::string_view text, std::string_view tag) {
    if (!suppressed_) WriteLineAlways(text, tag);
  }
  void WriteLineAlways(std::string_view text, std::string_view tag);
  // WriteLine of the text that the parts make together. Inline, so that
  // parts of known length (literals) are copied without a length test.
  template <size_t N>
  void WritePartsLine(const std::string_view (&parts)[N], std::string_view tag) {
    if (!suppressed_) WritePartsLineAlways(parts, tag);
  }
  template <size_t N>
  void WritePartsLineAlways(const std::string_view (&parts)[N], std::string_view tag) {
    size_t length = 0;
    for (const std::string_view part : parts) length += part.size();
    char* p = BeginLine(length, tag.size());
    if (p == nullptr) {
      WriteLongPartsLine(parts, tag);
      return;
    }
    for (const std::string_view part : parts) {
      CopyBytes(p, part.data(), part.size());
      p += part.size();
    }
    FinishLine(p, tag);
  }
  // Writes a line without indentation (intermediate-file lines).
  void WriteRawLine(std::string_view text);

  // Writes the buffered bytes; a failed write ends the run.
  void Flush();
  // Creates (truncates) the file and makes it the current output, after the
  // current one is flushed and closed; a failure is reported (an error)
  // unless told otherwise.
  bool CreateOutput(std::string_view name, bool announce_failure = true);
  // Opens an existing file at its end as the current output, after the
  // current one is flushed and closed.
  bool AppendOutput(std::string_view name);
  void CloseOutput();

  void ResetPass() {
    at_line_start_ = false;
    indent_width_ = 0;
    output_line_count_ = 0;
  }

  bool suppressed() const { return suppressed_; }
  void set_suppressed(bool on) { suppressed_ = on; }
  int indent_width() const { return indent_width_; }
  void set_indent_width(int width) { indent_width_ = width; }
  bool at_line_start() const { return at_line_start_; }
  uint32_t output_line_count() const { return output_line_count_; }
  void AddOutputLines(int32_t n) { output_line_count_ += static_cast<uint32_t>(n); }
  FileHandle handle() const { return handle_; }

 private:
  void Append(std::string_view text);
  static constexpr int kMaxIndent = 60;
  static constexpr std::string_view kIndentBlanks =
      "                                                            ";  // kMaxIndent
  // Where a line of length bytes of text and a tag of tag_size bytes goes in
  // the buffer, after the flush that makes room for it and the indentation;
  // nullptr for a line too long for the buffer.
  char* BeginLine(size_t length, size_t tag_size) {
    const size_t most = static_cast<size_t>(kMaxIndent) + length + tag_size + 2;
    if (most > kWriteBufferSize / 2) return nullptr;
    if (used_ + most > kWriteBufferSize) Flush();
    char* p = buffer_ + used_;
    if (const size_t blanks = IndentBlanks();
        blanks > 0 && at_line_start_ && (length > 0 || tag_size > 0)) {
      std::memcpy(p, kIndentBlanks.data(), blanks);
      p += blanks;
    }
    return p;
  }
  // Ends the line begun by BeginLine whose text ends at p.
  void FinishLine(char* p, std::string_view tag) {
    CopyBytes(p, tag.data(), tag.size());
    p += tag.size();
    *p++ = '\r';
    *p++ = '\n';
    used_ = static_cast<size_t>(p - buffer_);
    ++output_line_count_;
    at_line_start_ = true;
  }
  // WritePartsLine of a line too long for BeginLine.
  void WriteLongPartsLine(std::span<const std::string_view> parts, std::string_view tag);
  // The blanks that indent a line: the indent width when it is 1 to kMaxIndent.
  size_t IndentBlanks() const {
    return indent_width_ >= 1 && indent_width_ <= kMaxIndent ? static_cast<size_t>(indent_width_)
                                                             : 0;
  }
  void Indent();
  // Writes bytes to the current file; a failed write ends the run.
  void WriteOut(const char* data, size_t size);

  Host& host_;
  diag::Reporter& reporter_;
  std::string name_;  // of the current output file
  char buffer_[kWriteBufferSize];
  size_t used_ = 0;
  FileHandle handle_ = kNoFile;
  bool suppressed_ = false;
  bool at_line_start_ = false;
  int indent_width_ = 0;
  uint32_t output_line_count_ = 0;
};

}  // namespace qndx::output
