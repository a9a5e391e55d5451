#include "control/skip.h"

#include <cstring>

#include "common/text.h"
#include "control/condition_support.h"
#include "control/generated_names.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsLabelChar(char c) { return IsWordChar(c) || c == '@' || c == '~' || c == '^'; }

// Length of a leading label definition: a name, ":", and an optional second
// ":" or "."; 0 when there is none.
size_t LeadingLabelLength(std::string_view upper) {
  size_t n = 0;
  while (n < upper.size() && IsLabelChar(upper[n])) ++n;
  if (n == 0 || n == upper.size() || upper[n] != ':') return 0;
  ++n;
  if (n < upper.size() && (upper[n] == ':' || upper[n] == '.')) ++n;
  return n;
}

enum class SkippedIf { kOneLineStatement, kOneLineJump, kBlock };

// What an IF statement inside a skipped region opens, decided by the first
// of THENCMD, THEN, the word DO and "//" after the keyword.
SkippedIf ClassifySkippedIf(std::string_view upper) {
  bool quoted = false;
  for (size_t i = upper.find(' '); i < upper.size(); ++i) {
    const char c = upper[i];
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    const std::string_view rest = upper.substr(i);
    if (rest.starts_with("//")) return SkippedIf::kBlock;
    if (rest.starts_with("THENCMD")) return SkippedIf::kOneLineStatement;
    if (rest.starts_with("THEN")) {
      std::string_view behind = rest.substr(4);
      behind = TrimBlanks(behind.substr(0, FindPairOutsideQuotes(behind, '/', '/')));
      return behind.empty() ? SkippedIf::kBlock : SkippedIf::kOneLineJump;
    }
    if (rest.starts_with("DO") && !IsWordChar(upper[i - 1]) &&
        (rest.size() == 2 || !IsWordChar(rest[2]))) {
      return SkippedIf::kOneLineStatement;
    }
  }
  return SkippedIf::kBlock;
}

// An ELSE ends the skipping: the open IF gets its end label.
void TakeElseLabel(Session& s) {
  FixedStack<IfLevel, kMaxIf>& ifs = s.structure.pass.ifs;
  if (ifs.empty()) {
    s.reporter.ReportMessage(diag::msg::kElseWithoutIf);
  } else {
    ifs.Top().pending = NextStructLabel(s);
  }
}

// The statement's text from pos on, or nothing when none is left.
std::optional<std::string_view> TailFrom(std::string_view statement, size_t pos) {
  if (pos == npos) return std::nullopt;
  const std::string_view tail = TrimBlanks(statement.substr(pos));
  if (tail.empty()) return std::nullopt;
  return tail;
}

}  // namespace

void EnterSkipMode(Session& s) { s.structure.pass.skip = {true, 1, false}; }

void LeaveSkipMode(Session& s) { s.structure.pass.skip = {}; }

bool SkipModeActive(const Session& s) { return s.structure.pass.skip.active; }

std::optional<std::string_view> SkipFilter(Session& s, std::string_view statement) {
  SkipMode& skip = s.structure.pass.skip;
  TextBuffer upper_buffer;
  const std::string_view upper = UpperOf(upper_buffer, statement);
  statement = statement.substr(0, upper.size());
  if (upper.starts_with('.')) {
    if (upper == ".ASM" || upper == ".QDX OFF") {
      skip.raw_section = true;
      return std::nullopt;
    }
    if (upper.starts_with(".QDX")) {
      skip.raw_section = false;
      return std::nullopt;
    }
  }
  if (skip.raw_section) return std::nullopt;

  size_t pos = 0;
  for (;;) {
    while (pos < upper.size() && upper[pos] == ' ') ++pos;
    if (pos >= upper.size()) return std::nullopt;
    const std::string_view rest = upper.substr(pos);
    // Macro definitions and the one-line forms that take the rest of the
    // line cannot open a structure.
    if (rest.starts_with('#')) return std::nullopt;
    if (const size_t label = LeadingLabelLength(rest); label > 0) {
      pos += label;
      continue;
    }
    for (const std::string_view form : {"REP(", "LOOP(", "LOOPF(", "PUSH("}) {
      if (rest.starts_with(form)) return std::nullopt;
    }
    // The statement up to its "//", and where the next one starts.
    const size_t slashes = FindPairOutsideQuotes(rest, '/', '/');
    const std::string_view current = TrimBlanks(rest.substr(0, slashes));
    const size_t next = slashes == npos ? npos : pos + slashes + 2;

    if (current == "ENDIF") {
      if (--skip.nesting == 0) {
        FixedStack<IfLevel, kMaxIf>& ifs = s.structure.pass.ifs;
        if (ifs.empty()) {
          s.reporter.ReportMessage(diag::msg::kEndifWithoutIf);
        } else {
          ifs.Pop();
        }
        skip.active = false;
        return TailFrom(statement, next);
      }
      if (next == npos) return std::nullopt;
      pos = next;
      continue;
    }
    if (current == "ELSE" || current.starts_with("ELSE ")) {
      // A bare ELSE continues after its "//"; ELSE with a text continues
      // with that text.
      const size_t from = current == "ELSE" ? next : pos + 5;
      if (skip.nesting == 1) {
        TakeElseLabel(s);
        skip.active = false;
        return TailFrom(statement, from);
      }
      if (from == npos) return std::nullopt;
      pos = from;
      continue;
    }
    if (StartsWithIfKeyword(rest)) {
      switch (ClassifySkippedIf(rest)) {
        case SkippedIf::kOneLineStatement:
          return std::nullopt;
        case SkippedIf::kOneLineJump:
          break;
        case SkippedIf::kBlock:
          ++skip.nesting;
          break;
      }
    }
    // Statements carried by a one-line form after DO, or behind "//".
    const size_t do_word = FindTextOutsideQuotes(rest, " DO ");
    if (do_word != npos && (slashes == npos || do_word < slashes)) {
      pos += do_word + 4;
      continue;
    }
    if (next == npos) return std::nullopt;
    pos = next;
  }
}

bool SkipFilterLine(Session& s, char* line) {
  const std::optional<std::string_view> kept = SkipFilter(s, line);
  if (!kept) return false;
  std::memmove(line, kept->data(), kept->size());
  line[kept->size()] = '\0';
  return true;
}

}  // namespace qndx::control
