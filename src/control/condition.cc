#include "control/condition.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/text.h"
#include "control/condition_support.h"
#include "control/external_calls.h"
#include "control/generated_names.h"
#include "control/operand_evaluator.h"
#include "control/operand_rewrite.h"
#include "control/registers.h"
#include "diag/messages.h"
#include "labels/label_store.h"
#include "session/session.h"

namespace qndx::control {

namespace condition {

namespace {
constexpr std::string_view kConditionCodeTable = "S B A NEE BEAENSS L G NEE LEGENS";
static_assert(kConditionCodeTable.size() == 32);
}  // namespace

std::string_view JumpCode(uint8_t flags) {
  return kConditionCodeTable.substr(static_cast<size_t>(flags & 0x0F) * 2, 2);
}

}  // namespace condition

namespace {

namespace cf = condition;
using R = ConditionResult;
constexpr size_t npos = std::string_view::npos;

// ---------------------------------------------------------------------------
// Operand classes

enum class OperandKind : uint8_t { kConstant, kRegister, kVariable, kOther };

struct OperandClass {
  OperandKind kind = OperandKind::kOther;
  int32_t value = 0;
};

// A number begins with a decimal digit (after its "-" signs), so that names
// such as AH or BEH are never read as hexadecimal numbers.
bool StartsAsNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == '-') ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// ST and ST(n).
bool IsFpuRegister(std::string_view text) {
  return text.size() >= 2 && ToUpper(text[0]) == 'S' && ToUpper(text[1]) == 'T' &&
         (text.size() == 2 || text[2] == '(');
}

// A number of up to nine decimal digits: its value, else -1.
int32_t ShortDecimal(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

OperandClass Classify(Session& s, std::string_view text) {
  if (const int32_t v = ShortDecimal(text); v >= 0) return {OperandKind::kConstant, v};
  if (StartsAsNumber(text)) {
    if (const std::optional<int32_t> v = ReadNumber(text)) return {OperandKind::kConstant, *v};
  }
  if (ClassifyRegister(text).kind != RegisterKind::kNone || IsFpuRegister(text)) {
    return {OperandKind::kRegister};
  }
  if (text.empty()) return {};
  const uint16_t package = CurrentPackage(s);
  const std::optional<labels::LabelRecord> record = s.labels.FindLabel(text, package);
  if (!record) return {};
  switch (record->type) {
    case labels::kTypeRefused:
    case labels::kTypeIntPositive:
    case labels::kTypeIntNegative:
    case labels::kTypeFloat:
      return {OperandKind::kConstant, s.labels.GetLabelValue(text, package).value};
    case labels::kTypeDataOther:
    case 0x3F:
      return {OperandKind::kVariable};
    default:
      return {};
  }
}

// Under NASM syntax memory operands stand in brackets, so a left operand
// that is neither a register nor bracketed ('a', a label's address, an
// expression) is an immediate; it cannot come first before a register or a
// memory operand.
bool ImmediateBeforeOperand(const Session& s, std::string_view left, OperandClass lc,
                            std::string_view right, OperandClass rc) {
  if (!s.options.nasm_syntax || lc.kind == OperandKind::kRegister) return false;
  if (left.empty() || left.find('[') != std::string_view::npos) return false;
  return rc.kind == OperandKind::kRegister || right.find('[') != std::string_view::npos;
}

// The relation of two constants under flags.
bool Decide(uint8_t flags, int32_t left, int32_t right) {
  if ((flags & cf::kBitTest) != 0) {
    left &= right;
    right = 0;
  }
  const bool is_signed = (flags & cf::kSigned) != 0;
  const auto less = [is_signed](int32_t a, int32_t b) {
    return is_signed ? a < b : static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
  };
  switch (flags & 7) {
    case cf::kNegative:
      return left < 0;
    case cf::kBelow:
      return less(left, right);
    case cf::kAbove:
      return less(right, left);
    case cf::kNotEqual:
      return left != right;
    case cf::kEqual:
      return left == right;
    case cf::kBelowOrEqual:
      return !less(right, left);
    case cf::kAboveOrEqual:
      return !less(left, right);
    default:
      return left >= 0;
  }
}

// "Jcc %1" with the condition code written over cc.
void EmitConditionalJump(Session& s, uint8_t flags, std::string_view target) {
  s.emitter.EmitParts({"J", cf::JumpCode(flags), " ", target});
}

void EmitJump(Session& s, std::string_view target) { s.emitter.EmitParts({"Jmp ", target}); }

// The results of the parts of a condition that jump to one target.
struct PartTally {
  uint32_t emitted = 0;
  R last = R::kNeverJumps;

  void Add(R result) {
    last = result;
    if (result == R::kCodeEmitted) ++emitted;
  }
  // A last part decided as always jumping needs its jump when earlier parts
  // emitted code.
  R Finish(Session& s, std::string_view target) const {
    if (last == R::kAlwaysJumps && emitted > 0) EmitJump(s, target);
    return emitted > 0 ? R::kCodeEmitted : last;
  }
};

// ---------------------------------------------------------------------------
// Compound conditions

// twin, when not null, says that input is normalised already and is its
// upper-case twin (which may be input itself).
R Compound(Session& s, std::string_view input, std::string_view target, bool is_signed, bool negate,
           bool report_parens, std::string_view twin = {});

// A compound compilation inside another one: its working block is charged
// on the virtual stack.
R NestedCompound(Session& s, std::string_view text, std::string_view target, bool is_signed,
                 bool negate, bool report_parens) {
  const VirtualCharge block(s.vstack, kCompoundBlockSize);
  return Compound(s, text, target, is_signed, negate, report_parens);
}

R Simple(Session& s, std::string_view text, std::string_view upper, std::string_view target,
         bool is_signed, bool negate);

// ---------------------------------------------------------------------------
// Comparisons

// An operand that no rewrite and no evaluation form would change, and that
// every buffer on its way holds whole.
bool IsPlainOperand(const Session& s, std::string_view text) {
  if (!s.statement.screen_steps || text.size() >= kComparedOperandCapacity - 1) return false;
  const TextSummary summary(text);
  return !OperandRewriteMayApply(s, summary) && StandsForItself(s, text, summary);
}

// Compares the operands l and r after rewriting and evaluating working
// copies of them (exchanged when asked; flags are final). Out of line, so
// that plain comparisons carry no working buffers.
[[gnu::noinline]] R CompareEvaluated(Session& s, std::string_view l, std::string_view r,
                                     bool exchange, uint8_t flags, std::string_view target) {
  ComparedOperands& last = s.structure.last_compared;
  TextBuffer left_buffer;
  TextBuffer right_buffer;
  CopyInto(left_buffer, l);
  CopyInto(right_buffer, r);
  CopyText(left_buffer.data(), last.left.data(), last.left.size());
  CopyText(right_buffer.data(), last.right.data(), last.right.size());
  RewriteOperand(s, left_buffer);
  RewriteOperand(s, right_buffer);
  const OperandValue left_value = EvaluateOperand(s, left_buffer, right_buffer.data());
  const OperandValue right_value = EvaluateOperand(s, right_buffer, left_value.text());
  l = left_value.text();
  r = right_value.text();
  if (exchange) std::swap(l, r);
  return CompileCompareJump(s, l, r, flags, true, target);
}

// One comparison of two operand texts (either empty for the remembered one).
R CompareOperands(Session& s, std::string_view left_text, std::string_view right_text,
                  uint8_t relation, bool exchange, bool is_signed, bool negate,
                  std::string_view target) {
  uint8_t flags = static_cast<uint8_t>(relation | (is_signed ? cf::kSigned : 0));
  if ((left_text == "FLAG" || left_text == "FLAG ") && TrimBlanks(right_text).empty()) {
    // The flags of an earlier compare decide.
    EmitConditionalJump(s, negate ? cf::Negated(flags) : flags, target);
    return R::kCodeEmitted;
  }
  ComparedOperands& last = s.structure.last_compared;
  const std::string_view left = TrimBlanks(left_text);
  const std::string_view right = TrimBlanks(right_text);
  std::string_view l = left.empty() ? std::string_view(last.left.data()) : left;
  std::string_view r = right.empty() ? std::string_view(last.right.data()) : right;
  if (l.empty() || r.empty()) {
    // Nothing remembered stands in for the missing operand.
    s.reporter.ReportMessage(diag::msg::kComparisonOperandMissing);
    return R::kNeverJumps;
  }
  if (exchange) flags = cf::Exchanged(flags);
  if (negate) flags = cf::Negated(flags);
  if (!IsPlainOperand(s, l) || !IsPlainOperand(s, r)) {
    return CompareEvaluated(s, l, r, exchange, flags, target);
  }
  // Nothing rewrites or evaluates them: no working copies. A plain operand
  // fits where it is kept, and may be the one kept already.
  CopyText(l, last.left.data(), last.left.size());
  CopyText(r, last.right.data(), last.right.size());
  if (exchange) std::swap(l, r);
  return CompileCompareJump(s, l, r, flags, true, target);
}

struct OperatorSpan {
  size_t pos = 0;
  size_t length = 0;
};

// ">", "<", "&", "=", and the signs for "<=" and ">=" (0F3h, 0F2h).
constexpr std::array<bool, 256> kOperatorChars = [] {
  std::array<bool, 256> t{};
  for (const unsigned char c : {'>', '<', '&', '=', '\xF2', '\xF3'}) t[c] = true;
  return t;
}();

bool IsOperatorChar(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (!kOperatorChars[c]) return false;
  return c != '=' || !(i > 0 && text[i - 1] == ':');
}

// Finds the operators outside quotes (two operator characters in a row
// form one); returns their count, at most three.
size_t FindOperators(std::string_view text, std::array<OperatorSpan, 3>& found) {
  size_t count = 0;
  for (size_t i = 0; i < text.size() && count < found.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\'') {
      // Quoted text is passed over to its closing quote.
      const size_t close = text.find('\'', i + 1);
      if (close == npos) break;
      i = close;
      continue;
    }
    if (!IsOperatorChar(text, i)) continue;
    const size_t length = i + 1 < text.size() && IsOperatorChar(text, i + 1) ? 2 : 1;
    found[count++] = {i, length};
    i += length - 1;
  }
  return count;
}

// An operator as a relation and the span of text it covers.
struct Relation {
  uint8_t flags = 0;
  size_t begin = 0;
  size_t end = 0;
};

Relation Recognise(std::string_view text, OperatorSpan op) {
  const size_t p = op.pos;
  if (op.length == 2) {
    const std::string_view pair = text.substr(p, 2);
    if (pair == "<=" || pair == "=<") return {cf::kBelowOrEqual, p, p + 2};
    if (pair == ">=" || pair == "=>") return {cf::kAboveOrEqual, p, p + 2};
    if (pair == "==") return {cf::kEqual, p, p + 2};
    if (pair == "<>") return {cf::kNotEqual, p, p + 2};
  }
  switch (static_cast<unsigned char>(text[p])) {
    case 0xF3:
      return {cf::kBelowOrEqual, p, p + 1};
    case 0xF2:
      return {cf::kAboveOrEqual, p, p + 1};
    case '<':
      return {cf::kBelow, p, p + 1};
    case '>':
      return {cf::kAbove, p, p + 1};
    case '&':
      return {cf::kNotEqual | cf::kBitTest, p, p + 1};
    default:  // "="
      if (p > 0 && text[p - 1] == '!') return {cf::kNotEqual, p - 1, p + 1};
      return {cf::kEqual, p, p + 1};
  }
}

// a op1 x op2 b.
R DoubleComparison(Session& s, std::string_view text, const Relation& first, const Relation& second,
                   std::string_view target, bool is_signed, bool negate) {
  const std::string_view a = text.substr(0, first.begin);
  const size_t x_end = std::max(second.begin, first.end);
  const std::string_view x = text.substr(first.end, x_end - first.end);
  const std::string_view b = text.substr(second.end);
  PartTally tally;
  if (!negate) {
    // The first half jumps over the second when it fails.
    const GeneratedName skip = NewStructLabel(s);
    const R r1 = CompareOperands(s, a, x, first.flags, true, is_signed, true, skip.text());
    if (r1 == R::kAlwaysJumps) return R::kNeverJumps;
    tally.Add(r1);
    tally.Add(CompareOperands(s, x, b, second.flags, false, is_signed, false, target));
    const R result = tally.Finish(s, target);
    if (r1 == R::kCodeEmitted) DefineLabel(s, skip.text());
    return result;
  }
  const R r1 = CompareOperands(s, a, x, first.flags, true, is_signed, true, target);
  tally.Add(r1);
  if (r1 != R::kAlwaysJumps) {
    tally.Add(CompareOperands(s, x, b, second.flags, false, is_signed, true, target));
  }
  return tally.Finish(s, target);
}

// ---------------------------------------------------------------------------
// Flag names, CXZ and the keyboard

// Length of a flag condition name at the start of upper: an optional N and
// a condition code, followed by the end or a blank.
std::optional<size_t> FlagNameLength(std::string_view upper) {
  static constexpr std::string_view kTwoLetter[] = {"AE", "BE", "GE", "LE", "PE", "PO"};
  static constexpr std::string_view kOneLetter = "ABCEGLOPSZ";
  const size_t i = upper.starts_with('N') ? 1 : 0;
  size_t length = 0;
  for (const std::string_view code : kTwoLetter) {
    if (upper.substr(i, 2) == code) length = i + 2;
  }
  if (length == 0 && i < upper.size() && kOneLetter.find(upper[i]) != npos) length = i + 1;
  if (length == 0 || (length < upper.size() && upper[length] != ' ')) return std::nullopt;
  return length;
}

// "J" and the name as written; negated by removing or inserting the N.
// The parity jumps have no N forms: not PE is PO and not PO is PE.
R EmitFlagJump(Session& s, std::string_view name, bool negate, std::string_view target) {
  char mnemonic[8] = {'J'};
  size_t n = 1;
  if (negate && ToUpper(name[0]) == 'N') {
    name.remove_prefix(1);
  } else if (negate) {
    mnemonic[n++] = 'N';
  }
  n += CopyText(name, mnemonic + n, sizeof(mnemonic) - n);
  std::string_view jump(mnemonic, n);
  if (EqualsIgnoreCase(jump, "JNPE")) jump = "JPO";
  if (EqualsIgnoreCase(jump, "JNPO")) jump = "JPE";
  s.emitter.ExpandTemplate("%1 %2", jump, target);
  return R::kCodeEmitted;
}

// CX is zero. There is no negated JCXZ: the negated test jumps over an
// unconditional jump.
R EmitCxzJump(Session& s, bool negate, std::string_view target) {
  if (!negate) {
    s.emitter.ExpandTemplate("JCXZ %1", target);
    return R::kCodeEmitted;
  }
  const GeneratedName skip = NewStructLabel(s);
  s.emitter.ExpandTemplate("JCXZ %1", skip.text());
  EmitJump(s, target);
  DefineLabel(s, skip.text());
  return R::kCodeEmitted;
}

R KeyPressed(Session& s, bool keep_ax, bool negate, std::string_view target) {
  if (s.target.target_mode == output::TargetMode::kRealMode) {
    s.emitter.ExpandTemplate(keep_ax ? "Push AX//Mov AH,1//Int 16h//Pop AX" : "Mov AH,1//Int 16h");
  } else {
    s.emitter.ExpandTemplate(keep_ax ? "Push AX//Mov ~AH,1//Mov AL,16h//Int 33h//Pop AX"
                                     : "Mov ~AH,1//Mov AL,16h//Int 33h");
  }
  return EmitFlagJump(s, "NZ", negate, target);
}

// ---------------------------------------------------------------------------
// Membership

// The position of the IN of "x IN[...]" or "x NIN[...]" in upper: the first
// "IN]", else the first "IN[", that stands after a blank (or after the N of
// NIN after a blank).
std::optional<size_t> FindMembership(std::string_view upper) {
  for (const std::string_view needle : {std::string_view("IN]"), std::string_view("IN[")}) {
    for (size_t p = FindTextOutsideQuotes(upper, needle); p != npos;
         p = FindTextOutsideQuotes(upper, needle, p + 1)) {
      if (p >= 2 && (upper[p - 1] == ' ' || (upper[p - 1] == 'N' && upper[p - 2] == ' '))) {
        return p;
      }
    }
  }
  return std::nullopt;
}

R Membership(Session& s, std::string_view text, std::string_view upper, size_t in,
             std::string_view target, bool is_signed, bool negate) {
  if (upper[in - 1] == 'N') negate = !negate;
  const bool lower_open = text[in + 2] == ']';
  std::string_view list = text.substr(in + 3);
  const char last = text.back();
  if (last != ']' && last != '[') s.reporter.ReportMessage(diag::msg::kInBracketMissing);
  const bool upper_open = last == '[';
  if (!list.empty()) list.remove_suffix(1);

  TextBuffer tested;
  CopyInto(tested, TrimBlanks(text.substr(0, in - 1)));
  RewriteOperand(s, tested);
  const OperandValue value = EvaluateOperand(s, tested, {});

  std::optional<GeneratedName> skip;
  if (negate) skip.emplace(NewStructLabel(s));
  const std::string_view any_target = negate ? skip->text() : target;
  const std::vector<std::string_view> elements = SplitOutsideQuotes(list, ',');
  bool emitted = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    const bool last_element = i + 1 == elements.size();
    emitted |= CompileMembershipTest(s, value.text(), elements[i], last_element && negate,
                                     last_element ? target : any_target, lower_open, upper_open,
                                     is_signed) == R::kCodeEmitted;
  }
  if (negate) DefineLabel(s, skip->text());
  return emitted ? R::kCodeEmitted : R::kNeverJumps;
}

