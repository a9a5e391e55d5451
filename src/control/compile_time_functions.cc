/*
 * Evaluates operands that start with a dot, such as .DEF name or .EVALQ 1, into short texts that
 * conditions can compare at compile time. EvaluateDotFunction splits the operand into a word and
 * an optional argument and answers from the labels, the registers or the settings of the run. For
 * .EVAL, ReadEvalLetters turns the letters behind the word into an EvalForm, and FormatEvalValue
 * writes the expression's value in that form. An empty optional leaves the operand as it was
 * written.
 */
#include "control/compile_time_functions.h"

#include "common/text.h"
#include "control/external_calls.h"
#include "control/registers.h"
#include "diag/messages.h"
#include "expr/evaluator.h"
#include "expr/format_float.h"
#include "session/session.h"

namespace qndx::control {

namespace {

OperandValue Number(int64_t value) {
  char digits[24];
  return OperandValue::Copy(FormatSignedDecimal(value, digits));
}

std::optional<labels::LabelRecord> Find(Session& s, std::string_view name) {
  return s.labels.FindLabel(name, CurrentPackage(s));
}

uint8_t TypeOf(Session& s, std::string_view name) {
  const std::optional<labels::LabelRecord> record = Find(s, name);
  return record ? record->type : labels::kTypeNone;
}

// The prefix has to cover the whole text: 5 passes, while 5+1 stops after one character and fails.
// .NUM asks only for the prefix and so accepts 12h+1.
bool IsWholeNumber(std::string_view text) {
  const std::optional<NumberPrefix> number = ReadNumberPrefix(text);
  return number && number->length == text.size();
}

OperandValue CpuText(const Session& s) {
  const uint8_t cpu = s.operands.pass.cpu_class;
  if (cpu == kNoCpuClass) return OperandValue::Other("");
  // cpu_class is a digit character or the number 0: '3' gives 386 and 0 gives 086. The array has
  // no terminator, hence the explicit length.
  const char text[] = {cpu == 0 ? '0' : static_cast<char>(cpu), '8', '6'};
  return OperandValue::Copy({text, sizeof(text)});
}

std::optional<OperandValue> Eval(Session& s, std::string_view letters,
                                 std::optional<std::string_view> expression) {
  // Without an expression the default value is formatted, so .EVALI alone gives 0.
  expr::Extended value;
  if (expression) {
    const expr::Evaluation result = expr::EvaluateExpression(s, *expression);
    if (!result.ok) {
      s.reporter.ReportMessage(diag::msg::kEvaluatorText, result.error_text);
      s.reporter.ReportMessage(diag::msg::kEvalSyntax);
      return std::nullopt;
    }
    value = result.value;
  }
  char text[OperandValue::kCapacity];
  const std::optional<std::string_view> formatted =
      FormatEvalValue(ReadEvalLetters(letters), value, text);
  if (!formatted) return std::nullopt;
  return OperandValue::Copy(*formatted);
}

}  // namespace

std::optional<OperandValue> EvaluateDotFunction(Session& s, std::string_view text) {
  if (text.empty() || text[0] != '.') return std::nullopt;
  const size_t blank = text.find(' ');
  const std::string_view word =
      text.substr(1, blank == std::string_view::npos ? text.npos : blank - 1);
  // The argument follows the word and one blank.
  const std::optional<std::string_view> argument =
      blank == std::string_view::npos ? std::nullopt : std::optional(text.substr(blank + 1));
  const std::string_view arg = argument.value_or("");
  const auto is = [&](std::string_view keyword) { return EqualsIgnoreCase(word, keyword); };

  // EVAL and NB match as prefixes, because letters or text may follow them directly; the other
  // words must match whole, so .DEFX is no function.
  if (StartsWithIgnoreCase(word, "EVAL")) return Eval(s, word.substr(4), argument);
  if (StartsWithIgnoreCase(word, "NB")) {
    return Number(text.substr(3).find_first_not_of(' ') != std::string_view::npos ? 1 : 0);
  }
  if (is("CPU")) return CpuText(s);
  if (is("UPC")) return Number(s.labels.case_folding() ? 1 : 0);
  if (is("TYPE")) return Number(TypeOf(s, arg));
  if (is("DEF")) return Number(TypeOf(s, arg) != labels::kTypeNone ? 1 : 0);
  // An undefined name also gives 0 here; .DEF tells the two apart.
  if (is("VAL")) return Number(s.labels.GetLabelValue(arg, CurrentPackage(s)).value);
  if (is("REG")) return Number(RegisterSize(arg));
  if (is("NUM")) return Number(ReadNumberPrefix(arg) ? 1 : 0);
  if (is("IMM")) {
    const uint8_t type = IsWholeNumber(arg) ? labels::kTypeNone : TypeOf(s, arg);
    const bool immediate = IsWholeNumber(arg) || type == labels::kTypeRefused ||
                           type == labels::kTypeIntPositive || type == labels::kTypeIntNegative;
    return Number(immediate ? 1 : 0);
  }
  if (is("MEM")) {
    const uint8_t type = TypeOf(s, arg);
    // A DB label has type 33, which is 21h, and so counts as memory.
    return Number(type >= 0x20 && type <= 0x3F ? 1 : 0);
  }
  if (is("PMODE")) return Number(static_cast<int>(s.target.target_mode));
  if (is("EXE")) return Number(s.operands.settings.exe_kind);
  if (is("PASS")) return Number(s.source.pass_number);
  return std::nullopt;
}

EvalForm ReadEvalLetters(std::string_view letters) {
  EvalForm form;
  for (const char c : letters) {
    switch (ToUpper(c)) {
      case 'F':
        form.kind = EvalForm::Kind::kFloat;
        break;
      case 'I':
        form.kind = EvalForm::Kind::kInteger;
        break;
      case 'H':
        form.kind = EvalForm::Kind::kHex;
        break;
      case 'D':
        form = {EvalForm::Kind::kHex, 4};
        break;
      case 'Q':
        form = {EvalForm::Kind::kHex, 8};
        break;
      case 'T':
        form = {EvalForm::Kind::kHex, 10};
        break;
      default:
        break;
    }
  }
  return form;
}

std::optional<std::string_view> FormatEvalValue(EvalForm form, expr::Extended value,
                                                std::span<char> out) {
  switch (form.kind) {
    case EvalForm::Kind::kFloat: {
      const std::string text = expr::FormatFloat(value);
      return std::string_view(out.data(), CopyText(text, out.data(), out.size()));
    }
    case EvalForm::Kind::kInteger: {
      char digits[24];
      const std::string_view text = FormatSignedDecimal(expr::RoundToInt32(value), digits);
      return std::string_view(out.data(), CopyText(text, out.data(), out.size()));
    }
    case EvalForm::Kind::kHex:
      break;
  }
  uint8_t bytes[10];
  size_t count = form.size;
  if (count == 4) {
    // Shifting puts the least significant byte first on any host; the output loop relies on that
    // order and reads it backwards.
    const uint32_t bits = expr::SingleBits(value);
    for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  } else if (count == 8) {
    const uint64_t bits = expr::DoubleBits(value);
    for (size_t i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  } else {
    count = 10;
    const std::array<uint8_t, 10> extended = expr::ExtendedBytes(value);
    std::copy(extended.begin(), extended.end(), bytes);
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  size_t n = 0;
  // Room for the leading 0, two digits a byte, h and the terminator: 11, 19 or 23 characters,
  // checked before the first write.
  if (out.size() < 2 * count + 3) return std::nullopt;
  // The leading 0 makes the text start with a decimal digit. The bits of -2 are C0000000, and
  // without the 0 Classify in condition.cc would look that up as a name.
  out[n++] = '0';
  for (size_t i = count; i-- > 0;) {
    out[n++] = kDigits[bytes[i] >> 4];
    out[n++] = kDigits[bytes[i] & 15];
  }
  out[n++] = 'h';
  out[n] = '\0';
  return std::string_view(out.data(), n);
}

}  // namespace qndx::control
