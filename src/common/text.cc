#include "common/text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qndx {

uint64_t TextSummary::FromQuote(std::string_view text, size_t i) {
  uint64_t seen = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '\'') {
      // Quoted text is not recorded; an unclosed quote runs to the end.
      i = text.find('\'', i + 1);
      if (i == std::string_view::npos) break;
      continue;
    }
    seen |= BitOf(text[i]);
  }
  return seen;
}

namespace {

// The characters that normalising looks at: blank, tab, comma, quote and
// the terminator.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {' ', '\t', ',', '\'', '\0'}) t[c] = true;
  return t;
}();

bool IsNormaliseStop(char c) { return kStops[static_cast<unsigned char>(c)]; }

// Normalises text from offset start on, where no quote is open and the
// character in front (if any) is kept.
size_t NormaliseFrom(char* text, size_t start) {
  char* out = text + start;
  bool in_quotes = false;
  for (const char* in = text + start; *in; ++in) {
    char c = *in;
    if (c == '\'') in_quotes = !in_quotes;
    if (!in_quotes && c == '\t') c = ' ';
    if (!in_quotes && c == ' ') {
      // Blank at the start, after a blank or after a comma is dropped.
      if (out == text || out[-1] == ' ' || out[-1] == ',') continue;
    } else if (!in_quotes && c == ',' && out > text && out[-1] == ' ') {
      --out;
    }
    *out++ = c;
  }
  // A trailing blank can only be outside quotes when in_quotes ended false;
  // inside an unclosed quote the blank is kept.
  if (!in_quotes && out > text && out[-1] == ' ') --out;
  *out = '\0';
  return static_cast<size_t>(out - text);
}

// NormaliseBlanks from position i on (a stop), after lead leading blanks.
size_t NormaliseAt(char* text, size_t lead, size_t i) {
  // The rest is mostly normalised already: scan up to the first character
  // that changes, move the text over the leading blanks and rewrite only
  // from there.
  const auto rewrite_from = [&](size_t at) {
    if (lead > 0) std::memmove(text, text + lead, at - lead + std::strlen(text + at) + 1);
    return NormaliseFrom(text, at - lead);
  };
  const auto done = [&](size_t end) {
    if (lead > 0) CopyBytes(text, text + lead, end - lead);
    text[end - lead] = '\0';
    return end - lead;
  };
  for (;;) {
    // Letters, digits and most signs lie above ",", the highest stop.
    while (static_cast<unsigned char>(text[i]) > ',' || !IsNormaliseStop(text[i])) ++i;
    const char c = text[i];
    const char prev = i > lead ? text[i - 1] : ',';  // nothing kept in front yet
    if (c == ' ') {
      if (prev == ' ' || prev == ',') return rewrite_from(i);
    } else if (c == ',') {
      if (prev == ' ') return rewrite_from(i);
    } else if (c == '\0') {
      return done(prev == ' ' ? i - 1 : i);
    } else if (c == '\'') {
      // Quoted text stays as it is; an unclosed quote runs to the end.
      const char* close = std::strchr(text + i + 1, '\'');
      if (close == nullptr) return done(i + 1 + std::strlen(text + i + 1));
      i = static_cast<size_t>(close - text);
    } else {
      return rewrite_from(i);  // a tab
    }
    ++i;
  }
}

// Trims and normalises the usual text, which only loses its leading and
// trailing blanks. Each blank and comma looks at the character after it, so
// that what stands between stops never needs looking at; quotes, tabs and
// what must be rewritten go on in NormaliseAt.
size_t NormaliseByStops(char* text) {
  size_t lead = 0;
  while (text[lead] == ' ' || text[lead] == '\t') ++lead;
  for (size_t i = lead;; ++i) {
    // Letters, digits and most signs lie above ",", the highest stop.
    while (static_cast<unsigned char>(text[i]) > ',' || !IsNormaliseStop(text[i])) ++i;
    const char c = text[i];
    if (c == ' ') {
      const char next = text[i + 1];
      if (next == ' ' || next == ',') return NormaliseAt(text, lead, i + 1);
      if (next != '\0') continue;
    } else if (c == ',') {
      if (text[i + 1] == ' ') return NormaliseAt(text, lead, i + 1);
      continue;
    } else if (c != '\0') {
      return NormaliseAt(text, lead, i);  // a quote or a tab
    }
    // The end, or a blank in front of it.
    if (lead > 0) CopyBytes(text, text + lead, i - lead);
    text[i - lead] = '\0';
    return i - lead;
  }
}

#if defined(__SSE2__)
// Where the stops lie among the bytes of a text, one bit each.
struct StopMasks {
  uint32_t blank, comma, tab_or_quote, end;
};

