/*
 * Implements the extended-precision operations on top of the standard library's long double
 * functions. Most are direct calls; the others fix the rounding direction, limit out-of-range
 * values before a conversion, or move raw bytes between numbers and bit patterns. Arithmetic
 * relies on the rounding mode being to nearest, which only the truncated factorial changes, and it
 * restores the mode before returning.
 */
#include "expr/extended.h"

#include <cfenv>
#include <cmath>
#include <cstring>

namespace qndx::expr {

bool Extended::IsNaN() const { return std::isnan(v_); }
bool Extended::IsFinite() const { return std::isfinite(v_); }
bool Extended::SignBit() const { return std::signbit(v_); }

Extended Pi() { return Extended(3.14159265358979323846264338327950288L); }
Extended Log2Of10() { return Extended(3.32192809488736234787031942948939018L); }
Extended Log2OfE() { return Extended(1.44269504088896340735992468100189214L); }

Extended AllOnesNaN() {
  std::array<uint8_t, 10> bytes;
  bytes.fill(0xFF);
  return FromExtendedBytes(bytes);
}

Extended Abs(Extended x) { return Extended(std::fabs(x.native())); }
Extended Sqrt(Extended x) { return Extended(std::sqrt(x.native())); }
Extended Sin(Extended x) { return Extended(std::sin(x.native())); }
Extended Cos(Extended x) { return Extended(std::cos(x.native())); }
Extended Log2(Extended x) { return Extended(std::log2(x.native())); }
Extended Ln(Extended x) { return Extended(std::log(x.native())); }
Extended Lg(Extended x) { return Extended(std::log10(x.native())); }
Extended Exp2(Extended x) { return Extended(std::exp2(x.native())); }

Extended Scale(Extended x, int64_t n) {
  constexpr int64_t kLimit = 1 << 20;  // far beyond every finite result
  // scalbn takes an int, so n is limited before it is narrowed.
  const int clamped = static_cast<int>(n < -kLimit ? -kLimit : n > kLimit ? kLimit : n);
  return Extended(std::scalbn(x.native(), clamped));
}

// nearbyint follows the current rounding mode, so halves go to even only while that mode is to
// nearest.
Extended RoundToIntegral(Extended x) { return Extended(std::nearbyint(x.native())); }
Extended Truncate(Extended x) { return Extended(std::trunc(x.native())); }

Extended TruncatedFactorial(uint32_t n) {
  const int saved = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  // volatile makes each product a real store and load, so the compiler cannot compute the loop in
  // advance or move it past the mode changes. For n of 0 or 1 the loop does not run and the result
  // is 1.
  volatile long double product = 1;
  for (uint32_t i = 2; i <= n; ++i) product = product * static_cast<long double>(i);
  const long double result = product;
  // Later arithmetic would round towards zero if the mode were left changed.
  std::fesetround(saved);
  return Extended(result);
}

Extended Gamma(Extended x) { return Extended(std::tgamma(x.native())); }

int32_t RoundToInt32(Extended x) {
  const long double r = std::nearbyint(x.native());
  // Written as a negated range test so that a NaN, which fails every comparison, takes this branch
  // too. The cast below is undefined outside the range.
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

int64_t RoundToInt64(Extended x) {
  const long double r = std::nearbyint(x.native());
  // The upper bound is exclusive because 2^63 itself does not fit int64_t.
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L)) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(r);
}

uint32_t SingleBits(Extended x) {
  const float f = static_cast<float>(x.native());
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

uint64_t DoubleBits(Extended x) {
  const double d = static_cast<double>(x.native());
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof(bits));
  return bits;
}

std::array<uint8_t, 10> ExtendedBytes(Extended x) {
  const long double v = x.native();
  std::array<uint8_t, 10> bytes;
  // Copies only the ten bytes that carry the value; on x86-64 a long double occupies more storage,
  // and the rest is padding.
  std::memcpy(bytes.data(), &v, bytes.size());
  return bytes;
}

Extended FromSingleBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof(f));
  return Extended(f);
}

Extended FromDoubleBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof(d));
  return Extended(d);
}

Extended FromExtendedBytes(const std::array<uint8_t, 10>& bytes) {
  long double v = 0;
  std::memcpy(&v, bytes.data(), bytes.size());
  return Extended(v);
}

Decomposed Decompose(Extended x) {
  int exponent = 0;
  // The fraction lies in [0.5, 1), so multiplying by 2^64 gives an integer with its top bit set,
  // exactly, as the format has 64 significant bits. For 1 the fraction is 0.5 and the exponent 1,
  // giving 2^63 and -63. The sign is dropped.
  const long double fraction = std::frexp(std::fabs(x.native()), &exponent);
  const auto significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
  return {significand, exponent - 64};
}

}  // namespace qndx::expr
