/*
 * Checks ParseFloat against a table of texts with value and length, and pins how fraction digits
 * round.
 */
#include "expr/parse_float.h"

#include <gtest/gtest.h>

#include <string>

namespace qndx::expr {
namespace {

TEST(ParseFloat, Numbers) {
  struct Case {
    const char* text;
    long double value;
    // 0 marks a text that must be refused; no accepted number has length 0, since a run without a
    // non-blank character is refused.
    size_t length;
  } cases[] = {
      {"5", 5, 1},
      {"5.", 5, 2},
      {"1E3", 1000, 3},
      {"1E-3", 0, 0},  // the exponent cannot have a sign
      {"E5", 0, 2},
      {"2.5+1", 2.5L, 3},
      {"0.1", 1.0L / 10, 3},
      {"1.25E2", 125, 6},
      {"12 .5 E 1*", 125, 9},
      {"3 ", 3, 2},
      {"1 000", 0, 0},
      {"1.2.3", 0, 0},
      {"2E", 0, 0},
      {"2E5X", 200000, 3},
      {"1E10658", 0, 7},  // accepted, overflows
      {"1E10659", 0, 0},
      {"X", 0, 0},
      {"1E20", 1e20L, 4},
  };
  for (const Case& c : cases) {
    const std::optional<ParsedFloat> p = ParseFloat(c.text);
    if (c.length == 0) {
      EXPECT_FALSE(p) << c.text;
      continue;
    }
    // Stops here on a refused text, since the checks below read through p.
    ASSERT_TRUE(p) << c.text;
    EXPECT_EQ(p->length, c.length) << c.text;
    // Overflow leaves no finite value to list, so this row checks IsFinite instead; the
    // std::string makes == compare characters, not pointers.
    if (std::string(c.text) == "1E10658") {
      EXPECT_FALSE(p->value.IsFinite());
    } else {
      EXPECT_EQ(p->value.native(), c.value) << c.text;
    }
  }
}

TEST(ParseFloat, DigitsAccumulateAndFractionDigitsDivide) {
  // Each fraction digit divides once, rounding each time.
  long double expected = 123456789;
  for (int i = 0; i < 9; ++i) expected /= 10;
  EXPECT_EQ(ParseFloat("0.123456789")->value.native(), expected);
}

}  // namespace
}  // namespace qndx::expr