// The stops of the 16 bytes at block (16-byte aligned), shifted left by shift.
StopMasks BlockStops(const char* block, int shift) {
  const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
  const auto is = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const auto bits = [shift](__m128i found) {
    return static_cast<uint32_t>(_mm_movemask_epi8(found)) << shift;
  };
  return {bits(is(' ')), bits(is(',')), bits(_mm_or_si128(is('\t'), is('\''))), bits(is('\0'))};
}
#endif

}  // namespace

// A text without quotes and tabs that ends within the two aligned 16-byte
// blocks from its start is looked at as bit masks of its stops; other texts
// go by the stops one at a time. Aligned blocks never cross a page, and the
// second is read only when the text runs into it: reading the bytes of a
// block around the text is safe, and the address sanitizer is told so.
[[gnu::no_sanitize_address]] size_t NormaliseBlanks(char* text) {
#if defined(__SSE2__)
  const char* block =
      reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(text) & ~uintptr_t{15});
  const int offset = static_cast<int>(text - block);
  StopMasks m = BlockStops(block, 0);
  if ((m.end >> offset) == 0) {
    const StopMasks next = BlockStops(block + 16, 16);
    m = {m.blank | next.blank, m.comma | next.comma, m.tab_or_quote | next.tab_or_quote,
         m.end | next.end};
  }
  // From here on bit k stands for text[k].
  const uint32_t end_mask = m.end >> offset;
  if (end_mask == 0) return NormaliseByStops(text);
  const int end = std::countr_zero(end_mask);
  const uint32_t in_text = ~(~uint32_t{0} << end);
  // Quotes and tabs go the longer way.
  if (((m.tab_or_quote >> offset) & in_text) != 0) return NormaliseByStops(text);
  const uint32_t blank = m.blank >> offset;
  const uint32_t comma = m.comma >> offset;
  const int lead = std::countr_one(blank);
  // What must be rewritten behind the leading blanks: a blank or comma
  // behind a blank, a blank behind a comma.
  const uint32_t pairs = ((blank | comma) & blank << 1) | (blank & comma << 1);
  const uint32_t rewrite = pairs & (~uint32_t{1} << lead) & in_text;
  if (rewrite != 0) {
    return NormaliseAt(text, static_cast<size_t>(lead),
                       static_cast<size_t>(std::countr_zero(rewrite)));
  }
  const size_t from = static_cast<size_t>(lead);
  size_t length = static_cast<size_t>(end - lead) & 31;  // end < 32, lead <= end
  if (length > 0 && text[end - 1] == ' ') --length;
  if (from > 0) CopyBytes(text, text + from, length);
  text[length] = '\0';
  return length;
#else
  return NormaliseByStops(text);
#endif
}

void UpperCopyKeepQuotes(std::string_view text, char* out) {
  bool in_quotes = false;
  for (char c : text) {
    if (c == '\'') in_quotes = !in_quotes;
    *out++ = in_quotes ? c : ToUpper(c);
  }
  *out = '\0';
}

NormalisedTwin NormaliseUnquoted(std::string_view text, char* out, char* upper) {
  uint64_t seen = 0;
  size_t n = 0;
  for (const char c : text) {
    if (c == ' ' && (n == 0 || out[n - 1] == ' ' || out[n - 1] == ',')) continue;
    if (c == ',' && n != 0 && out[n - 1] == ' ') --n;
    seen |= TextSummary::BitOf(c);
    out[n] = c;
    upper[n++] = ToUpper(c);
  }
  if (n != 0 && out[n - 1] == ' ') --n;
  out[n] = '\0';
  upper[n] = '\0';
  NormalisedTwin twin{n, {}};
  twin.summary.seen_ = seen;
  return twin;
}

TextSummary UpperCopyWithSummary(std::string_view text, char* out) {
  uint64_t seen = 0;
  // Up to the first quote every character counts: eight at a time while a
  // word of them holds no quote.
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kQuotes = kOnes * '\'';
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof(word));
    const uint64_t x = word ^ kQuotes;  // a quote gives a zero byte
    if (((x - kOnes) & ~x & (kOnes << 7)) != 0) break;
    for (size_t k = i; k < i + 8; ++k) {
      const char c = text[k];
      seen |= TextSummary::BitOf(c);
      out[k] = ToUpper(c);
    }
  }
  for (; i < text.size() && text[i] != '\''; ++i) {
    const char c = text[i];
    seen |= TextSummary::BitOf(c);
    out[i] = ToUpper(c);
  }
  out += i;
  bool in_quotes = false;
  for (const char c : text.substr(i)) {
    if (c == '\'') in_quotes = !in_quotes;
    if (in_quotes) {
      *out++ = c;
    } else {
      seen |= TextSummary::BitOf(c);
      *out++ = ToUpper(c);
    }
  }
  *out = '\0';
  TextSummary summary;
  summary.seen_ = seen;
  return summary;
}

