// Shared text helpers. Texts are byte strings in code page 437; C-style
// buffers are NUL-terminated and always used with their capacity.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qndx {

// Longest line or statement text, in characters, and the size of a buffer
// that holds one with its terminator and spare bytes.
inline constexpr size_t kMaxLineLength = 512;
inline constexpr size_t kLineCapacity = 516;

// "«" in code page 437: the usage mark of a source line, which the
// statements replace by a generated label.
inline constexpr char kUsageMark = '\xAE';

inline constexpr std::array<char, 256> kUpperTable = [] {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<char>(i >= 'a' && i <= 'z' ? i - 32 : i);
  }
  return t;
}();

constexpr char ToUpper(char c) { return kUpperTable[static_cast<unsigned char>(c)]; }

// Letters, digits and "_".
inline constexpr std::array<bool, 256> kWordCharTable = [] {
  std::array<bool, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[i] = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z') || (i >= '0' && i <= '9') || i == '_';
  }
  return t;
}();

inline bool IsWordChar(char c) { return kWordCharTable[static_cast<unsigned char>(c)]; }

// The bit of each character that a TextSummary records: letters 0 to 25,
// ASCII punctuation 26 to 57 (the quote's bit is never set), "«" 58.
inline constexpr std::array<uint64_t, 256> kTextSummaryBits = [] {
  std::array<uint64_t, 256> bits{};
  for (int c = 'A'; c <= 'Z'; ++c) {
    bits[c] = bits[c + 32] = uint64_t{1} << (c - 'A');
  }
  int next = 26;
  for (int c = '!'; c <= '~'; ++c) {
    const bool punctuation = (c < '0' || c > '9') && (c < 'A' || c > 'Z') && (c < 'a' || c > 'z');
    if (punctuation) bits[c] = uint64_t{1} << next++;
  }
  bits[static_cast<unsigned char>(kUsageMark)] = uint64_t{1} << next;
  bits['\''] = 0;
  return bits;
}();
static_assert([] {
  for (const uint64_t bit : kTextSummaryBits) {
    if (bit >> 63 != 0) return false;  // kept for the quote while scanning
  }
  return true;
}());

// Which letters (in either case), ASCII punctuation characters and "«"
// (0AEh) occur in a text outside single quotes. A search for something
// outside quotes can skip a text whose summary lacks one of its characters.
// Other characters (digits, blanks, other bytes) are not recorded: Has()
// is true for them, so a summary only ever rules a match out.
class TextSummary {
 public:
  TextSummary() = default;
  explicit TextSummary(std::string_view text) {
    // Every character counts at first; a quote, marked by a bit of its own,
    // sends the text to the slow scan.
    uint64_t seen = 0;
    for (const char c : text) seen |= kScanBits[static_cast<unsigned char>(c)];
    seen_ = (seen & kQuoteBit) == 0 ? seen : FromQuote(text, 0);
  }

  bool Has(char c) const { return (BitOf(c) & ~seen_) == 0; }
  // Every character of chars occurs outside quotes (as far as recorded).
  bool HasAll(std::string_view chars) const { return HasAllOf(MaskOf(chars)); }
  bool HasAllOf(uint64_t mask) const { return (mask & ~seen_) == 0; }
  // The recorded set itself, as a key.
  uint64_t bits() const { return seen_; }
  // The summary of both texts together.
  TextSummary operator|(const TextSummary& other) const {
    TextSummary both;
    both.seen_ = seen_ | other.seen_;
    return both;
  }
  // The bits of chars, for HasAllOf (computed at compile time where used so).
  static constexpr uint64_t MaskOf(std::string_view chars) {
    uint64_t mask = 0;
    for (char c : chars) mask |= kTextSummaryBits[static_cast<unsigned char>(c)];
    return mask;
  }

