/*
 * Compares FormatFloat's text with fixed strings for ordinary values, the ends of the long double
 * range, zeros, infinities and a NaN, then checks two rounding ties.
 */
#include "expr/format_float.h"

#include <gtest/gtest.h>

#include <limits>

namespace qndx::expr {
namespace {

TEST(FormatFloat, Values) {
  using L = std::numeric_limits<long double>;
  struct Case {
    long double value;
    const char* text;
  } cases[] = {
      {2, "2.00000000000000000E0000"},
      {5, "0.50000000000000000E0001"},
      {0.25L, "2.50000000000000000E-0001"},
      {-2, "-2.00000000000000000E0000"},
      {1, "1.00000000000000000E0000"},
      {0.1L, "1.00000000000000000E-0001"},
      {1.0L / 3, "0.33333333333333333E0000"},
      {0, "0"},
      {-0.0L, "0"},
      {L::max(), "1.18973149535723177E4932"},
      {-L::max(), "-1.18973149535723177E4932"},
      {L::min(), "0.33621031431120935E-4931"},
      {L::denorm_min(), "0.36451995318824746E-4950"},
      {L::infinity(), "INF"},
      {-L::infinity(), "-INF"},
      {L::quiet_NaN(), "NAN"},
  };
  for (const Case& c : cases) {
    // The cast to double serves the failure message only; the conversion gets the full long
    // double.
    EXPECT_EQ(FormatFloat(Extended(c.value)), c.text) << static_cast<double>(c.value);
  }
}

TEST(FormatFloat, HalvesRoundToEven) {
  // Integers of 19 digits lose their last one: ...0.5 and ...1.5 are ties.
  EXPECT_EQ(FormatFloat(Extended(2500000000000000005.0L)), "2.50000000000000000E0018");
  // This value ends in 1.5 units of the 18th digit, so the even 2 wins over 1; the one above ends
  // in 0.5 and falls to 0.
  EXPECT_EQ(FormatFloat(Extended(2500000000000000015.0L)), "2.50000000000000002E0018");
}

}  // namespace
}  // namespace qndx::expr
