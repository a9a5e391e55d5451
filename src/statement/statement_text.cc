#include "statement/statement_text.h"

#include <cstring>

#include "common/text.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::statement {

namespace {

size_t TextLength(const char* text, size_t capacity) {
  const void* end = std::memchr(text, '\0', capacity);
  return end == nullptr ? capacity : static_cast<size_t>(static_cast<const char*>(end) - text);
}

// "VAR " with the letters in any case; stops at the terminator.
bool IsVarBlank(const char* p) {
  return ToUpper(p[0]) == 'V' && ToUpper(p[1]) == 'A' && ToUpper(p[2]) == 'R' && p[3] == ' ';
}

// Inserts "//" at pos of the line copy (an offset from the statement
// start), moving the rest of the line to the start of the copy first when
// the inserted text would not fit behind it. Changes nothing when even that
// leaves no room.
bool InsertSlashes(StatementBlock& b, size_t pos) {
  constexpr size_t kCapacity = kStatementMaxLength + 1;
  const size_t start = b.statement_start;
  const size_t rest = TextLength(b.line + start, kLineCapacity - start);
  if (rest + 2 > kStatementMaxLength) return false;
  if (start + rest + 2 > kStatementMaxLength) {
    std::memmove(b.line, b.line + start, rest + 1);
    b.statement_start = 0;
  }
  const size_t from = b.statement_start;
  return ReplaceSpan(b.line + from, kCapacity - from, pos, 0, "//");
}

// Cuts the statement buffer at its first "//" outside quotes.
bool CutStatement(StatementBlock& b) {
  const size_t slashes = FindPairOutsideQuotes(b.Statement(), '/', '/');
  if (slashes == std::string_view::npos) return false;
  size_t n = slashes;
  if (n > 0 && b.statement[n - 1] == ' ') --n;
  b.statement[n] = '\0';
  b.statement[n + 1] = '\0';
  b.statement_length = static_cast<uint16_t>(n);
  RefreshUpper(b);
  b.slash_position = b.statement_length;
  return true;
}

}  // namespace

size_t LoadLine(StatementBlock& b, std::string_view line, bool normalised) {
  const size_t n = CopyText(line, b.line, kMaxLineLength + 1);
  b.statement_start = 0;
  b.next_statement = kNoNextStatement;
  // A cut line may end in a blank.
  b.line_normalised = normalised && line.size() <= kMaxLineLength;
  return n;
}

std::string_view RestOfLine(const StatementBlock& b) {
  const char* start = b.line + b.statement_start;
  return {start, TextLength(start, kLineCapacity - b.statement_start)};
}

bool NormaliseIntoStatement(StatementBlock& b, std::string_view text) {
  const size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  const bool fits = text.size() <= kStatementMaxLength;
  CopyText(text, b.statement, kStatementMaxLength + 1);
  const size_t n = NormaliseBlanks(b.statement);
  b.statement[n + 1] = '\0';
  b.statement_length = static_cast<uint16_t>(n);
  return fits;
}

void LoadStatement(StatementBlock& b, std::string_view rest) {
  std::string_view text = rest;
  if (!b.line_normalised || text.size() > kStatementMaxLength) {
    const bool fits = NormaliseIntoStatement(b, text);
    // The rest of the line may take the normalised text's place when the
    // splitting finds the same in both: it looks for "//" and "->VAR ",
    // which normalising leaves alone unless a tab or a blank follows "->".
    // Later statements of the line then need no normalising.
    const auto has = [text](const char* what) { return text.find(what) != std::string_view::npos; };
    if (fits && !has("\t") && !has("->")) {
      std::memcpy(b.line + b.statement_start, b.statement, b.statement_length + 1u);
      b.line_normalised = true;
    }
    return;
  }
  if (text.starts_with(' ')) text.remove_prefix(1);
  CopyBytes(b.statement, text.data(), text.size());
  b.statement[text.size()] = '\0';
  b.statement[text.size() + 1] = '\0';
  b.statement_length = static_cast<uint16_t>(text.size());
}