 private:
  static uint64_t BitOf(char c) { return kTextSummaryBits[static_cast<unsigned char>(c)]; }
  // kTextSummaryBits, and for the quote a bit that no character records.
  static constexpr uint64_t kQuoteBit = uint64_t{1} << 63;
  static constexpr std::array<uint64_t, 256> kScanBits = [] {
    std::array<uint64_t, 256> bits = kTextSummaryBits;
    bits['\''] = kQuoteBit;
    return bits;
  }();
  // The bits of text from the quote at i on (out of line: quotes are rare).
  [[gnu::noinline]] static uint64_t FromQuote(std::string_view text, size_t i);

  friend TextSummary UpperCopyWithSummary(std::string_view text, char* out);
  friend struct NormalisedTwin NormaliseUnquoted(std::string_view text, char* out, char* upper);

  uint64_t seen_ = 0;
};

// NormaliseBlanks and UpperCopyWithSummary at once, for a text without
// quotes, tabs and NULs: the normalised text into out and its upper-case
// twin into upper, each NUL-terminated (text.size() + 1 bytes at most).
struct NormalisedTwin {
  size_t length;
  TextSummary summary;
};
NormalisedTwin NormaliseUnquoted(std::string_view text, char* out, char* upper);

// UpperCopyKeepQuotes that also returns the text's summary.
TextSummary UpperCopyWithSummary(std::string_view text, char* out);

// Moves n bytes as memmove does (the buffers may overlap): the short lengths
// of names, operands and line tags in place, reading every byte before
// writing any, instead of with a library call.
[[gnu::always_inline]] inline void CopyBytes(char* out, const char* in, size_t n) {
  const auto two = [out, in, n](auto unit) {
    constexpr size_t k = sizeof(unit);
    decltype(unit) last;
    std::memcpy(&unit, in, k);
    std::memcpy(&last, in + n - k, k);
    std::memcpy(out, &unit, k);
    std::memcpy(out + n - k, &last, k);
  };
  if (n > 32) {
    std::memmove(out, in, n);
  } else if (n >= 16) {
    struct Block {
      uint64_t a, b;
    };
    two(Block{});
  } else if (n >= 8) {
    two(uint64_t{});
  } else if (n >= 4) {
    two(uint32_t{});
  } else if (n > 0) {
    const char first = in[0];
    const char middle = in[n / 2];
    const char end = in[n - 1];
    out[0] = first;
    out[n / 2] = middle;
    out[n - 1] = end;
  }
}

