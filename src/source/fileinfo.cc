#include "source/fileinfo.h"

#include <optional>
#include <string>

#include "common/text.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::source {

namespace {

uint32_t DateTime(const FileInfo& info) {
  return static_cast<uint32_t>(info.dos_date) << 16 | info.dos_time;
}

// The number reader's value of a field, as the 32 bits it wraps to.
std::optional<uint32_t> Field(std::string_view text) {
  const std::optional<int32_t> value = ReadNumber(text);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// The size recorded for a source: its bytes, with every LF that does not
// follow a CR counted as a CR LF, so that a file and its twin with other line
// ends record the same size. The directory's size when it cannot be read.
uint32_t RecordedSize(Host& host, std::string_view name, const FileInfo& info) {
  const FileHandle h = host.OpenRead(name);
  if (h == kNoFile) return info.size;
  char buffer[16384];
  uint32_t size = 0;
  char previous = '\0';
  long n;
  while ((n = host.Read(h, buffer, sizeof(buffer))) > 0) {
    for (long i = 0; i < n; ++i) {
      if (buffer[i] == '\n' && previous != '\r') ++size;
      previous = buffer[i];
    }
    size += static_cast<uint32_t>(n);
  }
  host.Close(h);
  return n < 0 ? info.size : size;
}

}  // namespace

void WriteFileInfo(Session& s, std::string_view name) {
  const std::optional<FileInfo> info = s.host.FindFile(name);
  if (!info) return;
  char size[12];
  char stamp[12];
  std::string end = ",";
  end += FormatDecimal(RecordedSize(s.host, name, *info), size);
  end += ',';
  end += FormatDecimal(DateTime(*info), stamp);
  s.writer.WriteText(".FILEINFO ");
  s.writer.WriteText(name);
  s.writer.EndLine(end);
}

void CheckFileInfo(Session& s, std::string_view record) {
  Host& host = s.host;
  const size_t comma = FindOutsideQuotes(record, ',');
  if (comma == std::string_view::npos) {
    s.reporter.ReportMessage(diag::msg::kIllegalFileInfo);
    return;
  }
  const std::string name(record.substr(0, comma));
  host.ConsoleWrite(std::string(s.source.include_indent + 3, ' '));
  host.ConsoleWrite("Including \"");
  host.ConsoleWrite(name);
  host.ConsoleWrite("\"  ");
  const std::optional<FileInfo> info = host.FindFile(name);
  if (!info) {
    s.reporter.ReportMessage(diag::msg::kFileInfoSourceNotFound);
    return;
  }
  const std::string_view rest = record.substr(comma + 1);
  const size_t second = rest.find(',');
  const std::optional<uint32_t> size =
      second == std::string_view::npos ? std::nullopt : Field(rest.substr(0, second));
  if (!size) {
    s.reporter.ReportMessage(diag::msg::kIllegalFileInfo);
    return;
  }
  if (*size != RecordedSize(host, name, *info)) {
    s.reporter.ReportMessage(diag::msg::kFileInfoSizeChanged);
    return;
  }
  const std::optional<uint32_t> stamp = Field(rest.substr(second + 1));
  if (!stamp) {
    s.reporter.ReportMessage(diag::msg::kIllegalFileInfo);
    return;
  }
  if (*stamp != DateTime(*info)) s.reporter.ReportMessage(diag::msg::kFileInfoStampChanged);
}

}  // namespace qndx::source