// ---------------------------------------------------------------------------
// Simple conditions

// A bare operand: true when not zero.
R OperandTest(Session& s, std::string_view text, std::string_view target, bool is_signed,
              bool negate) {
  TextBuffer operand;
  CopyInto(operand, text);
  RewriteOperand(s, operand);
  const OperandValue value = EvaluateOperand(s, operand, "0");
  if (value.replaced()) return NestedCompound(s, value.text(), target, is_signed, negate, true);
  uint8_t flags = static_cast<uint8_t>(cf::kNotEqual | (is_signed ? cf::kSigned : 0));
  if (negate) flags = cf::Negated(flags);
  return CompileCompareJump(s, value.text(), "0", flags, true, target);
}

// A simple condition; text is normalised and upper its upper-case twin.
R Simple(Session& s, std::string_view text, std::string_view upper, std::string_view target,
         bool is_signed, bool negate) {
  TextBuffer text_buffer;
  TextBuffer upper_buffer;
  while (upper.starts_with("NOT ")) {
    negate = !negate;
    text = LoadNormalised(text_buffer, text.substr(4));
    upper = UpperTwin(upper_buffer, text);
  }

  std::array<OperatorSpan, 3> ops;
  switch (FindOperators(text, ops)) {
    case 0:
      break;
    case 1: {
      const Relation r = Recognise(text, ops[0]);
      return CompareOperands(s, text.substr(0, r.begin), text.substr(r.end), r.flags, false,
                             is_signed, negate, target);
    }
    case 2:
      return DoubleComparison(s, text, Recognise(text, ops[0]), Recognise(text, ops[1]), target,
                              is_signed, negate);
    default:
      s.reporter.ReportMessage(diag::msg::kNotYetSupported);
      return R::kNeverJumps;
  }

  if (text.ends_with(":S") || text.ends_with(":s")) {
    return CompareOperands(s, text.substr(0, text.size() - 2), "0", cf::kNegative, false, is_signed,
                           negate, target);
  }
  if (text.ends_with(":NS") || text.ends_with(":ns")) {
    return CompareOperands(s, text.substr(0, text.size() - 3), "0", cf::kNotNegative, false,
                           is_signed, negate, target);
  }
  if (upper.starts_with("FLAG") || upper.starts_with('J')) {
    size_t from = upper.starts_with("FLAG") ? 4 : 1;
    if (from == 4 && from < upper.size() && upper[from] == ' ') ++from;
    if (const std::optional<size_t> length = FlagNameLength(upper.substr(from))) {
      return EmitFlagJump(s, text.substr(from, *length), negate, target);
    }
  }
  if (upper == "CXZ") return EmitCxzJump(s, negate, target);
  if (upper.starts_with("KEYPRESSED")) {
    return KeyPressed(s, upper.size() > 10 && upper[10] == 'P', negate, target);
  }
  if (const std::optional<size_t> in = FindMembership(upper)) {
    return Membership(s, text, upper, *in, target, is_signed, negate);
  }
  return OperandTest(s, text, target, is_signed, negate);
}

