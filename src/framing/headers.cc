/*
 * Feeds pieces of one library section into the output as the run asks for them. IncludeHeader
 * opens the library, finds the section and copies its prologue; later CopyHeaderSection calls go
 * on from where the reader stands. The reader only moves forward, so markers must be asked for in
 * the order in which the section holds them. The shared state in s.headers decides what a call may
 * do: without an open section nothing is copied, and at the makefile template copying stops while
 * the file stays open.
 */
#include "framing/headers.h"

#include <optional>
#include <string>

#include "common/console.h"
#include "common/text.h"
#include "diag/messages.h"
#include "framing/header_name.h"
#include "framing/header_text.h"
#include "session/session.h"

namespace qndx::framing {

namespace {

void SectionNotFound(Session& s, std::string_view marker) {
  s.reporter.ReportMessage(diag::msg::kSectionNotFound, marker);
  CloseHeaders(s);
}

// A relative HEADERS name lies beside the configuration file that gives it
// (the current directory for a file found there).
std::string LibraryPath(const Session& s) {
  const std::string& name = s.config.headers;
  const bool absolute =
      name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':');
  return absolute ? name : s.config.directory + name;
}

}  // namespace

bool ReadHeaderLine(Session& s, std::string& line) {
  bool too_long = false;
  if (!s.headers.reader.ReadLine(s.host, line, too_long)) return false;
  if (too_long) s.reporter.ReportMessage(diag::msg::kLineTooLong);
  return true;
}

void OpenHeaderSection(Session& s, std::string_view header_name, std::string_view cpu_text) {
  HeaderState& h = s.headers;
  if (h.open || s.options.package_compile) return;
  h.type_name = header_name.empty()
                    ? HeaderTypeName({s.options.nasm_syntax, s.options.nasm_directives,
                                      s.operands.settings.exe_kind, s.target.target_mode})
                    : std::string(header_name);
  h.cpu_text = cpu_text;
  h.at_makefile = false;
  // The empty name is tested first because LibraryPath calls front(), which needs at least one
  // character.
  h.handle = s.config.headers.empty() ? kNoFile : s.host.OpenRead(LibraryPath(s));
  if (h.handle == kNoFile) {
    s.reporter.ReportMessage(diag::msg::kCannotOpenHeaders);
    return;
  }
  h.reader.Reset(h.handle);
  std::string line;
  while (ReadHeaderLine(s, line)) {
    const std::optional<std::string> marker = MarkerOf(line);
    // MarkerOf gives upper case, so a type name matches only in upper case.
    if (marker && marker->starts_with("SECTION ") &&
        std::string_view(*marker).substr(8) == h.type_name) {
      SayLine(s.host, "Using header type: ", h.type_name);
      h.open = true;
      return;
    }
  }
  s.reporter.ReportMessage(diag::msg::kHeaderNotFound, h.type_name);
  s.host.Close(h.handle);
  h.handle = kNoFile;
}

void CopyHeaderSection(Session& s, std::string_view marker) {
  HeaderState& h = s.headers;
  // Past "..MAKE" only the makefile template is left: it is no output text.
  if (!h.open || h.at_makefile) return;
  std::string line;
  while (ReadHeaderLine(s, line)) {
    if (const std::optional<std::string> m = MarkerOf(line)) {
      if (m->starts_with("SECT")) continue;
      if (m->starts_with("MAKE")) {
        h.at_makefile = true;
        return;
      }
      // Must come before the END test below: an asked-for END is the normal close, while any other
      // END means that the piece is missing.
      if (*m == marker) {
        if (marker == "END") CloseHeaders(s);
        return;
      }
      if (*m == "END") {
        SectionNotFound(s, marker);
        return;
      }
      continue;
    }
    if (const std::optional<std::string> text =
            FillSectionLine(line, h.cpu_text, s.options.stack_size_text)) {
      s.writer.EndLine(*text);
    }
  }
  SectionNotFound(s, marker);
}

void IncludeHeader(Session& s, std::string_view header_name, std::string_view cpu_text) {
  // Without this, a second directive would copy on past "..CODE" and look for another one.
  if (s.headers.open) return;
  OpenHeaderSection(s, header_name, cpu_text);
  CopyHeaderSection(s, "CODE");
}

void CloseHeaders(Session& s) {
  HeaderState& h = s.headers;
  // The test and the reset to kNoFile let a second call pass without closing twice.
  if (h.handle != kNoFile) s.host.Close(h.handle);
  h.handle = kNoFile;
  h.open = false;
  h.at_makefile = false;
}

}  // namespace qndx::framing
