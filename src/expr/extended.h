// The 80-bit extended real numbers of compile-time arithmetic, rounded to
// nearest with exceptions masked: division by zero and overflow give
// infinities, invalid operations NaNs. On x86-64 the host's long double is
// that format; every use goes through this type, so that a software
// implementation can take its place on other hosts.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace qndx::expr {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the 80-bit extended format");

class Extended {
 public:
  constexpr Extended() = default;
  constexpr explicit Extended(long double v) : v_(v) {}
  static constexpr Extended FromInt(int64_t n) { return Extended(static_cast<long double>(n)); }

  constexpr long double native() const { return v_; }

  friend constexpr Extended operator+(Extended a, Extended b) { return Extended(a.v_ + b.v_); }
  friend constexpr Extended operator-(Extended a, Extended b) { return Extended(a.v_ - b.v_); }
  friend constexpr Extended operator*(Extended a, Extended b) { return Extended(a.v_ * b.v_); }
  friend constexpr Extended operator/(Extended a, Extended b) { return Extended(a.v_ / b.v_); }
  constexpr Extended operator-() const { return Extended(-v_); }
  friend constexpr bool operator==(Extended a, Extended b) { return a.v_ == b.v_; }
  friend constexpr bool operator<(Extended a, Extended b) { return a.v_ < b.v_; }

  constexpr bool IsZero() const { return v_ == 0; }
  bool IsNaN() const;
  bool IsFinite() const;
  // The sign bit (also of -0 and of NaNs).
  bool SignBit() const;

 private:
  long double v_ = 0;
};

// Constants, correctly rounded.
Extended Pi();
Extended Log2Of10();
Extended Log2OfE();
// The NaN with every bit of the 80-bit format set.
Extended AllOnesNaN();

Extended Abs(Extended x);
Extended Sqrt(Extended x);
Extended Sin(Extended x);
Extended Cos(Extended x);
Extended Log2(Extended x);
Extended Ln(Extended x);
Extended Lg(Extended x);
// 2 to the power x.
Extended Exp2(Extended x);
// x times 2 to the power n, exactly (overflowing to infinity, underflowing to 0).
Extended Scale(Extended x, int64_t n);
// Rounded to an integral value: to nearest (halves to even), or towards zero.
Extended RoundToIntegral(Extended x);
Extended Truncate(Extended x);
// x! for an integral n from 0: the product 1 * 2 * ... * n with every
// product rounded towards zero.
Extended TruncatedFactorial(uint32_t n);
// The gamma function.
Extended Gamma(Extended x);

// Rounded to the nearest integer (halves to even). Values outside the
// range and NaNs give the integer indefinite (the smallest value), as the
// FPU stores them.
int32_t RoundToInt32(Extended x);
int64_t RoundToInt64(Extended x);
// The value rounded to single and double precision, as bit patterns.
uint32_t SingleBits(Extended x);
uint64_t DoubleBits(Extended x);
// The ten bytes of the extended format, least significant first.
std::array<uint8_t, 10> ExtendedBytes(Extended x);
Extended FromSingleBits(uint32_t bits);
Extended FromDoubleBits(uint64_t bits);
Extended FromExtendedBytes(const std::array<uint8_t, 10>& bytes);

// The significand as a 64-bit integer and the power of two: x = m * 2^e;
// finite, non-zero x only.
struct Decomposed {
  uint64_t significand;
  int32_t exponent;
};
Decomposed Decompose(Extended x);

}  // namespace qndx::expr
