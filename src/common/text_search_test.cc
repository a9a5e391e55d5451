/*
 * Checks by fixed examples that searches pass over quoted text and give positions in the whole
 * text, that a number is read from the front of a longer text, and how signed decimals are
 * written.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace qndx {
namespace {

TEST(FindOutsideQuotes, TextAndWholeWords) {
  constexpr auto npos = std::string_view::npos;
  EXPECT_EQ(FindTextOutsideQuotes("Mov 'pt[' ,wpt[si]", "PT["), 12u);
  // The BC at 1 lies before the start at 2, and the result 4 still counts from the beginning of
  // the text.
  EXPECT_EQ(FindTextOutsideQuotes("abcabc", "BC", 2), 4u);
  EXPECT_EQ(FindTextOutsideQuotes("'abc'", "ABC"), npos);
  EXPECT_EQ(FindWordOutsideQuotes("OFSX,X_OFS,ofs", "OFS"), 11u);
  EXPECT_EQ(FindWordOutsideQuotes("'OFS' OFS1", "OFS"), npos);
  EXPECT_EQ(FindWordOutsideQuotes("OFS", "OFS"), 0u);
  EXPECT_EQ(FindWordOutsideQuotes("OFS,OFS", "OFS", 1), 4u);
  EXPECT_EQ(FindWordOutsideQuotes("x 'OFS' ofs", "OFS"), 8u);
  EXPECT_EQ(FindTextOutsideQuotes("a'pt['pt[", "PT[", 0), 6u);
  EXPECT_TRUE(EqualsIgnoreCase("Lodsb", "LODSB"));
  EXPECT_FALSE(EqualsIgnoreCase("LODS", "LODSB"));
}

TEST(ReadNumberPrefix, Forms) {
  // In 1AB no H follows the hexadecimal digits, so just the decimal 1 is read; in -10h+1 the
  // length 4 takes in the sign and the h.
  struct Case {
    const char* text;
    int32_t value;
    size_t length;  // 0: no number
  } cases[] = {
      {"12", 12, 2}, {"12,x", 12, 2},    {"0Ah", 10, 3},   {"1AB", 1, 1},
      {"--3", 3, 3}, {"-10h+1", -16, 4}, {"0ffH", 255, 4}, {"FFh", 0, 0},
      {"-", 0, 0},   {"x1", 0, 0},       {"", 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<NumberPrefix> n = ReadNumberPrefix(c.text);
    if (c.length == 0) {
      EXPECT_FALSE(n) << c.text;
      continue;
    }
    ASSERT_TRUE(n) << c.text;
    EXPECT_EQ(n->value, c.value) << c.text;
    EXPECT_EQ(n->length, c.length) << c.text;
  }
}

TEST(FormatSignedDecimal, Signs) {
  char buffer[24];
  EXPECT_EQ(FormatSignedDecimal(0, buffer), "0");
  EXPECT_EQ(FormatSignedDecimal(-42, buffer), "-42");
  EXPECT_EQ(FormatSignedDecimal(-100, buffer), "-100");
  EXPECT_EQ(FormatSignedDecimal(7, buffer), "7");
  // This value has no positive counterpart in 64 bits, so plain negation would overflow.
  EXPECT_EQ(FormatSignedDecimal(INT64_MIN, buffer), "-9223372036854775808");
}

}  // namespace
}  // namespace qndx
