/*
 * Translates statements that move data through registers or the stack, and two that wrap the rest
 * of their line, REP( and PUSH(. The translators match keywords on the upper-case statement but
 * cut operands from the original text, so the letter case written by the user survives. Simple
 * moves go to the emitter as templates, while the wrapping forms copy the rest of the line and
 * hand it back to the dispatcher. Returning false leaves the statement to others; once a keyword
 * has matched, faulty operands are reported and the statement still counts as claimed.
 */
#include "translate/register_statements.h"

#include <array>
#include <cstring>
#include <string>

#include "common/text.h"
#include "control/generated_names.h"
#include "control/operand_rewrite.h"
#include "control/operand_state.h"
#include "diag/messages.h"
#include "session/session.h"
#include "session/virtual_stack.h"
#include "statement/statement_starts.h"
#include "statement/statement_state.h"
#include "translate/dispatcher.h"
#include "translate/push_lists.h"

namespace qndx::translate {

namespace {

// Works relative to the current width, so nested raises add up and a negative amount undoes one.
// Without pretty_indent it does nothing.
void RaiseIndent(Session& s, int by) {
  if (s.settings.pretty_indent) s.writer.set_indent_width(s.writer.indent_width() + by);
}

using Buffer = std::array<char, kLineCapacity>;

// The view points into buffer, which must therefore outlive it.
std::string_view CopyInto(std::string_view text, Buffer& buffer) {
  return {buffer.data(), CopyText(text, buffer.data(), buffer.size())};
}

// Position of the first ":" outside quotes, brackets and parentheses.
size_t PairColon(std::string_view text) {
  bool quoted = false;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A doubled quote inside a string flips the state twice and so stays inside it.
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '[' || c == '(') ++depth;
    if (c == ']' || c == ')') --depth;
    // In "Tab[BX:2]:Lo" the first colon has depth 1 and is passed over; the pair splits at the
    // second.
    if (c == ':' && depth == 0) return i;
  }
  return std::string_view::npos;
}

// The operand two bytes further on: "+2" in front of its first "]", or
// "[2]" behind it.
std::string AdvanceByTwo(std::string_view operand) {
  std::string advanced(operand);
  const size_t bracket = advanced.find(']');
  if (bracket == std::string::npos) {
    advanced += "[2]";
  } else {
    advanced.insert(bracket, "+2");
  }
  return advanced;
}

// Views into the operand text, valid only as long as that text. hi is the part before the colon,
// as in DX:AX.
struct Pair {
  std::string_view hi;
  std::string_view lo;
};

std::optional<Pair> SplitPair(std::string_view text) {
  const size_t colon = PairColon(text);
  if (colon == std::string_view::npos) return std::nullopt;
  return Pair{text.substr(0, colon), text.substr(colon + 1)};
}

enum class DoubleForm : uint8_t { kLddi, kLdd, kSdd, kLddm, kSddm };

struct DoubleStatement {
  // The blank keeps "LDD " from matching an LDDI or LDDM statement, so the table's order does not
  // matter.
  std::string_view keyword;  // with its blank
  DoubleForm form;
  // Also chooses between the LDD and the SDD error message.
  bool pair_first;  // hi:lo is the first operand
};

constexpr DoubleStatement kDoubleStatements[] = {
    {"LDDI ", DoubleForm::kLddi, true},  {"LDD ", DoubleForm::kLdd, true},
    {"SDD ", DoubleForm::kSdd, false},   {"LDDM ", DoubleForm::kLddm, true},
    {"SDDM ", DoubleForm::kSddm, false},
};

// Ties the table to kDoubleMoveStarts in the header at compile time; a new keyword may need a new
// start there.
static_assert(statement::StartsCover(kDoubleMoveStarts, kDoubleStatements,
                                     [](const DoubleStatement& d) { return d.keyword; }));

struct DoubleTemplates {
  std::string_view low_immediate;
  std::string_view high_immediate;
  std::string_view push_double;
  std::string_view pop_word;
  std::string_view push_word;
  std::string_view pop_double;
  // In both word moves %1 is the source and %2 the destination, the reverse of the two immediate
  // templates.
  std::string_view load_word;
  std::string_view store_word;
};

constexpr DoubleTemplates kTasmDouble{"Mov Word Ptr %1,(%2) AND 0FFFFh",
                                      "Mov Word Ptr %1,(%2) SHR 16",
                                      "Push Dword Ptr %1",
                                      "Pop Word Ptr %1",
                                      "Push Word Ptr %1",
                                      "Pop Dword Ptr %1",
                                      "Mov %2,Word Ptr %1",
                                      "Mov Word Ptr %2,%1"};
