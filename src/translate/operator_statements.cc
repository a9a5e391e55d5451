/*
 * Turns statements built on operator symbols into assembler text. A statement is recognized either
 * by a prefix operator or by the leftmost infix operator in its upper-case twin, whose position
 * then cuts the original text into a left and a right side. Where an operand is evaluated, that
 * happens before the instruction itself is written, because evaluation can emit code that has to
 * come first. The completion of one-operand instructions writes nothing: it extends the current
 * statement and lets it go on. Options, output and messages are all reached through the Session
 * passed in.
 */
#include "translate/operator_statements.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "control/moves.h"
#include "control/multiply.h"
#include "control/operand_evaluator.h"
#include "control/registers.h"
#include "diag/messages.h"
#include "session/session.h"
#include "statement/statement_starts.h"
#include "statement/statement_state.h"
#include "statement/statement_text.h"
#include "translate/dispatcher.h"

namespace qndx::translate {

namespace {

// The mnemonic ends in a blank because the operand is appended to it directly.
struct PrefixOperator {
  std::string_view op;
  std::string_view mnemonic;
  // A shift without a count shifts by one.
  bool count_one;
};

// No operator here is the beginning of another, so the order of the rows does not affect which one
// matches.
constexpr PrefixOperator kPrefixOperators[] = {
    {"--", "Dec ", false}, {"++", "Inc ", false}, {"=>", "Jmp ", false},
    {">>", "Shr ", true},  {"<<", "Shl ", true},
};

// How a matched operator is carried out. The kMnemonic rows share one path and differ only in
// their mnemonic; each other kind has its own branch in TranslateOperatorStatement.
enum class Infix : uint8_t { kMove, kMultiply, kSwap, kAddress, kMnemonic };

struct InfixOperator {
  std::string_view op;  // as it appears in the upper-case twin
  Infix kind;
  std::string_view mnemonic;  // for kMnemonic, with its blanks
};

// Tried in this order at each position; the leftmost position decides.
constexpr InfixOperator kInfixOperators[] = {
    {":=", Infix::kMove, ""},          {"*=", Infix::kMultiply, ""},
    {"<>", Infix::kSwap, ""},          {"->", Infix::kAddress, ""},
    {"+=", Infix::kMnemonic, "Add "},  {"-=", Infix::kMnemonic, "Sub "},
    {"&=", Infix::kMnemonic, "And "},  {"|=", Infix::kMnemonic, "Or  "},
    {">>", Infix::kMnemonic, "Ror "},  {"<<", Infix::kMnemonic, "Rol "},
    {"?=", Infix::kMnemonic, "Cmp "},  {">0>", Infix::kMnemonic, "Shr "},
    {"<0<", Infix::kMnemonic, "Shl "}, {">C>", Infix::kMnemonic, "Rcr "},
    {"<C<", Infix::kMnemonic, "Rcl "},
};

// One-operand instructions whose operand is repeated, and shifts by one.
constexpr std::string_view kRepeatedOperand[] = {"XOR ", "ADD ", "SUB ", "OR ", "TEST "};
constexpr std::string_view kShiftByOne[] = {"SHL ", "SHR ", "SAR ", "RCL ", "RCR ", "ROL ", "ROR "};

// Compares the header's start list with the table at compile time; a new prefix operator has to be
// entered in both.
static_assert(statement::StartsCover(kPrefixOperatorStarts, kPrefixOperators,
                                     [](const PrefixOperator& p) { return p.op; }));
static_assert(statement::StartsCover(kOneOperandStarts, kRepeatedOperand,
                                     [](std::string_view w) { return w; }));
static_assert(statement::StartsCover(kOneOperandStarts, kShiftByOne,
                                     [](std::string_view w) { return w; }));

// The position is found in the upper-case twin but used to cut the original statement, so both
// must match character for character. The pointer leads into the constant table and stays valid.
struct Match {
  size_t position;
  const InfixOperator* op;
};

// The characters that FindInfixOperator stops at: the quote and the first
// characters of the operators.
constexpr std::array<bool, 256> kInfixStops = [] {
  std::array<bool, 256> stops{};
  stops['\''] = true;
  for (const InfixOperator& op : kInfixOperators) {
    stops[static_cast<unsigned char>(op.op[0])] = true;
  }
  return stops;
}();

// Position goes before table order: "AX+=BX:=CX" yields position 2 and "+=", although ":=" stands
// earlier in the table.
std::optional<Match> FindInfixOperator(std::string_view upper) {
  bool quoted = false;
  for (size_t i = 0; i < upper.size(); ++i) {
    // Passes over characters that cannot start an operator with one lookup. The cast keeps bytes
    // above 127 from becoming negative indexes where char is signed.
    if (!kInfixStops[static_cast<unsigned char>(upper[i])]) continue;
    // A doubled quote inside a string toggles twice and leaves the state as it was. After an
    // unclosed quote the rest of the line counts as quoted.
    if (upper[i] == '\'') quoted = !quoted;
    if (quoted) continue;
    const std::string_view at = upper.substr(i);
    // When "<>" ends the text, the search goes on and finds nothing, so "AX<>" stays unclaimed,
    // whereas "AX:=" is claimed and reported as lacking a side.
    for (const InfixOperator& op : kInfixOperators) {
      if (at[0] != op.op[0] || !at.starts_with(op.op)) continue;
      // A swap needs text behind it.
      if (op.kind == Infix::kSwap && at.size() == op.op.size()) continue;
      return Match{i, &op};
    }
  }
  return std::nullopt;
}

// Removes one blank at most, and only in front. In "AX += 5" the right side becomes "5", while the
// left keeps its blank and gives "Add AX ,5".
std::string_view SkipOneBlank(std::string_view text) {
  if (text.starts_with(' ')) text.remove_prefix(1);
  return text;
}

control::RegisterKind KindOf(std::string_view text) {
  return control::ClassifyRegister(TrimBlanks(text)).kind;
}

using Buffer = std::array<char, kLineCapacity>;

// The right side of a mnemonic form as an operand (left is its context);
// an empty right is 1. The value may refer to operand.
control::OperandValue EvaluateRight(Session& s, std::string_view right, std::string_view left,
                                    Buffer& operand) {
  if (right.empty()) right = "1";
  CopyText(right, operand.data(), operand.size());
  return control::EvaluateOperand(s, operand, left);
}

// mnemonic + left + "," with WriteText, then the evaluated right with
// EmitLine.
void EmitMnemonicForm(Session& s, std::string_view mnemonic, const std::string& left,
                      std::string_view right) {
  Buffer operand;
  // Must precede WriteText, since the right side may emit code: "AX+=BX:=CX" needs "Mov BX,CX"
  // ahead of "Add AX,BX". The buffer is local to this function because the value may point into it
  // until EmitLine has read it.
  const control::OperandValue value = EvaluateRight(s, right, left, operand);
  std::string head(mnemonic);
  head += left;
  head += ',';
  s.writer.WriteText(head);
  s.emitter.EmitLine(value.text());
}

// The blank is part of each size word, so "Word [p]" counts as sized but a name such as "Wordy"
// does not.
bool StartsWithSize(std::string_view operand) {
  for (const std::string_view size : {"BYTE ", "WORD ", "DWORD ", "QWORD ", "TBYTE "}) {
    if (StartsWithIgnoreCase(TrimLeadingBlanks(operand), size)) return true;
  }
  return false;
}

// left -> right: left receives the address of right. A segment register
// cannot take one (Lea rejects it), so that is reported. Under NASM syntax
// Lea needs a memory operand and a store into memory its size: an address
// is a word in real mode and a double word under the extenders.
void LoadAddress(Session& s, const std::string& left, std::string_view right) {
  const control::RegisterKind kind = KindOf(left);
  if (kind == control::RegisterKind::kSegment) {
    // Leaves before the right side is evaluated, so a refused statement emits no code.
    s.reporter.ReportMessage(diag::msg::kFreeAddressIntoSegment);
    return;
  }
  const bool nasm = s.options.nasm_syntax;
  Buffer operand;
  const control::OperandValue value = EvaluateRight(s, right, left, operand);
  const std::string_view address = value.text();
  if (kind == control::RegisterKind::kGeneral) {
    // Brackets are added only where there are none: "Msg" becomes "[Msg]", but "[Msg+BX]" stays as
    // written.
    const bool bracket = nasm && address.find('[') == std::string_view::npos;
    s.emitter.ExpandTemplate(bracket ? "Lea %1,[%2]" : "Lea %1,%2", left, address);
  } else if (!nasm || StartsWithSize(left)) {
    // A size written by the user is kept, whatever the target's address width.
    s.emitter.ExpandTemplate("Mov %1,OFFSET %2", left, OffsetOperand(s, address));
  } else {
    s.emitter.ExpandTemplate(s.target.target_mode == output::TargetMode::kRealMode
                                 ? "Mov Word %1,OFFSET %2"
                                 : "Mov Dword %1,OFFSET %2",
                             left, OffsetOperand(s, address));
  }
}

}  // namespace

// The result is a view into the given text, so that text must outlive it. "[]" is too short to
// hold a name and comes back unchanged, as does "[a][b]", whose inner part "a][b" still contains
// brackets.
std::string_view OffsetOperand(const Session& s, std::string_view address) {
  if (!s.options.nasm_syntax || address.size() < 3 || address.front() != '[' ||
      address.back() != ']') {
    return address;
  }
  const std::string_view inner = address.substr(1, address.size() - 2);
  return inner.find_first_of("[]") == std::string_view::npos ? inner : address;
}

// Emits nothing. An operator without an operand gives an empty view, which is not the same as no
// value.
std::optional<std::string_view> PrefixOperatorOperand(std::string_view statement) {
  for (const PrefixOperator& p : kPrefixOperators) {
    if (statement.starts_with(p.op)) return SkipOneBlank(statement.substr(p.op.size()));
  }
  return std::nullopt;
}

bool TranslatePrefixOperator(Session& s) {
  return TranslatePrefixStatement(s, s.statement.block.Statement());
}

// Once a prefix matches, the statement is claimed. The operand is evaluated before the mnemonic is
// written, so "++AX(5)" gives "Mov AX,5" and then "Inc AX".
bool TranslatePrefixStatement(Session& s, std::string_view statement) {
  for (const PrefixOperator& p : kPrefixOperators) {
    if (!statement.starts_with(p.op)) continue;
    const std::string_view text = SkipOneBlank(statement.substr(p.op.size()));
    // Declared outside the branches because the evaluated value may refer to it until the line has
    // been emitted.
    Buffer operand;
    std::optional<control::OperandValue> evaluated;
    if (text.size() < operand.size() && text.find('\0') == std::string_view::npos &&
        control::StandsForItself(s, text, TextSummary(text))) {
      // An operand that stands for itself is its own value: no working copy.
      evaluated.emplace(control::OperandValue::Same(text));
    } else {
      CopyText(text, operand.data(), operand.size());
      evaluated.emplace(control::EvaluateOperand(s, operand, {}));
    }
    const control::OperandValue& value = *evaluated;
    s.writer.WriteText(p.mnemonic);
    // The evaluated text is searched, not the source. ">>AX,CL" already has its count; ">>AX" gets
    // ",1".
    if (p.count_one && FindOutsideQuotes(value.text(), ',') == std::string_view::npos) {
      std::string shifted(value.text());
      shifted += ",1";
      s.emitter.EmitLine(shifted);
    } else {
      s.emitter.EmitLine(value.text());
    }
    return true;
  }
  return false;
}

bool TranslateOperatorStatement(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::optional<Match> match = FindInfixOperator(b.Upper());
  if (!match) return false;
  // Copied because right is a view into it and has to stay valid while the calls below evaluate
  // and emit.
  const std::string statement(b.Statement());
  const std::string left = statement.substr(0, match->position);
  const std::string_view right =
      std::string_view(statement).substr(match->position + match->op->op.size());
  // Only the mnemonic forms have a meaning for an empty right side (1).
  if (TrimBlanks(left).empty() ||
      (match->op->kind != Infix::kMnemonic && TrimBlanks(right).empty())) {
    // The statement still counts as claimed, so the message takes the place of any output.
    s.reporter.ReportMessage(diag::msg::kOperatorSideMissing);
    return true;
  }
  switch (match->op->kind) {
    case Infix::kMove:
      control::CompileMove(s, TrimTrailingBlanks(left), right);
      break;
    case Infix::kMultiply:
      control::CompileMultiplyStatement(s, statement, match->position);
      break;
    case Infix::kSwap: {
      const std::string_view other = SkipOneBlank(right);
      const control::RegisterKind l = KindOf(left);
      const control::RegisterKind r = KindOf(other);
      using control::RegisterKind;
      if (l == RegisterKind::kSegment || r == RegisterKind::kSegment ||
          (l == RegisterKind::kNone && r == RegisterKind::kNone)) {
        // The pops follow the order of the pushes, which is what exchanges the values: the first
        // pop gives %1 the value of %2 pushed last, the second gives %2 the old %1. XChg accepts
        // neither a segment register nor two memory operands.
        s.emitter.ExpandTemplate("Push %1//Push %2//Pop %1//Pop %2", left, other);
      } else {
        EmitMnemonicForm(s, "XChg ", left, other);
      }
      break;
    }
    case Infix::kAddress:
      LoadAddress(s, left, SkipOneBlank(right));
      break;
    case Infix::kMnemonic:
      EmitMnemonicForm(s, match->op->mnemonic, left, SkipOneBlank(right));
      break;
  }
  return true;
}

bool CompleteOneOperand(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  const auto one_operand = [&] { return FindOutsideQuotes(upper, ',') == std::string_view::npos; };
  // The trailing blank in each word keeps "ORG 100h" from matching "OR " and leaves a bare "XOR"
  // alone.
  for (std::string_view word : kRepeatedOperand) {
    if (!upper.starts_with(word)) continue;
    if (!one_operand()) return false;
    std::string completion(",");
    // Taken from the original text, not the twin, so "add bx" becomes "add bx,bx" in the user's
    // case.
    completion += b.Statement().substr(word.size());
    return statement::RewriteStatement(s, b.statement_length, 0, completion);
  }
  for (std::string_view word : kShiftByOne) {
    if (!upper.starts_with(word)) continue;
    return one_operand() && statement::RewriteStatement(s, b.statement_length, 0, ",1");
  }
  return false;
}

}  // namespace qndx::translate
