/*
 * Turns the number at the start of a text into an extended value and the count of characters it
 * used. ParseFloat first cuts out the run of characters a number may hold, then walks it once,
 * mantissa before exponent. It fails if the run breaks the grammar, even where a shorter prefix
 * such as the 2 of "2E" would be a number. ApplyExponent scales the mantissa last, after the
 * fraction digits are divided out.
 */
#include "expr/parse_float.h"

#include <array>

namespace qndx::expr {

namespace {

// 10^(2^k) for k = 0 to 12.
constexpr std::array<long double, 13> kPowersOfTen = {
    1e1L, 1e2L, 1e4L, 1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L,
};
constexpr int32_t kMaxExponent = 10658;

bool InRun(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == 'E'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The exponent's power of ten, applied to v; bits beyond the stored powers
// apply the largest one again, which overflows every non-zero value.
Extended ApplyExponent(Extended v, int32_t exponent) {
  for (size_t k = 0; exponent != 0; ++k, exponent >>= 1) {
    if ((exponent & 1) == 0) continue;
    if (k < kPowersOfTen.size()) {
      v = v * Extended(kPowersOfTen[k]);
    } else {
      // Only bit 13 gets here, as 10658 is below 2^14: 1 << 1 gives two factors of 10^4096, which
      // make 10^8192.
      for (size_t i = 0; i < (size_t{1} << (k - 12)); ++i) v = v * Extended(kPowersOfTen[12]);
    }
  }
  return v;
}

}  // namespace

std::optional<ParsedFloat> ParseFloat(std::string_view text) {
  size_t run = 0;
  while (run < text.size() && InRun(text[run])) ++run;
  const std::string_view r = text.substr(0, run);
  if (r.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;

  size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < r.size() && r[i] == ' ') ++i;
  };
  Extended v;
  int fraction_digits = 0;
  bool seen_dot = false;
  skip_blanks();
  while (i < r.size() && r[i] != 'E') {
    if (IsDigit(r[i])) {
      v = v * Extended(10) + Extended::FromInt(r[i] - '0');
      if (seen_dot) ++fraction_digits;
      ++i;
      if (i < r.size() && r[i] == ' ') {
        skip_blanks();
        if (i < r.size() && IsDigit(r[i])) return std::nullopt;  // 1 000
      }
    } else if (r[i] == '.') {
      if (seen_dot) return std::nullopt;
      seen_dot = true;
      ++i;
      skip_blanks();
    } else {
      ++i;  // a blank
    }
  }
  // 1.25 has accumulated as 125 with two fraction digits, so two divisions give 1.25; one division
  // by 100 could round other values differently.
  for (int k = 0; k < fraction_digits; ++k) v = v / Extended(10);

  if (i < r.size()) {  // "E"
    ++i;
    skip_blanks();
    if (i == r.size() || !IsDigit(r[i])) return std::nullopt;
    int32_t exponent = 0;
    while (i < r.size() && IsDigit(r[i])) {
      exponent = exponent * 10 + (r[i] - '0');
      // Testing after each digit keeps the product within int32_t however many digits follow: at
      // most 10658 * 10 + 9.
      if (exponent > kMaxExponent) return std::nullopt;
      ++i;
    }
    skip_blanks();
    if (i != r.size()) return std::nullopt;
    v = ApplyExponent(v, exponent);
  }
  return ParsedFloat{v, run};
}

}  // namespace qndx::expr
