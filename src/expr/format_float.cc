/*
 * Converts an extended number to decimal text with 18 digits and a four-digit exponent, as in
 * 1.00000000000000000E0000. The number is scaled by a power of ten and rounded once, as an exact
 * quotient of two integers, so no floating-point error enters the digits. When both integers fit
 * 128 bits the hardware divides them; otherwise small big-number arithmetic does the same
 * division. Both routes round halves to even, so the choice does not affect the text.
 */
#include "expr/format_float.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qndx::expr {

namespace {

__extension__ typedef unsigned __int128 Unsigned128;

// Unsigned integers of any size, as 32-bit limbs from the least significant.
class BigInt {
 public:
  // Trim drops the upper limb when it is zero. Zero itself keeps one limb.
  explicit BigInt(uint64_t v) {
    limbs_.push_back(static_cast<uint32_t>(v));
    limbs_.push_back(static_cast<uint32_t>(v >> 32));
    Trim();
  }

  void MultiplySmall(uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      // A 32-bit product plus a 32-bit carry cannot exceed 64 bits.
      const uint64_t t = static_cast<uint64_t>(limb) * m + carry;
      limb = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
    Trim();
  }

  void MultiplyByPowerOfTen(int64_t n) {
    // 10^9 is the largest power of ten that fits a limb. For n = 20 this multiplies by 10^9 twice
    // and then by 100.
    for (; n >= 9; n -= 9) MultiplySmall(1000000000u);
    uint32_t rest = 1;
    for (; n > 0; --n) rest *= 10;
    MultiplySmall(rest);
  }

  // Whole limbs are inserted at the bottom and the remaining bits shifted: 59 is one limb and 27
  // bits. The value must not be zero, since the inserted limbs are not trimmed and Compare goes by
  // their number.
  void ShiftLeft(int64_t bits) {
    if (bits <= 0) return;
    limbs_.insert(limbs_.begin(), static_cast<size_t>(bits / 32), 0u);
    const int shift = static_cast<int>(bits % 32);
    // Shifting a 32-bit limb by 32 - 0 bits would be undefined.
    if (shift == 0) return;
    uint32_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint32_t next = limb >> (32 - shift);
      limb = (limb << shift) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }

  void ShiftRightOne() {
    uint32_t carry = 0;
    // Goes from the top limb down, so that each limb's lowest bit becomes the highest bit of the
    // one below.
    for (size_t i = limbs_.size(); i-- > 0;) {
      const uint32_t next = limbs_[i] << 31;
      limbs_[i] = (limbs_[i] >> 1) | carry;
      carry = next;
    }
    Trim();
  }

  // Requires this >= other.
  void Subtract(const BigInt& other) {
    int64_t borrow = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
      int64_t t = static_cast<int64_t>(limbs_[i]) -
                  (i < other.limbs_.size() ? other.limbs_[i] : 0) - borrow;
      borrow = t < 0 ? 1 : 0;
      // Borrows 2^32 from the next limb.
      if (t < 0) t += int64_t{1} << 32;
      limbs_[i] = static_cast<uint32_t>(t);
    }
    Trim();
  }

  // The value when it fits 128 bits.
  std::optional<Unsigned128> Small() const {
    if (limbs_.size() > 4) return std::nullopt;
    Unsigned128 v = 0;
    for (size_t i = limbs_.size(); i-- > 0;) v = (v << 32) | limbs_[i];
    return v;
  }