constexpr DoubleTemplates kNasmDouble{"Mov Word %1,(%2) & 0FFFFh",
                                      "Mov Word %1,(%2) >> 16",
                                      "Push Dword %1",
                                      "Pop Word %1",
                                      "Push Word %1",
                                      "Pop Dword %1",
                                      "Mov %2,Word %1",
                                      "Mov Word %2,%1"};

void TranslateDouble(Session& s, const DoubleStatement& d, std::string_view operands) {
  const size_t comma = FindOutsideQuotes(operands, ',');
  const std::string_view first = operands.substr(0, comma);
  const std::string_view last =
      comma == std::string_view::npos ? std::string_view{} : operands.substr(comma + 1);
  // Without a comma no pair is looked for, so the empty last operand cannot reach a template.
  const std::optional<Pair> pair =
      comma == std::string_view::npos ? std::nullopt : SplitPair(d.pair_first ? first : last);
  if (!pair) {
    s.reporter.ReportMessage(d.pair_first ? diag::msg::kFreeIllegalLdd
                                          : diag::msg::kFreeIllegalSdd);
    return;
  }
  // NASM writes the size without PTR and its own shift and mask operators.
  const DoubleTemplates& k = s.options.nasm_syntax ? kNasmDouble : kTasmDouble;
  output::Emitter& e = s.emitter;
  switch (d.form) {
    case DoubleForm::kLddi:
      // The assembler does the splitting: 12345678h gives 5678h for lo and 1234h for hi.
      e.ExpandTemplate(k.low_immediate, pair->lo, last);
      e.ExpandTemplate(k.high_immediate, pair->hi, last);
      break;
    case DoubleForm::kLdd:
      // The pushed doubleword has its low word on top of the stack, so lo must be popped first.
      // The source is read whole before either half is written.
      e.ExpandTemplate(k.push_double, last);
      e.ExpandTemplate(k.pop_word, pair->lo);
      e.ExpandTemplate(k.pop_word, pair->hi);
      break;
    case DoubleForm::kSdd:
      // hi goes first so that lo ends up at the lower address, where the doubleword pop expects
      // the low word.
      e.ExpandTemplate(k.push_word, pair->hi);
      e.ExpandTemplate(k.push_word, pair->lo);
      e.ExpandTemplate(k.pop_double, first);
      break;
    case DoubleForm::kLddm:
      e.ExpandTemplate(k.load_word, last, pair->lo);
      // Memory holds the low word first, so hi comes from two bytes further on. No stack is used,
      // but the source address is evaluated twice.
      e.ExpandTemplate(k.load_word, AdvanceByTwo(last), pair->hi);
      break;
    case DoubleForm::kSddm:
      e.ExpandTemplate(k.store_word, pair->lo, first);
      e.ExpandTemplate(k.store_word, pair->hi, AdvanceByTwo(first));
      break;
  }
}

// RMOV dest,src; RMOV(reg) dest,src; SMOV dest,src. The separator is the
// first "," outside quotes, else ":=".
void TranslateRegisterMove(Session& s, std::string_view reg, std::string_view operands,
                           bool through_stack) {
  size_t separator = FindOutsideQuotes(operands, ',');
  size_t width = 1;
  if (separator == std::string_view::npos) {
    // Only tried when there is no comma, so a ":=" in a statement with a comma stays part of an
    // operand.
    separator = FindPairOutsideQuotes(operands, ':', '=');
    width = 2;
  }
  if (separator == std::string_view::npos) {
    s.reporter.ReportMessage(through_stack ? diag::msg::kFreeSmovComma : diag::msg::kFreeRmovComma);
    return;
  }
  const std::string_view destination = operands.substr(0, separator);
  const std::string_view source = operands.substr(separator + width);
  if (through_stack) {
    // reg plays no part here: the value passes over the stack without a register in between. The
    // "//" separates the two instructions within one template.
    s.emitter.ExpandTemplate("Push %1//Pop %2", source, destination);
    return;
  }
  // The register's previous content is lost, AX for a plain RMOV.
  s.emitter.ExpandTemplate("Mov %1,%2", reg, source);
  s.emitter.ExpandTemplate("Mov %2,%1", reg, destination);
}

}  // namespace

std::optional<RepCount> ReadRepCount(std::string_view text) {
  const std::optional<NumberPrefix> n = ReadNumberPrefix(text);
  // overflow is tested so that a number past 32 bits cannot pass as a small count, and the sign
  // before the cast, which would turn a negative value into a large one.
  if (!n || n->negative || n->overflow || n->value <= 0 ||
      static_cast<uint32_t>(n->value) > kMaxRepCount) {
    return std::nullopt;
  }
  return RepCount{static_cast<uint32_t>(n->value), n->length};
}