// ---------------------------------------------------------------------------
// Compound conditions

// The top-level connectives and the first parenthesised group.
struct Connectives {
  size_t and_pos = npos;    // at the A
  size_t or_pos = npos;     // at the O
  size_t open = npos;       // the "(" of the first group
  size_t close_end = npos;  // after its ")"
  bool has_paren = false;
  int depth = 0;  // at the end
};

// The characters that ScanConnectives looks at.
constexpr std::array<bool, 256> kConnectiveStops = [] {
  std::array<bool, 256> t{};
  for (const unsigned char c : {' ', '\'', '(', ')'}) t[c] = true;
  return t;
}();

Connectives ScanConnectives(std::string_view text, std::string_view upper) {
  Connectives c;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (!kConnectiveStops[static_cast<unsigned char>(ch)]) continue;
    if (ch == '\'') {
      // Quoted text is passed over to its closing quote.
      const size_t close = text.find('\'', i + 1);
      if (close == npos) break;
      i = close;
      continue;
    }
    if (ch == '(') {
      c.has_paren = true;
      if (c.depth == 0 && c.open == npos) c.open = i;
      ++c.depth;
    } else if (ch == ')') {
      c.has_paren = true;
      --c.depth;
      if (c.depth == 0 && c.open != npos && c.close_end == npos) c.close_end = i + 1;
    } else if (ch == ' ' && c.depth == 0) {
      // The first letter decides before the words are compared.
      const char next = i + 1 < upper.size() ? upper[i + 1] : '\0';
      if (next == 'A' && c.and_pos == npos && upper.substr(i + 1, 4) == "AND ") {
        c.and_pos = i + 1;
        i += 3;
      } else if (next == 'O' && c.or_pos == npos && upper.substr(i, 4) == " OR ") {
        c.or_pos = i + 1;
      }
    }
  }
  return c;
}