  friend int Compare(const BigInt& a, const BigInt& b) {
    // Comparing sizes first is valid only because no value keeps leading zero limbs.
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  void Trim() {
    while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<uint32_t> limbs_;
};

// round(n / d), halves to even, when the quotient is below 2^60.
std::optional<uint64_t> RoundedSmallQuotient(Unsigned128 n, Unsigned128 d) {
  // The bound guarantees that the quotient, even rounded up, fits uint64_t.
  if (n / d >= (Unsigned128{1} << 60)) return std::nullopt;
  uint64_t q = static_cast<uint64_t>(n / d);
  // The remainder decides the rounding. 5/2 leaves a tie with q = 2, even, and stays 2; 7/2 leaves
  // a tie with q = 3, odd, and becomes 4.
  const Unsigned128 r = n % d;
  // 2r against d without overflow.
  if (r > d - r || (r == d - r && (q & 1) != 0)) ++q;
  return q;
}

// v * 2^bits * 10^tens when that fits 128 bits.
std::optional<Unsigned128> Scaled(uint64_t v, int64_t bits, int64_t tens) {
  Unsigned128 x = v;
  for (; tens > 0; --tens) {
    // Tested before multiplying, since an overflow would wrap unnoticed.
    if (x > ~Unsigned128{0} / 10) return std::nullopt;
    x *= 10;
  }
  // The bits that the shift would push out must be zero. The checks on bits also avoid shifts by
  // 128, which are undefined.
  if (bits >= 128 || (bits > 0 && (x >> (128 - bits)) != 0)) return std::nullopt;
  return bits > 0 ? x << bits : x;
}

// round(numerator / denominator), halves to even, for a quotient below 2^60:
// restoring division, one quotient bit a step, in place.
uint64_t RoundedQuotient(BigInt rest, const BigInt& denominator) {
  // Most values: both fit 128 bits and the hardware divides.
  const std::optional<Unsigned128> n = rest.Small(), d = denominator.Small();
  if (n && d) {
    if (const std::optional<uint64_t> q = RoundedSmallQuotient(*n, *d)) return *q;
  }
  BigInt shifted = denominator;
  // The quotient is below 2^60, so its highest possible bit is bit 59.
  shifted.ShiftLeft(59);
  uint64_t q = 0;
  for (int bit = 59; bit >= 0; --bit) {
    // When the shifted denominator still fits into the rest, this quotient bit is 1. The right
    // shifts only undo the left shift by 59, so no bit is lost while the value is still needed.
    if (Compare(shifted, rest) <= 0) {
      rest.Subtract(shifted);
      q |= uint64_t{1} << bit;
    }
    shifted.ShiftRightOne();
  }
  // Compares twice the remainder with the denominator, which decides between below, at and above
  // one half.
  rest.MultiplySmall(2);
  const int c = Compare(rest, denominator);
  if (c > 0 || (c == 0 && (q & 1) != 0)) ++q;
  return q;
}

// round(significand * 2^exponent * 10^ten) in big numbers.
uint64_t BigDigits(const Decomposed& d, int64_t ten) {
  BigInt numerator(d.significand);
  BigInt denominator(1);
  // A negative power moves to the other side of the fraction, so both sides stay integers.
  if (d.exponent >= 0) {
    numerator.ShiftLeft(d.exponent);
  } else {
    denominator.ShiftLeft(-static_cast<int64_t>(d.exponent));
  }
  if (ten >= 0) {
    numerator.MultiplyByPowerOfTen(ten);
  } else {
    denominator.MultiplyByPowerOfTen(-ten);
  }
  return RoundedQuotient(std::move(numerator), denominator);
}

}  // namespace

std::string FormatFloat(Extended x) {
  // The logarithm and Decompose below need a finite, non-zero number, so these cases leave first.
  if (x.IsNaN()) return "NAN";
  if (!x.IsFinite()) return x.SignBit() ? "-INF" : "INF";
  if (x.IsZero()) return "0";

  // The decimal exponent is rounded to nearest, not down, so the leading digit can be 0: for 5 the
  // logarithm 0.699 gives e = 1 and the text 0.50000000000000000E0001. The scaled value thus stays
  // between about 3.2e16 and 3.2e17, within 18 digits and below the 2^60 that the division
  // requires.
  const int32_t e = RoundToInt32(Log2(Abs(x)) / Log2Of10());
  // For x = 1 this is 2^63 and -63, and ten is 17, so the quotient is 2^63 * 10^17 / 2^63 = 10^17.
  const Decomposed d = Decompose(x);
  // |x| * 10^(17 - e) = significand * 2^exponent * 10^(17 - e).
  const int64_t ten = 17 - static_cast<int64_t>(e);
  // Most values: numerator and denominator fit 128 bits, no big numbers.
  const std::optional<Unsigned128> numerator =
      Scaled(d.significand, std::max<int64_t>(d.exponent, 0), std::max<int64_t>(ten, 0));
  const std::optional<Unsigned128> denominator = Scaled(
      1, std::max<int64_t>(-static_cast<int64_t>(d.exponent), 0), std::max<int64_t>(-ten, 0));
  std::optional<uint64_t> rounded;
  if (numerator && denominator) rounded = RoundedSmallQuotient(*numerator, *denominator);
  uint64_t digits = rounded ? *rounded : BigDigits(d, ten);

  // The longest text has 26 characters: sign, digit, point, 17 digits, E, sign and four exponent
  // digits.
  char text[kFloatTextMax + 1];
  size_t n = 0;
  if (x.SignBit()) text[n++] = '-';
  char mantissa[18];
  // Filled from the right over all 18 places, so a shorter number gets its leading zero.
  for (int i = 17; i >= 0; --i) {
    mantissa[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  text[n++] = mantissa[0];
  text[n++] = '.';
  for (int i = 1; i < 18; ++i) text[n++] = mantissa[i];
  text[n++] = 'E';
  if (e < 0) text[n++] = '-';
  // Four digits are enough, as the decimal exponents of the format stay below 5000 in magnitude.
  uint32_t magnitude = static_cast<uint32_t>(e < 0 ? -static_cast<int64_t>(e) : e);
  for (int i = 3; i >= 0; --i) {
    text[n + i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  n += 4;
  return std::string(text, n);
}

}  // namespace qndx::expr
