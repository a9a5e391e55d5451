/*
 * Moves the constant operand of an x87 instruction into a data item and makes the instruction
 * refer to it. The mnemonic and an optional size in front of PTR are split off first, then the
 * rest is evaluated as an expression; a number the evaluator cannot read is used as written. The
 * resulting text goes to CONST.IND under a generated label, and the statement is rewritten last.
 * Each refusal comes before the label counter moves, so a refused statement leaves no gap in the
 * numbering.
 */
#include "control/fpu_constant.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "control/generated_names.h"
#include "diag/messages.h"
#include "expr/evaluator.h"
#include "expr/format_float.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "statement/statement_text.h"

namespace qndx::control {

namespace {

// Names without their F or FI. They are compared whole, so FSUBR and FICOMP do not match.
constexpr std::string_view kEligible[] = {"LD", "MUL", "DIV", "ADD", "SUB", "CMP"};
constexpr std::string_view kPtr = " PTR ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional "-", a digit, then only digits, "." and "h".
bool LooksNumeric(std::string_view v) {
  if (v.starts_with('-')) v.remove_prefix(1);
  if (v.empty() || !IsDigit(v[0])) return false;
  for (const char c : v) {
    // The hexadecimal letters A to F are not accepted: 10h passes, 0FFh does not.
    if (!IsDigit(c) && c != '.' && c != 'h' && c != 'H') return false;
  }
  return true;
}

std::string Hex64(uint64_t bits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The leading 0 keeps a value such as FFF0000000000000h from being read as a name.
  std::string text = "0";
  for (int shift = 60; shift >= 0; shift -= 4) text += kDigits[(bits >> shift) & 15];
  return text + "h";
}

// Infinities and NaNs have no float text that assemblers read: their bits
// in the item's size, as a hexadecimal integer.
std::string NonFiniteBits(expr::Extended v, char size_letter) {
  if (size_letter == 'Q') return Hex64(expr::DoubleBits(v));
  if (size_letter == 'T') {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::array<uint8_t, 10> bytes = expr::ExtendedBytes(v);
    std::string text = "0";
    // ExtendedBytes gives the lowest byte first, so the digits are built from the end.
    for (size_t i = bytes.size(); i-- > 0;) {
      text += kDigits[bytes[i] >> 4];
      text += kDigits[bytes[i] & 15];
    }
    return text + "h";
  }
  // Hex64 returns a 0, sixteen digits and an h. Dropping nine characters removes that 0 and the
  // upper eight digits, so infinity becomes 07F800000h.
  return "0" + Hex64(expr::SingleBits(v)).substr(9);
}

// NASM reads no integer wider than 64 bits: a non-finite ten-byte item is
// written as its bytes, lowest first.
std::string TenBytesList(expr::Extended v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t byte : expr::ExtendedBytes(v)) {
    if (!text.empty()) text += ',';
    text += '0';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
    text += 'h';
  }
  return text;
}

// The NASM size word of a data item's letter.
std::string_view NasmSize(char letter) {
  switch (letter) {
    case 'B':
      return "byte";
    case 'W':
      return "word";
    case 'Q':
      return "qword";
    case 'T':
      return "tword";
    default:
      return "dword";
  }
}

}  // namespace

bool FpuConstantOperand(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (!upper.starts_with('F')) return false;
  const size_t blank = upper.find(' ');
  if (blank == std::string_view::npos) return false;
  // FIADD leaves ADD as the name, FADD does too; only this flag tells them apart afterwards.
  const bool integer = blank > 1 && upper[1] == 'I';
  const std::string_view name = upper.substr(integer ? 2 : 1, blank - (integer ? 2 : 1));
  bool eligible = false;
  for (const std::string_view e : kEligible) eligible = eligible || name == e;
  if (!eligible) return false;

  const size_t operand_start = blank + 1;
  const std::string_view operand_upper = upper.substr(operand_start);
  if (operand_upper.find(',') != std::string_view::npos) return false;
  char size_letter = '\0';
  size_t value_start = operand_start;  // in the statement
  size_t rewrite_start = operand_start;
  const size_t ptr = operand_upper.find(kPtr);
  if (ptr != std::string_view::npos && ptr > 0 &&
      operand_upper.substr(0, ptr).find(' ') == std::string_view::npos) {
    // The first letter also names the data directive: QWORD gives DQ, TBYTE gives DT. In FLD QWORD
    // PTR 2.5 the operand starts at 4 and the value at 4 + 5 + 5 = 14.
    size_letter = operand_upper[0];
    value_start = operand_start + ptr + kPtr.size();
  }
  const std::string value(b.Statement().substr(value_start));

  std::string text;
  bool plain_digits = false;
  bool as_bytes = false;
  const expr::Evaluation evaluated = expr::EvaluateExpression(s, value);
  if (evaluated.ok) {
    if (integer) {
      const int64_t n = expr::RoundToInt64(evaluated.value);
      // Without a Q only the low 32 bits are kept, read as signed: 4294967295 is written as -1.
      text = size_letter == 'Q' ? Hex64(static_cast<uint64_t>(n))
                                : std::to_string(static_cast<int32_t>(static_cast<uint32_t>(n)));
    } else if (!evaluated.value.IsFinite() && size_letter == 'T' && s.options.nasm_syntax) {
      text = TenBytesList(evaluated.value);
      as_bytes = true;
    } else if (!evaluated.value.IsFinite()) {
      text = NonFiniteBits(evaluated.value, size_letter);
    } else {
      text = expr::FormatFloat(evaluated.value);
    }
  } else {
    // Registers, memory operands and unknown names end here, and the statement stays as it was.
    if (!LooksNumeric(value)) return false;
    const bool hex = value.find_first_of("hH") != std::string::npos;
    if (hex && value.find('.') != std::string::npos) {
      // Reporting does not stop the work: the item is still written and the statement rewritten.
      s.reporter.ReportMessage(diag::msg::kFpuConstHexDot);
    } else if (hex && !integer) {
      s.reporter.ReportMessage(diag::msg::kFpuConstHexFloat);
    }
    text = value;
    plain_digits = value.find_first_not_of("0123456789") == std::string::npos;
  }

  ++s.operands.pass.fpu_constant_counter;
  const GeneratedName label = MakeName(s, "_FPUC", s.operands.pass.fpu_constant_counter);
  const char letter = size_letter == '\0' ? 'D' : size_letter;
  std::string tmpl = "%1 D";
  tmpl += as_bytes ? 'B' : letter;
  // Bare digits get .0 in a float item, because an assembler would store them as an integer.
  tmpl += plain_digits && !integer ? " %2.0" : " %2";
  output::OpenIndirect(s, "CONST.IND");
  s.emitter.ExpandTemplate(tmpl, label.text(), text);
  output::CloseIndirect(s);

  std::string reference;
  // NASM has no PTR, so the user's size words are replaced along with the value. Otherwise they
  // stay and only the value is exchanged for the label.
  if (s.options.nasm_syntax) {
    reference = std::string(NasmSize(letter)) + " [" + std::string(label.text()) + "]";
    rewrite_start = operand_start;
  } else {
    reference = label.text();
    rewrite_start = value_start;
  }
  statement::RewriteStatement(s, rewrite_start, b.statement_length - rewrite_start, reference);
  return true;
}

}  // namespace qndx::control
