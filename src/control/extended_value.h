// The 80-bit extended values of compile-time arithmetic, as the operand
// functions need them: rounding to an integer and the IEEE byte forms.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace qndx::control {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format");

struct ExtendedValue {
  long double value = 0;
};

// Rounded to the nearest integer (ties to even); values outside 32 bits and
// NaN give the integer indefinite, -2147483648, as the FPU does.
int32_t RoundToInt32(ExtendedValue v);
// The value rounded to single and double precision, as their bit patterns.
uint32_t SingleBits(ExtendedValue v);
uint64_t DoubleBits(ExtendedValue v);
// The ten bytes of the extended format, least significant first.
std::array<uint8_t, 10> ExtendedBytes(ExtendedValue v);

}  // namespace qndx::control