void RefreshUpper(StatementBlock& b) {
  b.summary = UpperCopyWithSummary(b.Statement(), b.upper);
  b.upper[b.statement_length + 1] = '\0';
  ++b.revision;
}

void RecordSlashPosition(StatementBlock& b) {
  if (!b.summary.Has('/')) {
    b.slash_position = b.statement_length;
    return;
  }
  const size_t slashes = FindPairOutsideQuotes(b.Upper(), '/', '/');
  b.slash_position =
      static_cast<uint16_t>(slashes == std::string_view::npos ? b.statement_length : slashes);
}

void MeasureFirstWord(StatementBlock& b) {
  // First words are short: a scan costs less than a library call.
  size_t n = 0;
  while (n < b.statement_length && b.statement[n] != ' ') ++n;
  b.first_word_length = static_cast<uint16_t>(n);
  b.first_word_alone = n == b.statement_length;
}

void ContinueWithRest(StatementBlock& b, size_t rest) {
  const std::string_view text = b.Statement().substr(rest);
  CopyText(text, b.line, kStatementMaxLength + 1);
  b.statement_start = 0;
  b.next_statement = kNoNextStatement;
  b.line_normalised = false;
}

SplitResult SplitStatement(StatementBlock& b, diag::Reporter& reporter) {
  char* line = b.line;
  // The statement holds the rest of the line's characters outside quotes:
  // without "/" and "-" there is neither "//" nor "->VAR ".
  if (!b.summary.Has('/') && !b.summary.Has('-')) {
    b.next_statement = kNoNextStatement;
    return SplitResult::kLastStatement;
  }
  bool in_quotes = false;
  for (size_t i = b.statement_start; line[i] != '\0'; ++i) {
    const char c = line[i];
    if (c == '\'') {
      in_quotes = !in_quotes;
      continue;
    }
    if (in_quotes) continue;
    if (c == '-' && line[i + 1] == '>' && IsVarBlank(line + i + 2)) {
      if (InsertSlashes(b, i + 2 - b.statement_start)) return SplitResult::kRestart;
      reporter.ReportMessage(diag::msg::kLineTooLong);
      continue;
    }
    if (c == '/' && line[i + 1] == '/') {
      line[i] = '\0';
      b.next_statement = static_cast<uint16_t>(i + 2);
      if (!CutStatement(b)) {
        reporter.ReportMessage(diag::msg::kSlashParser);
        return SplitResult::kSlashMismatch;
      }
      return SplitResult::kSplitOff;
    }
  }
  b.next_statement = kNoNextStatement;
  return SplitResult::kLastStatement;
}

namespace {}  // namespace

bool RenormaliseStatement(Session& s, std::string_view text) {
  StatementBlock& b = s.statement.block;
  if (!NormaliseIntoStatement(b, text)) s.reporter.ReportMessage(diag::msg::kLineTooLong);
  RefreshUpper(b);
  return b.statement_length > 0;
}

bool RewriteStatement(Session& s, size_t pos, size_t count, std::string_view text) {
  StatementBlock& b = s.statement.block;
  const size_t length = b.statement_length;
  if (pos > length) return false;
  count = std::min(count, length - pos);
  const size_t new_length = length - count + text.size();
  if (new_length > kMaxLineLength && new_length > length) {
    s.reporter.ReportMessage(diag::msg::kLineTooLong);
    return false;
  }
  ReplaceSpan(b.statement, kStatementMaxLength + 1, pos, count, text);
  RenormaliseStatement(s, {b.statement, new_length});
  return true;
}

void CheckTerminated(Session& s, std::string_view text, int number) {
  if (text.size() < kCheckpointLength) return;
  if (std::memchr(text.data(), '\0', kCheckpointLength) == nullptr) {
    s.reporter.ReportCheckpoint(number);
  }
}

}  // namespace qndx::statement
