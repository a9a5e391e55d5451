// The shared text of a floating value: "-", one digit, ".", 17 digits, "E",
// "-" and four exponent digits, so that the first digit is between 0 and 3.
#pragma once

#include <string>

#include "expr/extended.h"

namespace qndx::expr {

// At most 26 characters: "-3.16227766016837933E-4951".
inline constexpr size_t kFloatTextMax = 26;

// 0 gives "0" (also -0); 2 gives 2.00000000000000000E0000, 5 gives
// 0.50000000000000000E0001. The 18 digits are the value times 10^(17-e)
// rounded exactly (halves to even). Infinities give "INF" or "-INF", NaNs
// "NAN".
std::string FormatFloat(Extended x);

}  // namespace qndx::expr