// AND binds more strongly than OR, negated or not: the first top-level OR
// splits the text, else the first top-level AND. Negation exchanges the
// roles of the two connectives.
R Compound(Session& s, std::string_view input, std::string_view target, bool is_signed, bool negate,
           bool report_parens, std::string_view twin) {
  TextBuffer text_buffer;
  TextBuffer upper_buffer;
  std::string_view text = input;
  PartTally tally;
  std::optional<GeneratedName> skip;
  bool skip_used = false;
  // text lies in text_buffer normalised, and upper is its twin.
  bool loaded = false;
  std::string_view upper;
  if (twin.data() != nullptr) {
    text = CopyInto(text_buffer, input);
    upper = twin.data() == input.data() ? text : CopyInto(upper_buffer, twin);
    loaded = true;
  }
  for (bool first = true;; first = false) {
    if (!loaded) text = LoadNormalised(text_buffer, text);
    if (text.empty()) {
      tally.last = R::kNeverJumps;
      break;
    }
    if (!loaded) upper = UpperTwin(upper_buffer, text);
    loaded = false;
    const Connectives c = ScanConnectives(text, upper);
    if (report_parens && first) {
      if (c.depth < 0) s.reporter.ReportMessage(diag::msg::kOpenParenExpected);
      if (c.depth > 0) s.reporter.ReportMessage(diag::msg::kCloseParenExpected);
    }

    if (c.and_pos == npos && c.or_pos == npos) {
      if (c.has_paren && upper.starts_with("NOT") && (text.size() == 3 || !IsWordChar(text[3]))) {
        negate = !negate;
        text = text.substr(3);
        continue;
      }
      // A group that is the whole text is stripped; text behind the group
      // makes the parentheses part of an operand.
      if (c.has_paren && text[0] == '(' &&
          (c.close_end == npos || TrimBlanks(text.substr(c.close_end)).empty())) {
        const size_t inner_end = c.close_end == npos ? text.size() : c.close_end - 1;
        text = text.substr(1, inner_end - 1);
        continue;
      }
      tally.Add(Simple(s, text, upper, target, is_signed, negate));
      break;
    }

    const bool is_or = c.or_pos != npos;
    const size_t split = is_or ? c.or_pos : c.and_pos;
    const std::string_view left = text.substr(0, split - 1);
    const std::string_view rest = text.substr(split + (is_or ? 2 : 3));
    const bool complex_left =
        (c.open != npos && c.open < split) || (is_or && c.and_pos != npos && c.and_pos < split);
    const auto compile_left = [&](std::string_view to, bool negated) {
      // The left part of a normalised text is normalised (it ends in front
      // of a blank outside quotes).
      return complex_left ? NestedCompound(s, left, to, is_signed, negated, false)
                          : Simple(s, left, upper.substr(0, left.size()), to, is_signed, negated);
    };
    if (is_or != negate) {
      // Either part jumps to the target.
      const R r = compile_left(target, negate);
      tally.Add(r);
      if (r == R::kAlwaysJumps) break;
    } else {
      // The left part jumps over the rest when it decides the whole.
      if (!skip) skip.emplace(NewStructLabel(s));
      const R r = compile_left(skip->text(), !negate);
      if (r == R::kAlwaysJumps) {
        tally.last = R::kNeverJumps;
        break;
      }
      tally.Add(r);
      skip_used |= r == R::kCodeEmitted;
    }
    // Behind the blank that follows the connective, the rest of a normalised
    // text is normalised, and the rest of its twin is its twin.
    const std::string_view after_blank = rest.substr(rest.starts_with(' ') ? 1 : 0);
    loaded = !after_blank.empty() && after_blank[0] != ' ' && after_blank[0] != ',';
    if (loaded) upper = upper.substr(static_cast<size_t>(after_blank.data() - text.data()));
    text = loaded ? after_blank : rest;
  }
  const R result = tally.Finish(s, target);
  if (skip_used) DefineLabel(s, skip->text());
  return result;
}