size_t FindOutsideQuotes(std::string_view text, char c) {
  if (c != '\'' && text.find('\'') == std::string_view::npos) return text.find(c);
  bool in_quotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') {
      in_quotes = !in_quotes;
      if (c != '\'') continue;
    }
    if (!in_quotes && text[i] == c) return i;
  }
  return std::string_view::npos;
}

std::string NasmQuotedTexts(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_quotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') {
      if (in_quotes && i + 1 < text.size() && text[i + 1] == '\'') {
        out += "',27h,'";
        ++i;
        continue;
      }
      in_quotes = !in_quotes;
    }
    out += text[i];
  }
  return out;
}

size_t FindPairOutsideQuotes(std::string_view text, char a, char b) {
  bool in_quotes = false;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\'') {
      in_quotes = !in_quotes;
      continue;
    }
    if (!in_quotes && text[i] == a && text[i + 1] == b) return i;
  }
  return std::string_view::npos;
}

bool ReplaceSpan(char* buffer, size_t capacity, size_t pos, size_t count, std::string_view text) {
  const void* end = std::memchr(buffer, '\0', capacity);
  if (end == nullptr) return false;
  const size_t length = static_cast<size_t>(static_cast<const char*>(end) - buffer);
  if (pos > length) return false;
  if (count > length - pos) count = length - pos;
  const size_t new_length = length - count + text.size();
  if (new_length + 1 > capacity) return false;
  std::memmove(buffer + pos + text.size(), buffer + pos + count, length - pos - count + 1);
  if (!text.empty()) std::memcpy(buffer + pos, text.data(), text.size());
  return true;
}

bool FileNameWithDefaultExtension(std::string_view name, std::string_view extension, char* out,
                                  size_t capacity) {
  const bool has_dot = name.find('.') != std::string_view::npos;
  const size_t total = name.size() + (has_dot ? 0 : extension.size());
  if (total + 1 > capacity) {
    out[0] = '\0';
    return false;
  }
  for (char c : name) *out++ = ToUpper(c);
  if (!has_dot) {
    for (char c : extension) *out++ = ToUpper(c);
  }
  *out = '\0';
  return true;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<int32_t> ReadNumberImpl(std::string_view text, bool extended) {
  bool negative = false;
  size_t i = 0;
  while (i < text.size() && text[i] == '-') {
    negative = !negative;
    ++i;
  }
  std::string_view digits = text.substr(i);
  int base = 10;
  if (extended && !digits.empty() && digits.front() == '$') {
    base = 16;
    digits.remove_prefix(1);
  } else if (!digits.empty() && (digits.back() == 'H' || digits.back() == 'h')) {
    base = 16;
    digits.remove_suffix(1);
  } else if (extended && !digits.empty() && (digits.back() == 'D' || digits.back() == 'd')) {
    digits.remove_suffix(1);
  }
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    const int d = HexValue(c);
    if (d < 0 || d >= base) return std::nullopt;
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

}  // namespace

std::optional<int32_t> ReadNumber(std::string_view text) { return ReadNumberImpl(text, false); }

std::optional<int32_t> ReadNumberExtended(std::string_view text) {
  return ReadNumberImpl(text, true);
}

namespace {

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

template <typename Unsigned>
char* WriteDigitPairs(Unsigned value, char* end) {
  char* p = end;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * value], 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  return p;
}

}  // namespace

char* WriteDecimal(uint64_t value, char* end) {
  // 32-bit division is the cheaper one, and most values fit.
  if (value <= UINT32_MAX) return WriteDigitPairs(static_cast<uint32_t>(value), end);
  return WriteDigitPairs(value, end);
}

std::string_view FormatDecimal(uint32_t value, char (&buffer)[12]) {
  char* end = buffer + sizeof(buffer);
  char* p = WriteDecimal(value, end);
  return {p, static_cast<size_t>(end - p)};
}

std::string_view FormatHex8(uint32_t value, char (&buffer)[12]) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 7; i >= 0; --i) {
    buffer[i] = kDigits[value & 15];
    value >>= 4;
  }
  return {buffer, 8};
}

std::string_view FormatDuration(uint32_t hundredths, char (&buffer)[24]) {
  char minutes[12];
  char seconds[12];
  const std::string_view m = FormatDecimal(hundredths / 6000, minutes);
  const std::string_view s = FormatDecimal((hundredths % 6000) / 100, seconds);
  char* p = buffer;
  for (char c : m) *p++ = c;
  *p++ = ':';
  for (char c : s) *p++ = c;
  *p++ = '.';
  *p++ = static_cast<char>('0' + (hundredths % 100) / 10);
  *p++ = static_cast<char>('0' + hundredths % 10);
  return {buffer, static_cast<size_t>(p - buffer)};
}

