/*
 * Checks range parsing and line formatting on in-memory input, without a file or a session.
 * Expected lines are written out in full where they are short; longer ones are checked by counting
 * commas and line ends.
 */
#include "translate/raw_include.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qndx::translate {
namespace {

TEST(RawIncludeTest, RangeForms) {
  struct Case {
    const char* bracket;
    uint32_t size;
    RangeError error;
    uint32_t first;
    uint32_t count;
  };
  const Case cases[] = {
      {"", 100, RangeError::kNone, 0, 100},
      {"[10]", 100, RangeError::kNone, 10, 90},
      {"[-1]", 100, RangeError::kNone, 99, 1},
      {"[0,15]", 100, RangeError::kNone, 0, 16},
      {"[0,+16]", 100, RangeError::kNone, 0, 16},
      {"[0,-85]", 100, RangeError::kNone, 0, 16},
      {"[-10,-1]", 100, RangeError::kNone, 90, 10},
      {"[$10,1FH]", 100, RangeError::kNone, 16, 16},
      {"[8D,+2]", 100, RangeError::kNone, 8, 2},
      {"[5,4]", 100, RangeError::kInvalidNumber, 0, 0},
      {"[5,X]", 100, RangeError::kInvalidNumber, 0, 0},
      {"[5;6]", 100, RangeError::kInvalidNumber, 0, 0},
      {"[5", 100, RangeError::kInvalidNumber, 0, 0},
      {"[--5]", 100, RangeError::kInvalidNumber, 0, 0},
      {"[-101]", 100, RangeError::kInvalidNumber, 0, 0},
      // Nothing is ever read past the file's end.
      {"[0,100]", 100, RangeError::kBeyondEnd, 0, 0},
      {"[100]", 100, RangeError::kInvalidNumber, 0, 0},
      {"[90,+20]", 100, RangeError::kBeyondEnd, 0, 0},
      {"", 0, RangeError::kNone, 0, 0},
  };
  for (const Case& c : cases) {
    const RangeResult r = ParseByteRange(c.bracket, c.size);
    EXPECT_EQ(r.error, c.error) << c.bracket;
    // The zeros in the error rows only fill the table and are not compared.
    if (c.error == RangeError::kNone) {
      EXPECT_EQ(r.range.first, c.first) << c.bracket;
      EXPECT_EQ(r.range.count, c.count) << c.bracket;
    }
  }
}

std::string Lines(const std::vector<unsigned char>& bytes, char unit,
                  const DataEncoding* encoding = nullptr) {
  std::string out;
  FormatDataLines(bytes, unit, encoding, out);
  return out;
}

// Each byte holds its own offset, so an item out of place or in the wrong byte order shows in the
// text.
std::vector<unsigned char> Counting(size_t n) {
  std::vector<unsigned char> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i);
  return bytes;
}

TEST(RawIncludeTest, UnitFormatsAndLineBudget) {
  EXPECT_EQ(Lines(Counting(20), 'B'),
            "DB 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\r\nDB 16,17,18,19\r\n");
  EXPECT_EQ(Lines({0x34, 0x12, 0xFF, 0xFF}, 'W'), "DW 4660,65535\r\n");
  EXPECT_EQ(Lines(Counting(28), 'D'),
            "DD 003020100H,007060504H,00B0A0908H,00F0E0D0CH,013121110H,017161514H\r\n"
            "DD 01B1A1918H\r\n");
  EXPECT_EQ(Lines(Counting(8), 'Q'), "DQ 00706050403020100H\r\n");
  // 16 words and 4 qwords fill a line.
  const std::string words = Lines(Counting(34), 'W');
  // The last CR LF starts at size - 2, so searching back from size - 3 skips it. Equal results
  // mean one other line end, thus two lines.
  EXPECT_EQ(words.find("\r\n"), words.rfind("\r\n", words.size() - 3));
  // 34 bytes are 17 words: 16 on the first line with 15 commas, one on the second with none.
  EXPECT_EQ(std::count(words.begin(), words.end(), ','), 15);
  const std::string qwords = Lines(Counting(40), 'Q');
  EXPECT_EQ(std::count(qwords.begin(), qwords.end(), '\n'), 2);
  // 40 bytes are five quadwords, split four and one, which leaves three commas.
  EXPECT_EQ(std::count(qwords.begin(), qwords.end(), ','), 3);
}

TEST(RawIncludeTest, PartialItemIsPaddedWithZeros) {
  // The bytes pair up as 0201h = 513 and 0003h = 3.
  EXPECT_EQ(Lines({1, 2, 3}, 'W'), "DW 513,3\r\n");
  EXPECT_EQ(Lines({1, 2, 3, 4, 5}, 'D'), "DD 004030201H,000000005H\r\n");
}

TEST(RawIncludeTest, Encoding) {
  // The second byte gives FFh ^ 0Fh = F0h, and F0h + F5h = 1E5h, kept as E5h = 229.
  const DataEncoding code{0x0F, 0xF5};
  // (1 ^ 0F) + F5 = 0E + F5 = 103h, kept to 8 bits.
  EXPECT_EQ(Lines({1, 0xFF}, 'B', &code), "DB 3,229\r\n");
  // 0 ^ FFFFh + 1 reaches 10000h, which leaves 0 in 16 bits.
  const DataEncoding words{0xFFFF, 1};
  EXPECT_EQ(Lines({0, 0}, 'W', &words), "DW 0\r\n");
  // The low half becomes 80000001h + 80000000h, which overflows to 1. Were the carry passed on,
  // the high half would read 3 instead of 2.
  const DataEncoding dwords{0x80000000u, 0x80000000u};
  EXPECT_EQ(Lines({1, 0, 0, 0, 2, 0, 0, 0}, 'Q', &dwords), "DQ 00000000200000001H\r\n");
  // XOR 0 and add 0 change nothing, so the result must equal that of a null encoding.
  const DataEncoding none{};
  EXPECT_EQ(Lines(Counting(20), 'B', &none), Lines(Counting(20), 'B'));
}

}  // namespace
}  // namespace qndx::translate