bool TranslateRep(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("REP(")) return false;
  const std::string_view statement = b.Statement();
  const std::optional<RepCount> count = ReadRepCount(statement.substr(4));
  if (!count) {
    s.reporter.ReportMessage(diag::msg::kWrongRepNumber);
    return true;
  }
  // 4 is the length of "REP(". In "REP(2) Inc AX" the count has length 1, so start is 5, the ")",
  // and then 6.
  size_t start = 4 + count->length;
  // Whatever single character follows the count is skipped. The test keeps start within the
  // statement when the line ends right behind the count.
  if (start < statement.size()) ++start;  // normally ")"
  Buffer buffer;
  // Copied because the nested translations run on the same session and may replace the statement
  // block that this text is a view of.
  const std::string_view repeated = CopyInto(statement.substr(start), buffer);
  // Not lowered again here: the width is still raised on return.
  RaiseIndent(s, 3);
  for (uint32_t i = 0; i < count->count; ++i) TranslateNested(s, repeated);
  return true;
}

bool TranslatePushBlock(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("PUSH(")) return false;
  const std::string_view statement = b.Statement();
  // Sought before anything is written, so a missing ")" leaves no pushes without pops. The first
  // ")" ends the list, even if it belongs to an item.
  const size_t close = statement.find(')');
  if (close == std::string_view::npos) {
    s.reporter.ReportMessage(diag::msg::kPushWithoutClose);
    return true;
  }
  // An own copy, since the list is needed again for the pops after the inner line has been
  // translated.
  const std::string list(statement.substr(5, close - 5));
  Buffer buffer;
  const std::string_view inner = CopyInto(statement.substr(close + 1), buffer);
  {
    // Puts the statement block back at the closing brace, before the pops are written, so the
    // caller finds its statement unchanged.
    const SavedBlock<statement::StatementBlock> saved(s.vstack, s.statement.block,
                                                      statement::kStatementStateBlockSize);
    ExpandPushList(s, control::RewriteOperandCopy(s, list));
    RaiseIndent(s, 3);
    const char* line = s.statement.source.text();
    // The length is bounded by the capacity, so a line that fills the whole buffer without a
    // terminator is still read correctly.
    const std::string_view source(line, strnlen(line, s.statement.source.text_capacity()));
    // A mark inside quotes is text.
    if (FindOutsideQuotes(source, kUsageMark) != std::string_view::npos) {
      // The counter is raised before use, so every marked block gets a new number. The label comes
      // after the pushes: a jump to it repeats the body without pushing again.
      std::string label(
          control::MakeName(s, kUsageMarkSuffix, ++s.source.usage_mark_counter).text());
      label += ':';
      s.emitter.EmitLine(label);
    }
    TranslateLine(s, inner);
    RaiseIndent(s, -3);
  }
  ExpandPopList(s, control::RewriteOperandCopy(s, list));
  return true;
}

bool TranslateSegmentAssignment(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  // "=" must follow the register name directly; "DS = CS" is left to others.
  if (upper.size() < 3 || upper[2] != '=') return false;
  const std::string_view reg = upper.substr(0, 2);
  if (reg != "CS" && reg != "DS" && reg != "ES" && reg != "FS" && reg != "GS" && reg != "SS") {
    return false;
  }
  std::string_view value = b.Statement().substr(3);
  if (value.starts_with(' ')) value.remove_prefix(1);
  // Nothing has been written yet, so the statement can still be handed on.
  if (value.empty()) return false;
  // The stack is used because the processor has no move from one segment register to another, nor
  // of a constant into one.
  s.emitter.ExpandTemplate("Push %1", value);
  s.emitter.ExpandTemplate("Pop %1", b.Statement().substr(0, 2));
  return true;
}

bool TranslateDoubleMove(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  // LDD..., SDD..., RMOV and SMOV.
  if (upper.empty() || (upper[0] != 'L' && upper[0] != 'S' && upper[0] != 'R')) return false;
  const std::string_view statement = b.Statement();
  for (const DoubleStatement& d : kDoubleStatements) {
    if (!upper.starts_with(d.keyword)) continue;
    TranslateDouble(s, d, statement.substr(d.keyword.size()));
    return true;
  }
  if (upper.starts_with("RMOV(")) {
    const size_t close = statement.find(')', 5);
    if (close == std::string_view::npos) {
      s.reporter.ReportMessage(diag::msg::kFreeRmovParen);
      return true;
    }
    // The blank behind ")" is passed along and shows up in the output, as in "Mov  Var1,BX".
    TranslateRegisterMove(s, statement.substr(5, close - 5), statement.substr(close + 1), false);
    return true;
  }
  if (upper.starts_with("RMOV ")) {
    TranslateRegisterMove(s, "AX", statement.substr(5), false);
    return true;
  }
  if (upper.starts_with("SMOV ")) {
    TranslateRegisterMove(s, {}, statement.substr(5), true);
    return true;
  }
  return false;
}

}  // namespace qndx::translate
