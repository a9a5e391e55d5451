/*
 * Turns one operand into the text an instruction should use, emitting the code the operand implies
 * on the way. EvaluateOperand passes plain operands straight through, then settles the bracket
 * part, then hands the whole text to EvaluateOperators, which takes the first form that applies.
 * Bracket contents recurse through EvaluateOperand, shorthands through EvaluateOperators. The
 * forms edit the caller's buffer in place and a result may be a view into it, so the buffer must
 * outlive the value and stay unchanged while the value is used.
 */
#include "control/operand_evaluator.h"

#include <array>
#include <cstring>
#include <optional>

#include "common/text.h"
#include "control/compile_time_functions.h"
#include "control/external_calls.h"
#include "control/macros.h"
#include "control/moves.h"
#include "control/operand_state.h"
#include "control/registers.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

namespace {

std::string_view TextOf(std::span<char> text) {
  return {text.data(), strnlen(text.data(), text.size())};
}

// The content of the first [...] at parenthesis depth 0 is evaluated and
// replaced by its value; a segment prefix inside the brackets stays.
void EvaluateBracketPart(Session& s, std::span<char> text) {
  const std::string_view t = TextOf(text);
  bool quoted = false;
  int depth = 0;
  size_t open = std::string_view::npos;
  size_t close = std::string_view::npos;
  // Parentheses count only until the "[" is found; after that the first unquoted "]" closes the
  // part, so brackets do not nest. Without a closing "]" nothing is evaluated.
  for (size_t i = 0; i < t.size() && close == std::string_view::npos; ++i) {
    const char c = t[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (open == std::string_view::npos) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ']' && depth == 0) return;  // no "[" in front of it: left alone
      if (c == '[' && depth == 0) open = i;
    } else if (c == ']') {
      close = i;
    }
  }
  if (close == std::string_view::npos) return;
  size_t start = open + 1;
  // The first ":" that does not begin ":=" ends the prefix: in "[ES:.PASS]" only ".PASS" is
  // evaluated. Reading t[i + 1] stays in range because i is below close.
  for (size_t i = start; i < close; ++i) {
    if (t[i] == ':' && t[i + 1] != '=') {
      start = i + 1;
      break;
    }
  }
  std::array<char, kLineCapacity> inner;
  CopyText(t.substr(start, close - start), inner.data(), inner.size());
  // Evaluation works on the copy, so t still shows the unchanged operand for the comparison and
  // the replacement below.
  const OperandValue value = EvaluateOperand(s, inner, {});
  const std::string_view result = value.text();
  if (result == t.substr(start, close - start)) return;
  // result never lies in text: it is in inner, in value or a literal.
  if (!ReplaceSpan(text.data(), std::min(text.size(), kMaxLineLength + 1), start, close - start,
                   result)) {
    s.reporter.ReportMessage(diag::msg::kLineTooLong);
  }
}

OperandValue EvaluateOperators(Session& s, std::span<char> text, std::string_view context);

// ++x, --x, x++, x--, <<x, >>x; nothing when none applies.
std::optional<OperandValue> PrefixOrSuffix(Session& s, std::span<char> text,
                                           std::string_view context) {
  const std::string_view t = TextOf(text);
  if (t.size() <= 2) return std::nullopt;
  const std::string_view head = t.substr(0, 2);
  const std::string_view tail = t.substr(t.size() - 2);
  const auto prefix = [&](std::string_view tmpl) {
    // Moves the t.size() - 2 remaining characters and the NUL: for "++X" that is 2 bytes. From
    // here on t no longer describes the text.
    std::memmove(text.data(), text.data() + 2, t.size() - 1);
    // The inner operand is evaluated first, so any code it needs stands before this instruction.
    const OperandValue x = EvaluateOperators(s, text, context);
    s.emitter.ExpandTemplate(tmpl, x.text());
    return x;
  };
  const auto suffix = [&](std::string_view instruction) {
    text[t.size() - 2] = '\0';
    const OperandValue x = EvaluateOperators(s, text, context);
    // The instruction is queued rather than emitted, so the statement uses the old value. Inner
    // suffixes are queued before outer ones.
    std::string& post = s.statement.post_statement;
    post += instruction;
    post += x.text();
    post += "\r\n";
    return x;
  };
  // Order decides mixed forms. In "<<X++" the suffix is removed first and "<<X" is then evaluated:
  // Shl X,1 is emitted, Inc X is queued and the value is X.
  if (head == "++") return prefix("Inc %1");
  if (head == "--") return prefix("Dec %1");
  if (tail == "++") return suffix("Inc ");
  if (tail == "--") return suffix("Dec ");
  if (head == "<<") return prefix("Shl %1,1");
  if (head == ">>") return prefix("Shr %1,1");
  return std::nullopt;
}