// A condition that is a part of the current statement or of its twin, both
// normalised, and its upper-case twin there.
struct StatementPart {
  std::string_view text;
  std::string_view upper;  // null when the part is not normalised as it stands
};

// The part is normalised as it stands when it begins outside quotes behind a
// blank and does not end in a blank, or ends in one outside quotes, which is
// then left off.
StatementPart FromStatement(const statement::StatementBlock& b, std::string_view condition) {
  const auto within = [&condition, &b](const char* buffer) {
    return std::greater_equal<const char*>()(condition.data(), buffer) &&
           std::less_equal<const char*>()(condition.data() + condition.size(),
                                          buffer + b.statement_length);
  };
  const char* base = within(b.upper) ? b.upper : within(b.statement) ? b.statement : nullptr;
  if (base == nullptr || condition.empty()) return {condition, {}};
  const size_t at = static_cast<size_t>(condition.data() - base);
  if (at == 0 || base[at - 1] != ' ' || condition[0] == ' ' || condition[0] == ',' ||
      std::find(base, base + at, '\'') != base + at) {
    return {condition, {}};
  }
  if (condition.back() == ' ') {
    if (condition.find('\'') != npos) return {condition, {}};
    condition.remove_suffix(1);
    if (condition.empty()) return {condition, {}};
  }
  return {condition, {b.upper + at, condition.size()}};
}

}  // namespace

