/*
 * Finds the configuration file, loads it whole into memory and stores its NAME=value lines in the
 * session's config. ReadConfiguration tries the plain name, then the program's directory, then the
 * share directory, and cuts the data into lines. Each line goes to ReadLineOfConfig, which looks
 * the name up in a table of member pointers and sets the matching string. A bad line is reported
 * and skipped, whereas a file that cannot be read or is too large sets no value.
 */
#include "driver/config_file.h"

#include <array>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/text.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx {

namespace {

// Also the buffer size. A file that fills it is refused, so the largest accepted file has 49999
// bytes.
constexpr size_t kMaxConfigSize = 50000;
constexpr size_t kMaxConfigLine = 99;

// Ties a name to the string it sets; limit is the number of characters kept from the value.
struct Variable {
  std::string_view name;
  std::string ConfigValues::*value;
  size_t limit;
};

constexpr std::array<Variable, 8> kVariables{{
    {"LIBDIR", &ConfigValues::libdir, 65},
    {"TEMPDIR", &ConfigValues::tempdir, 65},
    {"HEADERS", &ConfigValues::headers, 65},
    {"USES", &ConfigValues::uses, 254},
    {"INCLUDE", &ConfigValues::include, 254},
    {"MAKEFILE", &ConfigValues::makefile, 65},
    {"ASMOPTIONS", &ConfigValues::asmoptions, 39},
    {"LINKOPTIONS", &ConfigValues::linkoptions, 39},
}};

// Only a is raised to upper case, so b must already be upper case, as the table names are.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpper(a[i]) != b[i]) return false;
  }
  return true;
}

void ReadLineOfConfig(Session& s, std::string_view raw) {
  if (raw.empty()) return;
  // Measured before blanks are normalised, so blanks count towards the 99, and the line buffer
  // below always has room for the text and its end.
  if (raw.size() > kMaxConfigLine) {
    s.reporter.ReportMessage(diag::msg::kConfigLineTooLong, std::string(raw.substr(0, 40)) + "...");
    return;
  }
  char line[kMaxConfigLine + 1];
  CopyText(raw, line, sizeof(line));
  const std::string_view text(line, NormaliseBlanks(line));
  if (!text.empty() && (text[0] == ';' || text[0] == '\'')) return;
  const size_t equals = FindOutsideQuotes(text, '=');
  if (equals == std::string_view::npos) {
    s.reporter.ReportMessage(diag::msg::kConfigNoEquals, text);
    return;
  }
  // A blank left before the "=" belongs to the name, so "uses =" matches no variable.
  const std::string_view name = text.substr(0, equals);
  for (const Variable& v : kVariables) {
    if (!SameName(name, v.name)) continue;
    // A longer value is cut without a message. A repeated name replaces the earlier value, and
    // "TEMPDIR=" sets it to empty.
    s.config.*(v.value) = std::string(text.substr(equals + 1).substr(0, v.limit));
    return;
  }
  s.reporter.ReportMessage(diag::msg::kConfigUnknownVariable, name);
}

}  // namespace

// "/usr/bin/qndx" gives "/usr/bin/", without its separator "/usr/bin", whose directory part is
// "/usr/". The separator found in the path is reused for the added parts.
std::string InstalledShareDirectory(std::string_view program_path) {
  std::string_view bin = DirectoryPart(program_path);
  if (bin.empty()) return {};
  const char separator = bin.back();
  bin.remove_suffix(1);
  std::string share(DirectoryPart(bin));
  // A program in a root directory ("/", "C:\\") has no parent but the root.
  if (share.empty() && (bin.empty() || bin.back() == ':')) share = DirectoryPart(program_path);
  share += "share";
  share += separator;
  share += "qndx";
  share += separator;
  return share;
}

void ReadConfiguration(Session& s, std::string_view file_name) {
  FileHandle h = s.host.OpenRead(file_name);
  // Stays empty when the file is found under its plain name, and drops the directory of an earlier
  // read.
  s.config.directory.clear();
  if (h == kNoFile) {
    // Beside the program, then in the installed share directory.
    const std::string program = s.host.ProgramPath();
    const std::string directories[] = {std::string(DirectoryPart(program)),
                                       InstalledShareDirectory(program)};
    for (const std::string& directory : directories) {
      // The address tells the second entry from the first. An empty share directory would only
      // repeat the plain name, so the search ends there.
      const bool share = &directory == &directories[1];
      if (share && directory.empty()) break;
      const std::string path = directory + std::string(file_name);
      SayLine(s.host, path);
      h = s.host.OpenRead(path);
      if (h == kNoFile) continue;
      s.config.directory = directory;
      break;
    }
  }
  if (h == kNoFile) {
    s.reporter.ReportMessage(diag::msg::kConfigNotFound);
    return;
  }
  std::vector<char> data(kMaxConfigSize);
  size_t size = 0;
  while (size < kMaxConfigSize) {
    // A read may deliver less than asked for, so reading goes on until 0 marks the end or the
    // buffer is full.
    const long n = s.host.Read(h, data.data() + size, kMaxConfigSize - size);
    if (n < 0) {
      s.reporter.ReportMessage(diag::msg::kConfigReadError);
      s.host.Close(h);
      return;
    }
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  if (size == kMaxConfigSize) {
    s.reporter.ReportMessage(diag::msg::kConfigTooLarge);
    s.host.Close(h);
    return;
  }
  SayLine(s.host, "Reading Configfile...");
  // Lines end at CR (its LF skipped) or at a bare LF.
  size_t start = 0;
  // The step at i == size stands for a final line end, so a last line without one is still read.
  // After a closing line end it yields an empty line, which is ignored.
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != '\r' && data[i] != '\n') continue;
    ReadLineOfConfig(s, std::string_view(data.data() + start, i - start));
    if (i + 1 < size && data[i] == '\r' && data[i + 1] == '\n') ++i;
    start = i + 1;
  }
  s.host.Close(h);
}

}  // namespace qndx