std::optional<OperandValue> FunctionCall(Session& s, std::string_view t, std::string_view context) {
  if (s.operands.functable.fill_level() == 0) return std::nullopt;
  std::array<char, kLineCapacity> upper;
  std::string_view key = t;
  // Only the lookup key is folded to capitals; the call itself is translated from t as written.
  if (s.labels.case_folding()) {
    UpperCopyKeepQuotes(t, upper.data());
    key = {upper.data(), t.size()};
  }
  const std::optional<FunctionRecord> record = s.operands.functable.FindCall(key);
  if (!record) return std::nullopt;

  control::ClearMacroArguments(s);
  // The context is the %O of the call; a call inside the call has its own.
  std::array<char, kLineCapacity>& current = s.operands.work.function_context;
  const std::array<char, kLineCapacity> outer = current;
  CopyText(context, current.data(), current.size());
  s.statement.TranslateNested(s, t);
  char result[OperandValue::kCapacity];
  if (!control::SubstituteFunctionResult(s, record->result, result)) {
    s.reporter.ReportMessage(diag::msg::kLineTooLong);
  }
  // Put back only after the result is built, because a %O in the result stands for this call's
  // context.
  current = outer;
  return OperandValue::Copy(result);
}

// AX(5): the text inside the parentheses is moved into the register.
std::optional<OperandValue> RegisterLoad(Session& s, std::string_view t) {
  // Testing for "(" right after the name keeps the lengths apart: "ecx(0)" matches at 3, "AX(5)"
  // at 2.
  for (const size_t n : {size_t{3}, size_t{2}}) {
    if (t.size() <= n || t[n] != '(' || !IsRegister(t.substr(0, n))) continue;
    const OperandValue reg = OperandValue::Copy(t.substr(0, n));
    // A missing ")" is reported but the load still goes ahead. "AX(" has 3 characters, fewer than
    // n + 2 = 4, so its source is empty.
    if (t.back() != ')') s.reporter.ReportMessage(diag::msg::kCloseParenExpected);
    // The last character is taken as the closing parenthesis.
    const std::string_view inside =
        t.size() >= n + 2 ? t.substr(n + 1, t.size() - n - 2) : std::string_view{};
    CompileMove(s, reg.text(), inside);
    return reg;
  }
  return std::nullopt;
}

std::optional<OperandValue> StringLoad(Session& s, std::string_view t) {
  struct Prefix {
    char segment;
    std::string_view line;
  };
  static constexpr Prefix kPrefixes[] = {
      {'S', "DB 36H;SS:"}, {'C', "DB 2EH;CS:"}, {'D', "DB 3EH;DS:"},
      {'E', "DB 26H;ES:"}, {'F', "DB 64H;FS:"}, {'G', "DB 65H;GS:"},
  };
  std::string_view instruction = t;
  std::string_view prefix_line;
  // Eight characters are a two-letter segment register, ":" and the five of LODSx. The prefix is
  // only remembered here, since the size letter may still rule the form out and nothing may be
  // emitted then.
  if (t.size() == 8 && t[2] == ':' && IsSegmentRegisterName(t.substr(0, 2))) {
    for (const Prefix& p : kPrefixes) {
      if (p.segment == ToUpper(t[0])) prefix_line = p.line;
    }
    instruction = t.substr(3);
  }
  if (instruction.size() != 5 || !StartsWithIgnoreCase(instruction, "LODS")) return std::nullopt;
  std::string_view result;
  switch (ToUpper(instruction[4])) {
    case 'B':
      result = "AL";
      break;
    case 'W':
      result = "AX";
      break;
    case 'D':
      result = "EAX";
      break;
    default:
      return std::nullopt;
  }
  if (!prefix_line.empty()) s.emitter.EmitLine(prefix_line);
  s.emitter.EmitLine(instruction);
  return OperandValue::Other(result);
}

