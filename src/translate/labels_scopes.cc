/*
 * Takes definitions off the front of the current statement and writes or records what they stand
 * for. Steps that leave more to translate return the offset of the rest; those that do not
 * recognize their form return kNotClaimed or false, so another step can try. Label counters and
 * the scope stack live in operands.pass, where operand rewriting finds them for references such as
 * "@" and "^". OpenWith pushes a scope that CloseWith later pops, except in its one-statement
 * form, which pops its own.
 */
#include "translate/labels_scopes.h"

#include <array>
#include <string>
#include <string_view>

#include "common/text.h"
#include "control/external_calls.h"
#include "control/generated_names.h"
#include "control/open_structures.h"
#include "control/operand_rewrite.h"
#include "control/operand_state.h"
#include "control/registers.h"
#include "diag/messages.h"
#include "labels/label_store.h"
#include "labels/packages.h"
#include "session/session.h"
#include "statement/statement_starts.h"
#include "statement/statement_text.h"
#include "translate/dispatcher.h"
#include "translate/procedures.h"

namespace qndx::translate {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Word characters, "^" and "~".
constexpr std::array<bool, 256> kLabelNameChars = [] {
  // Starts from a copy of the word table. The two added marks may stand in a name because
  // RewriteOperand replaces them before the name is recorded.
  std::array<bool, 256> t = kWordCharTable;
  t['^'] = t['~'] = true;
  return t;
}();

bool IsLabelNameChar(char c) { return kLabelNameChars[static_cast<unsigned char>(c)]; }

// Words that a single ":" makes a segment prefix or a one-line redirection.
bool IsPrefixWord(std::string_view name) {
  if (control::IsSegmentRegisterName(name)) return true;
  static constexpr std::string_view kWords[] = {"CONST", "TEXT", "VAR"};
  for (const std::string_view word : kWords) {
    if (EqualsIgnoreCase(name, word)) return true;
  }
  return false;
}

// Writes a generated label's definition line.
void DefineGenerated(Session& s, std::string_view suffix, uint32_t number) {
  std::string line(control::MakeName(s, suffix, number).text());
  line += ':';
  s.emitter.EmitLine(line);
}

struct SegmentPrefix {
  std::string_view prefix;
  std::string_view line;
};

constexpr SegmentPrefix kSegmentPrefixes[] = {
    {"CS:", "DB 2EH;CS:"}, {"DS:", "DB 3EH;DS:"}, {"ES:", "DB 26H;ES:"},
    {"FS:", "DB 64H;FS:"}, {"GS:", "DB 65H;GS:"}, {"SS:", "DB 36H;SS:"},
};

struct ReturnForm {
  std::string_view statement;
  control::ReturnLabel kind;
  std::string_view suffix;
  std::string_view carry;  // the flag instruction in front of the RET
};

constexpr ReturnForm kReturnForms[] = {
    {"RET", control::ReturnLabel::kRet, "_RET", ""},
    {"RETC", control::ReturnLabel::kRetc, "_RETC", "Clc"},
    {"RETS", control::ReturnLabel::kRets, "_RETS", "Stc"},
};

// Ties the list in the header to the table, because WriteSegmentPrefix tests the list first and
// then consumes three characters without checking that a row matched.
static_assert(statement::StartsCover(kSegmentPrefixStarts, kSegmentPrefixes,
                                     [](const SegmentPrefix& p) { return p.prefix; }));

}  // namespace

statement::StepResult DefineLocalLabel(Session& s) {
  const std::string_view upper = s.statement.block.Upper();
  if (!upper.starts_with('@')) return statement::Verdict::kNotClaimed;
  control::PassNames& names = s.operands.pass;
  if (upper.size() >= 2 && upper[1] == ':') {
    // Counting up before use makes the first label number 1 and leaves the counter at the latest
    // definition, the one a plain "@" refers to.
    DefineGenerated(s, "_LOC_", ++names.anonymous_locals);
    return {statement::Verdict::kRestContinues, 2};
  }
  if (upper.size() >= 3 && IsLetter(upper[1]) && upper[2] == ':') {
    const char letter = ToUpper(upper[1]);
    const char suffix[] = {'_', 'L', 'O', 'C', letter};
    // "@c:" uses slot 2 and the suffix "_LOCC". The array has no terminating null, so its size is
    // passed along.
    DefineGenerated(s, {suffix, sizeof(suffix)}, ++names.lettered_locals[letter - 'A']);
    return {statement::Verdict::kRestContinues, 3};
  }
  const auto number_like = [](char c) { return IsDigit(c) || c == '-'; };
  if (upper.size() >= 2 && number_like(upper[1])) {
    s.reporter.ReportMessage(diag::msg::kIllegalLocalLabel);
  } else if (upper.size() >= 3 && IsLetter(upper[1]) && number_like(upper[2])) {
    s.reporter.ReportMessage(diag::msg::kIllegalLetterLabel);
  }
  return statement::Verdict::kNotClaimed;
}