ConditionResult CompileCondition(Session& s, std::string_view text, std::string_view target,
                                 bool is_signed, bool negate) {
  const char first = text.empty() ? '\0' : ToUpper(text[0]);
  const char second = text.size() < 2 ? '\0' : ToUpper(text[1]);
  if (first == 'N' || (first == 'S' && second == 'N')) negate = !negate;
  if (first == 'S' || (first == 'N' && second == 'S')) is_signed = !is_signed;
  const size_t blank = text.find(' ');
  if (blank == npos) return R::kNeverJumps;
  // The target may lie in a buffer that the operands' code reuses.
  TextBuffer target_copy;
  const StatementPart condition = FromStatement(s.statement.block, text.substr(blank + 1));
  return Compound(s, condition.text, CopyInto(target_copy, target), is_signed, negate, true,
                  condition.upper);
}

ConditionResult CompileCompareJump(Session& s, std::string_view left, std::string_view right,
                                   uint8_t flags, bool constant_result_allowed,
                                   std::string_view target) {
  OperandClass lc = Classify(s, left);
  OperandClass rc = Classify(s, right);
  const bool bit_test = (flags & cf::kBitTest) != 0;
  if (lc.kind == OperandKind::kConstant && rc.kind == OperandKind::kConstant) {
    if (!Decide(flags, lc.value, rc.value)) return R::kNeverJumps;
    if (constant_result_allowed) return R::kAlwaysJumps;
    s.reporter.ReportMessage(diag::msg::kIfEquNotSupported);
    EmitJump(s, target);
    return R::kCodeEmitted;
  }
  if (lc.kind == OperandKind::kConstant || ImmediateBeforeOperand(s, left, lc, right, rc)) {
    // An immediate operand must come second. The operands of a bit test
    // commute, so it is exchanged silently.
    std::swap(left, right);
    std::swap(lc, rc);
    if (!bit_test) {
      flags = cf::Exchanged(flags);
      s.reporter.ReportMessage(diag::msg::kSwappingCmp);
    }
  }
  std::string_view compare = "Cmp ";
  std::string_view second = right;
  if (bit_test) {
    compare = "Test ";
  } else if (rc.kind == OperandKind::kConstant && rc.value == 0) {
    if (lc.kind == OperandKind::kRegister) {
      compare = "Test ";
      second = left;
    }
    if (flags == cf::kBelow) s.reporter.ReportMessage(diag::msg::kAlwaysFalse);
    if (flags == cf::kAboveOrEqual) s.reporter.ReportMessage(diag::msg::kAlwaysTrue);
  }
  s.emitter.EmitParts({compare, left, ",", second});
  EmitConditionalJump(s, flags, target);
  return R::kCodeEmitted;
}