// Copies text into a buffer of the given capacity, cut to fit; returns the length.
inline size_t CopyText(std::string_view text, char* buffer, size_t capacity) {
  const size_t n = text.size() < capacity ? text.size() : capacity - 1;
  CopyBytes(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

// Normalises blanks in place: leading and trailing blanks removed, tabs made
// blanks, runs of blanks one blank, no blank beside a comma; text between
// single quotes untouched. Returns the new length.
size_t NormaliseBlanks(char* text);

// Upper-case copy; text between single quotes is left unchanged. The
// destination must hold text.size() + 1 bytes; it may be the text itself.
void UpperCopyKeepQuotes(std::string_view text, char* out);

// Position of the first c outside single quotes, or npos.
size_t FindOutsideQuotes(std::string_view text, char c);

// Position of the first two-character sequence outside single quotes, or npos.
size_t FindPairOutsideQuotes(std::string_view text, char a, char b);

// Replaces count characters at pos of the NUL-terminated text in buffer by
// text, shifting the rest. Refused (buffer unchanged) when the result would
// not fit in capacity - 1 characters. text must not lie inside buffer.
bool ReplaceSpan(char* buffer, size_t capacity, size_t pos, size_t count, std::string_view text);

// Upper-cased file name with the default extension added when the name has
// no "." at all. Returns false when it does not fit in capacity - 1 bytes.
bool FileNameWithDefaultExtension(std::string_view name, std::string_view extension, char* out,
                                  size_t capacity);

// Reads a signed 32-bit integer: optional "-" signs, then decimal digits, or
// hexadecimal digits followed by "H". The whole text must be a number.
std::optional<int32_t> ReadNumber(std::string_view text);
// As ReadNumber, also accepting "$" before hexadecimal and "D" after decimal digits.
std::optional<int32_t> ReadNumberExtended(std::string_view text);

// The number of decimal digits of value (1 for 0).
inline size_t DecimalDigits(uint64_t value) {
  static constexpr std::array<uint64_t, 20> kPowers = [] {
    std::array<uint64_t, 20> powers{};
    uint64_t power = 1;
    for (uint64_t& p : powers) {
      p = power;
      power *= 10;
    }
    return powers;
  }();
  // The powers from 10 on are even, so value | 1 has the digits of value.
  value |= 1;
  // floor(log10(2) * bit width) is the digit count or one less.
  const size_t guess = static_cast<size_t>(std::bit_width(value) * 1233) >> 12;
  return guess + (value >= kPowers[guess] ? 1 : 0);
}
// Writes value in decimal so that it ends at end; returns where it begins.
char* WriteDecimal(uint64_t value, char* end);
// Writes value in decimal into buffer (12 bytes); returns the digits.
std::string_view FormatDecimal(uint32_t value, char (&buffer)[12]);
// Writes value as eight upper-case hexadecimal digits.
std::string_view FormatHex8(uint32_t value, char (&buffer)[12]);
// Writes a duration in hundredths as minutes ":" seconds "." hundredths.
std::string_view FormatDuration(uint32_t hundredths, char (&buffer)[24]);

// Whether two file names name the same file as the compiler spells names:
// letters in either case, "\\" and "/" alike.
bool SameFileName(std::string_view a, std::string_view b);

// Directory part of a path: everything up to and including its last "\" or "/".
std::string_view DirectoryPart(std::string_view path);
// The part after the last "\" or "/".
std::string_view LastComponent(std::string_view path);

// Compares two texts without regard to case (a to z only).
// The text without the one blank it may begin with (normalised text has
// no more).
constexpr std::string_view SkipBlank(std::string_view text) {
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The text without its leading, trailing or outer blanks.
constexpr std::string_view TrimLeadingBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}
constexpr std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}
constexpr std::string_view TrimBlanks(std::string_view text) {
  return TrimTrailingBlanks(TrimLeadingBlanks(text));
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  }
  return true;
}
inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Position of the first occurrence of needle (given in upper case) outside
// single quotes, compared without regard to case, at or after from; npos
// when none.
size_t FindTextOutsideQuotes(std::string_view text, std::string_view needle, size_t from = 0);
// As FindTextOutsideQuotes, for needle as a whole word: not preceded or
// followed by a letter, digit or "_".
size_t FindWordOutsideQuotes(std::string_view text, std::string_view word, size_t from = 0);

struct NumberPrefix {
  int32_t value;
  size_t length;
  bool negative = false;  // an odd number of "-" signs
  bool overflow = false;  // the digits did not fit in 32 bits
};
// Reads a number at the start of text: optional "-" signs, then hexadecimal
// digits followed by "H" or "h", or decimal digits. The first digit must be
// decimal, so names are never numbers. Values wrap at 32 bits.
std::optional<NumberPrefix> ReadNumberPrefix(std::string_view text);

// Writes value in decimal, with a leading "-" when it is negative.
std::string_view FormatSignedDecimal(int64_t value, char (&buffer)[24]);

// The names of a list separated by blanks or commas, copied (the list may
// change while they are used).
// Data text for NASM, which reads no doubled quote inside a quoted text: each
// one becomes the quote's own byte between two quoted pieces ('it''s' ->
// 'it',27h,'s').
std::string NasmQuotedTexts(std::string_view text);

std::vector<std::string> SplitNameList(std::string_view list);

// The name of a list separated by blanks or commas that begins at or after
// pos, or an empty view when there is none; pos moves behind it. A pos past
// the end gives none, so a list that shrinks between calls is safe.
std::string_view NextListName(std::string_view list, size_t& pos);

// The items of a list separated by sep outside single quotes, first to
// last. n separators give n + 1 items, empty ones included.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view list, char sep);

}  // namespace qndx
