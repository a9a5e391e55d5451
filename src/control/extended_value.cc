/*
 * Converts extended values by rounding through the target type and copying its bytes out with
 * memcpy, which avoids aliasing trouble.
 */
#include "control/extended_value.h"

#include <cmath>
#include <cstring>

namespace qndx::control {

int32_t RoundToInt32(ExtendedValue v) {
  const long double r = std::nearbyint(v.value);
  // Written as a negated range test so that NaN, which fails both compares, also ends here.
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

uint32_t SingleBits(ExtendedValue v) {
  const float f = static_cast<float>(v.value);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

uint64_t DoubleBits(ExtendedValue v) {
  const double d = static_cast<double>(v.value);
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof(bits));
  return bits;
}

std::array<uint8_t, 10> ExtendedBytes(ExtendedValue v) {
  std::array<uint8_t, 10> bytes;
  // Only the first ten bytes hold the value; the rest is padding.
  std::memcpy(bytes.data(), &v.value, bytes.size());
  return bytes;
}

}  // namespace qndx::control