ConditionResult CompileMembershipTest(Session& s, std::string_view tested, std::string_view element,
                                      bool inverted, std::string_view target, bool lower_open,
                                      bool upper_open, bool is_signed) {
  const uint8_t sign = is_signed ? cf::kSigned : 0;
  const auto compare = [&](std::string_view bound, uint8_t relation, std::string_view to) {
    return CompileCompareJump(s, tested, bound, static_cast<uint8_t>(relation | sign), false, to);
  };
  const auto jump = [&] {
    EmitJump(s, target);
    return R::kCodeEmitted;
  };
  element = TrimBlanks(element);
  const size_t dots = FindPairOutsideQuotes(element, '.', '.');
  if (dots == npos) {
    // An empty element matches nothing.
    if (element.empty()) return inverted ? jump() : R::kNeverJumps;
    return compare(element, inverted ? cf::kNotEqual : cf::kEqual, target);
  }
  const std::string_view lo = TrimBlanks(element.substr(0, dots));
  const std::string_view hi = TrimBlanks(element.substr(dots + 2));
  const uint8_t below_lo = lower_open ? cf::kBelowOrEqual : cf::kBelow;
  const uint8_t within_hi = upper_open ? cf::kBelow : cf::kBelowOrEqual;
  const uint8_t above_hi = cf::Negated(within_hi);
  if (lo.empty() && hi.empty()) return inverted ? R::kNeverJumps : jump();  // every value
  if (lo.empty()) return compare(hi, inverted ? above_hi : within_hi, target);
  if (hi.empty()) return compare(lo, inverted ? below_lo : cf::Negated(below_lo), target);
  R r1;
  R r2;
  if (inverted) {
    r1 = compare(lo, below_lo, target);
    r2 = compare(hi, above_hi, target);
  } else {
    const GeneratedName outside = NewStructLabel(s);
    r1 = compare(lo, below_lo, outside.text());
    r2 = compare(hi, within_hi, target);
    DefineLabel(s, outside.text());
  }
  return r1 == R::kCodeEmitted || r2 == R::kCodeEmitted ? R::kCodeEmitted : R::kNeverJumps;
}

}  // namespace qndx::control
