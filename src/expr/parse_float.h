// The number reader of constant expressions: digits, an optional "." with
// more digits and an optional "E" with an unsigned exponent, blanks allowed
// between the parts.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "expr/extended.h"

namespace qndx::expr {

struct ParsedFloat {
  Extended value;
  size_t length;  // characters read from the start of the text
};

// Reads the longest run of digits, blanks, "." and "E" at the start of
// text. Digits accumulate as v * 10 + digit, each fraction digit divides
// by 10 once, the exponent multiplies (or divides) by the stored powers
// 10^(2^k). Nothing when the run is not a number: two digits with a blank
// between them, a second ".", an empty or too large exponent.
std::optional<ParsedFloat> ParseFloat(std::string_view text);

}  // namespace qndx::expr
