// The constant evaluator: arithmetic on numbers, named constants, pi and e,
// with + - * / ^, parentheses and functions, at compile time.
#pragma once

#include <string_view>

#include "expr/extended.h"

namespace qndx {
struct Session;
}

namespace qndx::expr {

// Failure texts (code page 437); the caller decides what to print.
inline constexpr std::string_view kTwoOperators = "[!!k\x82t m\x96veleti jel 1m\xA0s ut\xA0n!]";
inline constexpr std::string_view kEndsWithOperator =
    "[!!m\x96veletre v\x82gz\x93"
    "dik]";
inline constexpr std::string_view kInvalidOperand = "[!!invalid number or label]";
inline constexpr std::string_view kTooManyTokens = "[!!expression too long]";

// Bytes of the token buffer: a number takes 11, other tokens 1, the end 1.
inline constexpr size_t kTokenBufferSize = 1028;
// Text constants longer than this are refused.
inline constexpr size_t kTextConstantMax = 255;

struct Evaluation {
  bool ok = false;
  Extended value;
  std::string_view error_text;  // when not ok
};

// The value of text. Reports only "String constant too long!" and the
// internal "Priority problem in EVAL"; a text constant that refers to
// itself ends with "Out of virtual stack!".
Evaluation EvaluateExpression(Session& s, std::string_view text);

// A constant of the label database by name: integer, float or text (which
// is evaluated); E or e, when not defined, is Euler's number.
Evaluation LoadConstantValue(Session& s, std::string_view name);

}  // namespace qndx::expr