// The first match wins, so a FUNCTABL entry takes precedence over a register load. Each helper
// that returns nothing has left the text as it was, which lets the next one test the same operand.
OperandValue EvaluateOperators(Session& s, std::span<char> text, std::string_view context) {
  if (std::optional<OperandValue> v = PrefixOrSuffix(s, text, context)) return *v;
  const std::string_view t = TextOf(text);
  if (std::optional<OperandValue> v = FunctionCall(s, t, context)) return *v;
  if (std::optional<OperandValue> v = RegisterLoad(s, t)) return *v;

  const size_t assign = FindPairOutsideQuotes(t, ':', '=');
  if (assign != std::string_view::npos) {
    std::string_view target = t.substr(0, assign);
    while (!target.empty() && target.back() == ' ') target.remove_suffix(1);
    CompileMove(s, target, t.substr(assign + 2));
    // Cutting the buffer after the target makes the target the operand's own text: "Y := 12h:34h"
    // becomes "Y", not marked as replaced.
    text[target.size()] = '\0';
    return OperandValue::Same(TextOf(text));
  }
  if (t.starts_with('!')) {
    s.statement.TranslateNested(s, t);
    return OperandValue::Other("AX");
  }
  if (t.starts_with("POP ")) {
    s.statement.TranslateNested(s, t);
    return OperandValue::Other(t.substr(4));
  }
  if (std::optional<OperandValue> v = StringLoad(s, t)) return *v;
  if (std::optional<OperandValue> v = EvaluateDotFunction(s, t)) return *v;
  return OperandValue::Same(t);
}

}  // namespace

// The tests of EvaluateBracketPart and EvaluateOperators, made cheap (each
// one alone rules the operand out, so their order is free).
bool StandsForItself(const Session& s, std::string_view t, const TextSummary& summary) {
  // A false answer here merely costs the full evaluation, while a wrong true would lose code. The
  // tests may therefore be too strict but never too loose; a new form in EvaluateOperators needs a
  // matching test here.
  if (s.operands.functable.fill_level() != 0) return false;  // a function call
  if (summary.Has('[') || (summary.Has(':') && summary.Has('='))) return false;
  const size_t n = t.size();
  if (n == 0) return true;
  const char* p = t.data();
  if (p[0] == '!' || p[0] == '.') return false;
  // No remaining form fits in two characters: "++" alone is plain text. This also makes p[2] below
  // valid.
  if (n <= 2) return true;
  // Length alone decides, so an ordinary five-letter name also takes the full path and comes back
  // unchanged.
  if (n == 5 || n == 8) return false;  // LODSx, ES:LODSx
  if (n >= 4 && std::memcmp(p, "POP ", 4) == 0) return false;
  // "++", "--", "<<" or ">>" in front or at the end.
  const auto shorthand = [](char a, char b) {
    return a == b && (a == '+' || a == '-' || a == '<' || a == '>');
  };
  if (shorthand(p[0], p[1]) || shorthand(p[n - 2], p[n - 1])) return false;
  return p[2] != '(' && !(n > 3 && p[3] == '(');  // a register load
}

OperandValue EvaluateOperand(Session& s, std::span<char> text, std::string_view context) {
  // A buffer with no NUL loses its last character to one, as the forms below rely on the
  // terminator. The span must not be empty.
  if (strnlen(text.data(), text.size()) == text.size()) text.back() = '\0';
  if (const std::string_view t = TextOf(text); StandsForItself(s, t, TextSummary(t))) {
    return OperandValue::Same(t);
  }
  EvaluateBracketPart(s, text);
  return EvaluateOperators(s, text, context);
}

}  // namespace qndx::control