bool SameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '\\' ? '/' : ToUpper(a[i]);
    const char y = b[i] == '\\' ? '/' : ToUpper(b[i]);
    if (x != y) return false;
  }
  return true;
}

std::string_view DirectoryPart(std::string_view path) {
  const size_t pos = path.find_last_of("\\/");
  return pos == std::string_view::npos ? std::string_view{} : path.substr(0, pos + 1);
}

std::string_view LastComponent(std::string_view path) {
  const size_t pos = path.find_last_of("\\/");
  return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

namespace {

// Whether needle (compared without regard to case) starts at i of text.
bool MatchesAt(std::string_view text, size_t i, std::string_view needle) {
  if (text.size() - i < needle.size()) return false;
  for (size_t k = 0; k < needle.size(); ++k) {
    if (ToUpper(text[i + k]) != ToUpper(needle[k])) return false;
  }
  return true;
}

// The first position at or after from, outside single quotes, where needle
// starts and accept(position) holds; npos when none.
template <typename Accept>
size_t FindOutsideQuotesIf(std::string_view text, std::string_view needle, size_t from,
                           Accept&& accept) {
  if (needle.empty()) {
    bool in_quotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\'') {
        in_quotes = !in_quotes;
      } else if (!in_quotes && i >= from && accept(i)) {
        return i;
      }
    }
    return std::string_view::npos;
  }
  const char first = ToUpper(needle[0]);
  bool in_quotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      in_quotes = !in_quotes;
      continue;
    }
    if (in_quotes || ToUpper(c) != first || i < from) continue;
    if (MatchesAt(text, i, needle) && accept(i)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

size_t FindTextOutsideQuotes(std::string_view text, std::string_view needle, size_t from) {
  return FindOutsideQuotesIf(text, needle, from, [](size_t) { return true; });
}

size_t FindWordOutsideQuotes(std::string_view text, std::string_view word, size_t from) {
  return FindOutsideQuotesIf(text, word, from, [&](size_t pos) {
    const size_t end = pos + word.size();
    return (pos == 0 || !IsWordChar(text[pos - 1])) &&
           (end == text.size() || !IsWordChar(text[end]));
  });
}

std::optional<NumberPrefix> ReadNumberPrefix(std::string_view text) {
  bool negative = false;
  size_t i = 0;
  while (i < text.size() && text[i] == '-') {
    negative = !negative;
    ++i;
  }
  if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  size_t hex_end = i;
  while (hex_end < text.size() && HexValue(text[hex_end]) >= 0) ++hex_end;
  uint32_t value = 0;
  bool overflow = false;
  const auto add = [&value, &overflow](uint32_t base, uint32_t digit) {
    if (value > (0xFFFFFFFFu - digit) / base) overflow = true;
    value = value * base + digit;
  };
  size_t end = i;
  if (hex_end < text.size() && (text[hex_end] == 'H' || text[hex_end] == 'h')) {
    for (; end < hex_end; ++end) add(16u, static_cast<uint32_t>(HexValue(text[end])));
    ++end;  // the "H"
  } else {
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) {
      add(10u, static_cast<uint32_t>(text[end] - '0'));
    }
  }
  if (negative) value = 0u - value;
  return NumberPrefix{static_cast<int32_t>(value), end, negative, overflow};
}

std::string_view FormatSignedDecimal(int64_t value, char (&buffer)[24]) {
  char* end = buffer + sizeof(buffer);
  char* p = end;
  const uint64_t magnitude =
      value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  p = WriteDecimal(magnitude, p);
  if (value < 0) *--p = '-';
  return {p, static_cast<size_t>(end - p)};
}

std::vector<std::string_view> SplitOutsideQuotes(std::string_view list, char sep) {
  std::vector<std::string_view> items;
  bool in_quotes = false;
  size_t start = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '\'') {
      in_quotes = !in_quotes;
    } else if (list[i] == sep && !in_quotes) {
      items.push_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  items.push_back(list.substr(start));
  return items;
}

std::string_view NextListName(std::string_view list, size_t& pos) {
  while (pos < list.size() && (list[pos] == ' ' || list[pos] == ',')) ++pos;
  if (pos >= list.size()) return {};
  const size_t start = pos;
  while (pos < list.size() && list[pos] != ' ' && list[pos] != ',') ++pos;
  return list.substr(start, pos - start);
}

std::vector<std::string> SplitNameList(std::string_view list) {
  std::vector<std::string> items;
  size_t pos = 0;
  for (std::string_view name; !(name = NextListName(list, pos)).empty();) items.emplace_back(name);
  return items;
}

}  // namespace qndx