statement::StepResult WriteSegmentPrefix(Session& s) {
  const std::string_view upper = s.statement.block.Upper();
  if (!statement::StartsWithOneOf(upper, kSegmentPrefixStarts))
    return statement::Verdict::kNotClaimed;
  if (upper.size() > 3 && (upper[3] == '=' || upper[3] == '['))
    return statement::Verdict::kNotClaimed;
  for (const SegmentPrefix& prefix : kSegmentPrefixes) {
    if (upper.starts_with(prefix.prefix)) s.emitter.EmitLine(prefix.line);
  }
  return {statement::Verdict::kRestContinues, 3};
}

statement::StepResult DefineStatementLabel(Session& s) {
  const std::string_view statement = s.statement.block.Statement();
  size_t n = 0;
  while (n < statement.size() && IsLabelNameChar(statement[n])) ++n;
  if (n == 0 || n == statement.size() || statement[n] != ':')
    return statement::Verdict::kNotClaimed;
  const char after = n + 1 < statement.size() ? statement[n + 1] : '\0';
  if (after == '=' || after == '[') return statement::Verdict::kNotClaimed;
  // Segment prefixes and redirections are never labels: library mode skips
  // their steps but must not record "ES" or "CONST" as a label.
  if (IsPrefixWord(statement.substr(0, n))) return statement::Verdict::kNotClaimed;

  std::array<char, kLineCapacity> rewritten;
  CopyText(statement.substr(0, n + 1), rewritten.data(), rewritten.size());
  control::RewriteOperand(s, rewritten);
  // The rewrite works in the buffer and may change the length, so the name is measured anew up to
  // the terminating null.
  std::string_view name(rewritten.data());
  if (name.ends_with(':')) name.remove_suffix(1);

  // Counted in the original statement, not in the rewritten name: "^Loop:" inside Draw becomes
  // "Draw_Loop:", yet the rest begins at 6.
  size_t rest = n + 1;
  if (after == ':') {
    DefineProcedure(s, name);
    s.operands.pass.scopes.Push(QualifyDefinedName(s, name));
    rest = n + 2;
  } else if (after == '.') {
    DefineProcedure(s, name);
    rest = n + 2;
  } else if (!name.empty()) {
    s.labels.DefineLabel(name, labels::kTypeCodeLabel, labels::kNoOffset,
                         control::CurrentPackage(s));
  }
  // Asked after DefineProcedure, because defining a used procedure can switch emission on; asked
  // earlier, its label line would be lost.
  if (!LibraryDropsCode(s)) {
    s.emitter.EmitParts({labels::DefinitionPrefix(s.packages, name), name, ":"});
  }
  return {statement::Verdict::kRestContinues, rest};
}

statement::StepResult OpenWith(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("WITH ")) return statement::Verdict::kNotClaimed;
  // The copy is translated below, where the work buffer may be reused.
  std::array<char, kLineCapacity> copy;
  // Rewritten before the push, so "^" in the name still means the enclosing scope: "^Row" inside
  // Screen becomes "Screen_Row".
  const size_t length =
      CopyText(control::RewriteOperandCopy(s, b.Statement().substr(5)), copy.data(), copy.size());
  const std::string_view text(copy.data(), length);
  const size_t end = text.find_first_of(" /");
  s.operands.pass.scopes.Push(text.substr(0, end));
  if (end == std::string_view::npos || text[end] != ' ') {
    // The scope stays open for ENDWITH to close, and its place is kept until then.
    s.structure.pass.withs.push_back(control::CurrentPlace(s));
    return end == std::string_view::npos ? statement::Verdict::kEndsLine
                                         : statement::Verdict::kGoOn;
  }

  std::string_view rest = text.substr(end + 1);
  // The length and blank tests keep a word such as "DONE" whole. "DO Nop" loses three characters,
  // a bare "DO" two.
  if (StartsWithIgnoreCase(rest, "DO") && (rest.size() == 2 || rest[2] == ' ')) {
    rest.remove_prefix(rest.size() == 2 ? 2 : 3);
  }
  TranslateNested(s, rest);
  // The scope ends here, so this form makes no entry in withs and takes no ENDWITH.
  s.operands.pass.scopes.Pop();
  return statement::Verdict::kEndsLine;
}

bool IsWithStatement(const Session& s) { return s.statement.block.Upper().starts_with("WITH "); }

bool CloseWith(Session& s) {
  if (s.statement.block.Upper() != "ENDWITH") return false;
  s.operands.pass.scopes.Pop();
  // Calling pop_back on an empty vector is undefined, so an ENDWITH without an open WITH must not
  // reach it.
  if (!s.structure.pass.withs.empty()) s.structure.pass.withs.pop_back();
  return true;
}

bool WriteReturnLabel(Session& s) {
  const std::string_view upper = s.statement.block.Upper();
  for (const ReturnForm& form : kReturnForms) {
    if (upper != form.statement) continue;
    uint32_t& counter = s.operands.pass.return_counters[static_cast<size_t>(form.kind)];
    DefineGenerated(s, form.suffix, ++counter);
    if (!form.carry.empty()) {
      s.emitter.EmitLine(form.carry);
      // The whole statement is replaced, so the RET passed on follows the label and the flag
      // instruction. The function returns right after, so upper, taken from the old text, is not
      // used again.
      statement::RewriteStatement(s, 0, s.statement.block.statement_length, "RET");
    }
    return true;
  }
  return false;
}

}  // namespace qndx::translate
