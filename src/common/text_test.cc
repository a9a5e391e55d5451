/*
 * Checks the text helpers in two ways: by tables of fixed examples, and by comparing a fast
 * routine with a simpler reference on many generated texts. NormaliseBlanks is first held against
 * a plain model written here, and then serves as the reference for NormaliseUnquoted, so a failure
 * of the first can make the second fail too. CopyBytes is measured against memmove. The generated
 * inputs are the same in every run, so a failure can be repeated.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qndx {
namespace {

TEST(NormaliseBlanks, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  Mov   AX ,  1  ", "Mov AX,1"},
      {"\tInc\t\tBX\t", "Inc BX"},
      {"Db 'a  ,  b' ,  2", "Db 'a  ,  b',2"},
      {"x , , y", "x,,y"},
      {"'open  ", "'open  "},
      {"   ", ""},
      {"  Mov AX,1", "Mov AX,1"},
      {"Inc SI ", "Inc SI"},
      {"\t 'a  b'  c", "'a  b' c"},
      {"  a, b", "a,b"},
      {"a ,b", "a,b"},
      {"  'ab  ", "'ab  "},
      {"a\tb", "a b"},
      // Blanks to drop after a normalised start, behind leading blanks.
      {"  a b  c", "a b c"},
      {"  x, y 'q  r' z ", "x,y 'q  r' z"},
      {"  a b ,c", "a b,c"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    // NormaliseBlanks works in place, so each literal is first copied into a writable buffer.
    CopyText(c.in, buffer, sizeof(buffer));
    const size_t n = NormaliseBlanks(buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
    EXPECT_EQ(n, std::string(c.out).size());
  }
}

// The rules applied one character at a time.
std::string NormalisedPlainly(std::string_view text) {
  std::string out;
  bool in_quotes = false;
  for (char c : text) {
    // The quote flips the state before the rules below look at it. Outside quotes the last
    // character of out is therefore never quoted text, at most the closing quote, and a quoted
    // blank is never dropped by mistake.
    if (c == '\'') in_quotes = !in_quotes;
    if (!in_quotes && c == '\t') c = ' ';
    if (!in_quotes && c == ' ' && (out.empty() || out.back() == ' ' || out.back() == ',')) continue;
    // Runs are already reduced to one blank, so removing one is enough. For "x , , y" the blank
    // before the first comma is popped, those after the commas are skipped, and "x,,y" remains.
    if (!in_quotes && c == ',' && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  // An unclosed quote keeps its trailing blanks, as in "'open  ".
  if (!in_quotes && !out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(NormaliseBlanks, AgreesWithTheRulesOnMixedTexts) {
  uint32_t seed = 1;
  // The length, the offset and the alphabet repeat after 53, 17 and 2 rounds, which share no
  // factor, so every combination comes up within 1802 rounds.
  for (int n = 0; n < 20000; ++n) {
    // Without quotes and tabs, long texts mostly keep to the usual path.
    const std::string_view alphabet = n % 2 == 0 ? "ab ,\t'" : "abcdefgh ,";
    // Texts at every offset in the buffer and across several 16-byte blocks,
    // with stops of every kind in each block.
    std::string text(n % 53, ' ');
    for (char& c : text) {
      // Unsigned arithmetic wraps by definition. The character is picked from the upper half
      // because the low bits of such a generator repeat after few steps.
      seed = seed * 1103515245u + 12345u;
      c = alphabet[(seed >> 16) % alphabet.size()];
    }
    // With the buffer aligned, n % 17 is the true distance from a 16-byte boundary. The furthest
    // text, 16 + 52 characters and a terminator, still fits in 96 bytes.
    alignas(16) char buffer[96];
    char* at = buffer + n % 17;
    CopyText(text, at, sizeof(buffer) - n % 17);
    const size_t length = NormaliseBlanks(at);
    EXPECT_EQ(std::string(at), NormalisedPlainly(text)) << text;
    EXPECT_EQ(length, std::strlen(at));
  }
}

// Every text of blanks, commas and letters up to six characters long
// normalises as NormaliseBlanks normalises it, with the twin and summary
// that UpperCopyWithSummary gives.
TEST(NormaliseUnquoted, AgreesWithNormaliseBlanksAndTheTwin) {
  // Four characters in up to six places make 5461 texts, few enough to try them all; length 0
  // gives the empty text once.
  for (size_t length = 0; length <= 6; ++length) {
    size_t combinations = 1;
    for (size_t i = 0; i < length; ++i) combinations *= 4;
    for (size_t k = 0; k < combinations; ++k) {
      std::string text;
      // The base-4 digits of k choose the characters, lowest digit first: for length 2, k = 6
      // gives digits 2 and 1, thus "a,". Having both a and B shows that small letters are raised
      // and capitals kept.
      for (size_t i = 0, rest = k; i < length; ++i, rest /= 4) text += " ,aB"[rest % 4];
      char expected[64];
      CopyText(text, expected, sizeof(expected));
      const size_t expected_length = NormaliseBlanks(expected);
      char expected_upper[64];
      const TextSummary expected_summary =
          UpperCopyWithSummary({expected, expected_length}, expected_upper);
      char out[64];
      char upper[64];
      const NormalisedTwin twin = NormaliseUnquoted(text, out, upper);
      EXPECT_EQ(twin.length, expected_length) << '"' << text << '"';
      EXPECT_STREQ(out, expected) << '"' << text << '"';
      EXPECT_STREQ(upper, expected_upper) << '"' << text << '"';
      EXPECT_EQ(twin.summary.bits(), expected_summary.bits()) << '"' << text << '"';
    }
  }
}

// Every length a copy is split by, moved forwards, backwards and apart, must
// give what memmove gives, and write nothing outside the destination.
TEST(CopyBytes, MovesAsMemmoveDoes) {
  std::string source(80, '\0');
  // Any 50 neighbouring bytes differ, so a byte taken from the wrong place shows up.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i % 50);
  // Lengths up to 40 pass through each branch of CopyBytes: 0, 1 to 3, 4 to 7, 8 to 15, 16 to 32,
  // and the memmove call above that.
  for (size_t n = 0; n <= 40; ++n) {
    for (const int shift : {-9, -1, 1, 9, 60}) {
      std::string expected = source;
      std::string actual = source;
      const size_t from = 10;
      const size_t to = static_cast<size_t>(static_cast<int>(from) + shift);
      // Skips moves that would leave the 80 bytes. With shift 60 the destination begins at 70, so
      // lengths over 10 are left out.
      if (to + n > source.size() || from + n > source.size()) continue;
      std::memmove(expected.data() + to, expected.data() + from, n);
      CopyBytes(actual.data() + to, actual.data() + from, n);
      EXPECT_EQ(actual, expected) << "length " << n << ", shift " << shift;
    }
  }
}

TEST(UpperCopyKeepQuotes, LeavesQuotedText) {
  char out[32];
  UpperCopyKeepQuotes("mov al,'a'+b", out);
  EXPECT_STREQ(out, "MOV AL,'a'+B");
  // An array rather than a pointer to a literal, since the copy is written over its own source.
  char in_place[] = "db 'x',y";
  UpperCopyKeepQuotes(in_place, in_place);
  EXPECT_STREQ(in_place, "DB 'x',Y");
}

TEST(TextSummary, RecordsWhatStandsOutsideQuotes) {
  const TextSummary t("mov 'x^@' ,~\xAE");
  EXPECT_TRUE(t.Has('M'));
  EXPECT_TRUE(t.Has('o'));
  EXPECT_TRUE(t.Has('~'));
  EXPECT_TRUE(t.Has('\xAE'));
  EXPECT_TRUE(t.Has(','));
  EXPECT_FALSE(t.Has('^'));  // quoted only
  EXPECT_FALSE(t.Has('x'));
  EXPECT_FALSE(t.Has('@'));
  EXPECT_FALSE(t.Has('-'));
  EXPECT_TRUE(t.HasAll("MOV"));
  EXPECT_FALSE(t.HasAll("MOVE"));
  // Digits and blanks are not recorded, so they are never ruled out.
  EXPECT_TRUE(t.Has('7'));
  // An unclosed quote runs to the end.
  EXPECT_FALSE(TextSummary("a'b").Has('B'));
  // Here the quote is closed before the b, so the b counts again.
  EXPECT_TRUE(TextSummary("'a'b").Has('B'));
}

TEST(FindOutsideQuotes, SkipsQuotedText) {
  EXPECT_EQ(FindOutsideQuotes("db ';';x", ';'), 6u);
  EXPECT_EQ(FindOutsideQuotes("'a;b'", ';'), std::string_view::npos);
  EXPECT_EQ(FindPairOutsideQuotes("a '//' b // c", '/', '/'), 9u);
}

TEST(FileNameWithDefaultExtension, LastDotOfWholeName) {
  char out[32];
  ASSERT_TRUE(FileNameWithDefaultExtension("prog", ".qx3", out, sizeof(out)));
  EXPECT_STREQ(out, "PROG.QX3");
  // The dots of the directory part count as well, so no extension is added although prog itself
  // has none.
  ASSERT_TRUE(FileNameWithDefaultExtension("..\\src\\prog", ".QX3", out, sizeof(out)));
  EXPECT_STREQ(out, "..\\SRC\\PROG");
  // With the extension the name takes 12 characters, but a capacity of 10 leaves room for 9.
  EXPECT_FALSE(FileNameWithDefaultExtension("abcdefgh", ".QX3", out, 10));
}

TEST(ReadNumber, Forms) {
  EXPECT_EQ(ReadNumber("20H"), 32);
  EXPECT_EQ(ReadNumber("64"), 64);
  EXPECT_EQ(ReadNumber("-5"), -5);
  EXPECT_EQ(ReadNumber("--5"), 5);
  EXPECT_EQ(ReadNumber("0FF00h"), 0xFF00);
  EXPECT_EQ(ReadNumber(""), std::nullopt);
  EXPECT_EQ(ReadNumber("12x"), std::nullopt);
  // Hexadecimal digits need the closing H here; the "$" form belongs to ReadNumberExtended alone.
  EXPECT_EQ(ReadNumber("FF"), std::nullopt);
  EXPECT_EQ(ReadNumber("$FF"), std::nullopt);
  EXPECT_EQ(ReadNumberExtended("$FF"), 255);
  EXPECT_EQ(ReadNumberExtended("10D"), 10);
}

TEST(Format, NumbersAndDurations) {
  char b12[12];
  char b24[24];
  EXPECT_EQ(FormatDecimal(0, b12), "0");
  EXPECT_EQ(FormatDecimal(4294967295u, b12), "4294967295");
  // Values on both sides of a power of ten, where the digit count changes, and one with zeros
  // inside.
  for (uint32_t n : {9u, 10u, 99u, 100u, 101u, 1000u, 80040u}) {
    EXPECT_EQ(FormatDecimal(n, b12), std::to_string(n));
  }
  EXPECT_EQ(FormatHex8(0xBEEF, b12), "0000BEEF");
  EXPECT_EQ(FormatDuration(307, b24), "0:3.07");
  // 77905 hundredths are 12 minutes of 6000 and 5905 left over, thus 59.05 seconds. Hundredths are
  // padded to two digits, while the 3 seconds above are not.
  EXPECT_EQ(FormatDuration(6000 * 12 + 5905, b24), "12:59.05");
}

TEST(NasmQuotedTexts, DoubledQuotesBecomeTheirByte) {
  // A doubled quote at either end of a text leaves an empty quoted piece '' beside the 27h.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"'it''s',13,10,'$'", "'it',27h,'s',13,10,'$'"},
      {"'''a'''", "'',27h,'a',27h,''"},
      {"'a','b'", "'a','b'"},  // neighbouring texts stay apart
      {"0,'x'''", "0,'x',27h,''"},
      {"5", "5"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NasmQuotedTexts(in), out) << in;
}

TEST(Paths, DirectoryAndLastComponent) {
  EXPECT_EQ(DirectoryPart("SRC\\MAIN.QX3"), "SRC\\");
  // Both separators may be mixed in one path; the last of either kind ends the directory, and it
  // stays part of the result.
  EXPECT_EQ(DirectoryPart("a/b\\C.INC"), "a/b\\");
  EXPECT_EQ(DirectoryPart("MAIN.QX3"), "");
  EXPECT_EQ(LastComponent("LIB/X\\A.INC"), "A.INC");
}

}  // namespace
}  // namespace qndx
