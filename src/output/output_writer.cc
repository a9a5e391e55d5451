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
constexpr std::string_view kBlanks =
    "                                                            ";  // 60
}  // namespace

void OutputWriter::Append(std::string_view text) {
  if (used_ + text.size() > kWriteBufferSize) Flush();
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
    Append(kBlanks.substr(0, blanks));
  }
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
  if (used_ + 2 > kWriteBufferSize) Flush();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
  at_line_start_ = true;
}

void OutputWriter::WriteLineAlways(std::string_view text, std::string_view tag) {
  const size_t most = static_cast<size_t>(kMaxIndent) + text.size() + tag.size() + 2;
  if (most > kWriteBufferSize / 2) {
    WriteTextAlways(text);
    EndLineAlways(tag);
    return;
  }
  if (used_ + most > kWriteBufferSize) Flush();
  char* p = buffer_ + used_;
  if (const size_t blanks = IndentBlanks();
      blanks > 0 && at_line_start_ && (!text.empty() || !tag.empty())) {
    std::memcpy(p, kBlanks.data(), blanks);
    p += blanks;
  }
  CopyBytes(p, text.data(), text.size());
  p += text.size();
  CopyBytes(p, tag.data(), tag.size());
  p += tag.size();
  *p++ = '\r';
  *p++ = '\n';
  used_ = static_cast<size_t>(p - buffer_);
  ++output_line_count_;
  at_line_start_ = true;
}

void OutputWriter::WritePartsLineAlways(std::initializer_list<std::string_view> parts,
                                        std::string_view tag) {
  size_t length = 0;
  for (const std::string_view part : parts) length += part.size();
  const size_t most = static_cast<size_t>(kMaxIndent) + length + tag.size() + 2;
  if (most > kWriteBufferSize / 2) {
    std::string joined;
    joined.reserve(length);
    for (const std::string_view part : parts) joined += part;
    WriteLineAlways(joined, tag);
    return;
  }
  if (used_ + most > kWriteBufferSize) Flush();
  char* p = buffer_ + used_;
  if (const size_t blanks = IndentBlanks();
      blanks > 0 && at_line_start_ && (length > 0 || !tag.empty())) {
    std::memcpy(p, kBlanks.data(), blanks);
    p += blanks;
  }
  for (const std::string_view part : parts) {
    CopyBytes(p, part.data(), part.size());
    p += part.size();
  }
  CopyBytes(p, tag.data(), tag.size());
  p += tag.size();
  *p++ = '\r';
  *p++ = '\n';
  used_ = static_cast<size_t>(p - buffer_);
  ++output_line_count_;
  at_line_start_ = true;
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
