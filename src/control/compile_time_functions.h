// The compile-time functions of operands: ".DEF name", ".EVALQ 1" and the
// others give numbers (or texts) that conditions can decide at compile time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "control/operand_value.h"
#include "expr/extended.h"

namespace qndx {
struct Session;
}

namespace qndx::control {

// The value of a compile-time function (text begins with "."), or nothing
// when text is no known function or .EVAL gives no value; the operand then
// stays as it is.
std::optional<OperandValue> EvaluateDotFunction(Session& s, std::string_view text);

// How .EVAL writes its value.
struct EvalForm {
  enum class Kind : uint8_t { kFloat, kInteger, kHex };
  Kind kind = Kind::kFloat;
  uint8_t size = 4;  // bytes of the hexadecimal form: 4, 8 or 10
};

// Applies the letters after EVAL: F float text, I integer, H hexadecimal,
// D, Q, T hexadecimal of 4, 8 or 10 bytes; other letters are ignored.
EvalForm ReadEvalLetters(std::string_view letters);

// Writes value in form into out (at least 24 bytes): a decimal integer, or
// "0", the bytes from the most significant as hexadecimal digits, and "h",
// or the float text.
std::optional<std::string_view> FormatEvalValue(EvalForm form, expr::Extended value,
                                                std::span<char> out);

}  // namespace qndx::control
