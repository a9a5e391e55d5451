/*
 * Collects output text in one buffer and hands it to the host when the buffer runs short, when the
 * file changes or when it is closed. Piecewise text goes through Append, while ordinary whole
 * lines are built in place by BeginLine and FinishLine; both ways share the buffer, the line start
 * flag and the line count. The flag makes the first text of a line bring its indentation.
 */
#include "output/output_writer.h"

#include <cstring>
#include <string>

#include "common/text.h"
#include "diag/messages.h"

namespace qndx::output {

namespace {
// Flush while a whole line more might not fit.
constexpr size_t kTextFlushAt = kWriteBufferSize - 1028;
constexpr size_t kIndentFlushAt = kWriteBufferSize - 84;
constexpr size_t kLineEndFlushAt = kWriteBufferSize - 4;
}  // namespace

void OutputWriter::Append(std::string_view text) {
  if (used_ + text.size() > kWriteBufferSize) Flush();
  // Longer than the whole buffer: written straight to the file, after the flush above, so the
  // bytes keep their order.
  if (text.size() > kWriteBufferSize) {
    WriteOut(text.data(), text.size());
    return;
  }
  std::memcpy(buffer_ + used_, text.data(), text.size());
  used_ += text.size();
}

void OutputWriter::Indent() {
  if (const size_t blanks = IndentBlanks(); blanks > 0) {
    if (used_ >= kIndentFlushAt) Flush();
    Append(kIndentBlanks.substr(0, blanks));
  }
  // Cleared even when no blanks were due, so a later part of the same line is not indented.
  at_line_start_ = false;
}

void OutputWriter::WriteTextAlways(std::string_view text) {
  if (text.empty()) return;
  if (at_line_start_) Indent();
  if (used_ >= kTextFlushAt) Flush();
  Append(text);
}

void OutputWriter::EndLineAlways(std::string_view text) {
  if (!text.empty()) {
    if (at_line_start_) Indent();
    ++output_line_count_;
    if (used_ >= kTextFlushAt) Flush();
    Append(text);
  } else {
    ++output_line_count_;
    if (used_ >= kLineEndFlushAt) Flush();
  }
  // The text may have filled the buffer to its last byte, and the line end needs two.
  if (used_ + 2 > kWriteBufferSize) Flush();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
  at_line_start_ = true;
}

void OutputWriter::WriteLineAlways(std::string_view text, std::string_view tag) {
  char* p = BeginLine(text.size(), tag.size());
  if (p == nullptr) {
    WriteTextAlways(text);
    EndLineAlways(tag);
    return;
  }
  CopyBytes(p, text.data(), text.size());
  FinishLine(p + text.size(), tag);
}

void OutputWriter::WriteLongPartsLine(std::span<const std::string_view> parts,
                                      std::string_view tag) {
  std::string joined;
  for (const std::string_view part : parts) joined += part;
  WriteLineAlways(joined, tag);
}

void OutputWriter::WriteRawLine(std::string_view text) {
  ++output_line_count_;
  if (used_ >= kTextFlushAt) Flush();
  Append(text);
  Append("\r\n");
  at_line_start_ = true;
}

void OutputWriter::WriteOut(const char* data, size_t size) {
  if (handle_ == kNoFile || size == 0) return;
  if (host_.Write(handle_, data, size) == static_cast<long>(size)) return;
  // Closed and forgotten before the run is stopped, so a later CloseOutput does not write to it or
  // close it again.
  host_.Close(handle_);
  handle_ = kNoFile;
  reporter_.StopRun(diag::msg::kCannotWriteFile, name_);
}

void OutputWriter::Flush() {
  // Emptied first: the run ends when the write fails.
  const size_t used = used_;
  used_ = 0;
  WriteOut(buffer_, used);
}

bool OutputWriter::CreateOutput(std::string_view name, bool announce_failure) {
  CloseOutput();
  // Set after the close, so that a write failing there names the old file.
  name_ = name;
  handle_ = host_.Create(name);
  if (handle_ == kNoFile && announce_failure) {
    reporter_.ReportMessage(diag::msg::kCannotCreateFile, name);
  }
  return handle_ != kNoFile;
}

bool OutputWriter::AppendOutput(std::string_view name) {
  CloseOutput();
  name_ = name;
  handle_ = host_.OpenAppend(name);
  return handle_ != kNoFile;
}

void OutputWriter::CloseOutput() {
  Flush();
  if (handle_ != kNoFile) host_.Close(handle_);
  handle_ = kNoFile;
}

}  // namespace qndx::output
