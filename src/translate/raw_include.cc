/*
 * Turns INCLUDEDx and CODEINCLUDEDx statements into assembler data lines that hold a file's bytes.
 * TranslateDataInclude recognises the statement and its unit letter, then IncludeRawData opens the
 * file, measures it and lets ParseByteRange check the bracket against that size. Each block read
 * goes through FormatDataLines into a string, whose lines are handed to the session's writer one
 * by one. The size must be known before the range is parsed, because negative positions count back
 * from the file's end.
 */
#include "translate/raw_include.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "common/console.h"
#include "common/text.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::translate {

namespace {

// Bytes read at a time, the size of the raw-include buffer.
constexpr size_t kRawReadSize = 8192;
// The "[" of a file operand (or its end) must lie within this many characters.
constexpr size_t kMaxSpecName = 256;
// What one line may hold: each item costs its unit's share of it.
constexpr unsigned kLineBudget = 48;

// An item's size in the file and its share of kLineBudget: 48 / 3 gives 16 bytes or words on a
// line, 48 / 8 six doublewords, 48 / 12 four quadwords.
struct Unit {
  unsigned bytes;
  unsigned cost;
};

// 'B' has no case of its own and takes the default.
constexpr Unit UnitOf(char unit) {
  switch (unit) {
    case 'W':
      return {2, 3};
    case 'D':
      return {4, 8};
    case 'Q':
      return {8, 12};
    default:
      return {1, 3};
  }
}

// A position of the range: optional "-", a number (decimal, "$" or "H"
// hexadecimal, optional "D" after decimal digits).
struct Position {
  // Counted back from the file's end, so "-1" is the last byte.
  bool negative = false;
  // Value is a number of bytes, not a position; accepted for the second position only.
  bool plus = false;
  uint32_t value = 0;
};

// Takes the sign off before the number is read, so the value is a magnitude and the flags say how
// to apply it. Empty text, a lone sign and a second minus give nothing.
std::optional<Position> ReadPosition(std::string_view text, bool allow_plus) {
  Position p;
  if (!text.empty() && text[0] == '-') {
    p.negative = true;
    text.remove_prefix(1);
  } else if (allow_plus && !text.empty() && text[0] == '+') {
    p.plus = true;
    text.remove_prefix(1);
  }
  // Signs belong to the range syntax; the number itself is unsigned.
  if (text.empty() || text[0] == '-') return std::nullopt;
  const std::optional<int32_t> value = ReadNumberExtended(text);
  if (!value || *value < 0) return std::nullopt;
  p.value = static_cast<uint32_t>(*value);
  return p;
}

// The mask cuts the sum to the item's width, so a carry out of it is lost: byte 10h with XOR FFh
// and add 20h gives EFh + 20h = 10Fh, written as 0Fh.
uint32_t Encode(uint32_t value, const DataEncoding* encoding, uint32_t mask) {
  if (encoding == nullptr) return value;
  return ((value ^ encoding->code_xor) + encoding->code_add) & mask;
}

uint32_t LittleEndian(const unsigned char* p, unsigned bytes) {
  uint32_t v = 0;
  // Starts at the highest byte, so 34h 12h becomes 1234h whatever the host's byte order. v holds
  // four bytes at most, which is why quadwords are read in two halves.
  for (unsigned i = bytes; i-- > 0;) v = v << 8 | p[i];
  return v;
}

}  // namespace

RangeResult ParseByteRange(std::string_view bracket, uint32_t size) {
  RangeResult result;
  // Signed 64-bit arithmetic lets a position before the file's start show up as a negative number
  // instead of wrapping round to a large one.
  const int64_t total = size;
  int64_t first = 0;
  int64_t last = total - 1;
  if (!bracket.empty()) {
    const size_t close = bracket.find(']');
    // What follows the "]" is not read.
    if (bracket[0] != '[' || close == std::string_view::npos) {
      result.error = RangeError::kInvalidNumber;
      return result;
    }
    // "[" is at 0, so close is at least 1. "[]" gives an empty inner text, which ReadPosition
    // refuses.
    const std::string_view inner = bracket.substr(1, close - 1);
    const size_t comma = inner.find(',');
    const std::optional<Position> a = ReadPosition(inner.substr(0, comma), false);
    if (!a) {
      result.error = RangeError::kInvalidNumber;
      return result;
    }
    first = a->negative ? total - a->value : a->value;
    if (comma != std::string_view::npos) {
      const std::optional<Position> b = ReadPosition(inner.substr(comma + 1), true);
      if (!b) {
        result.error = RangeError::kInvalidNumber;
        return result;
      }
      if (b->plus) {
        // last is inclusive, hence the - 1: with 50 bytes, "[-8,+4]" gives first 42 and last 45, a
        // count of 4. "+0" puts last before first and is refused below.
        last = first + b->value - 1;
      } else if (b->negative) {
        last = total - b->value;
      } else {
        last = b->value;
      }
    }
  }
  if (first < 0 || last < first) {
    // An empty file taken whole has last = -1 and still succeeds, with a count of 0. A bracket on
    // an empty file is an error, whatever it says.
    result.error = total == 0 && bracket.empty() ? RangeError::kNone : RangeError::kInvalidNumber;
    return result;
  }
  // Tested after the order check, which decides the error: on 100 bytes "[100]" has last 99,
  // before first, and is an invalid number rather than beyond the end.
  if (last >= total) {
    result.error = RangeError::kBeyondEnd;
    return result;
  }
  result.range = {static_cast<uint32_t>(first), static_cast<uint32_t>(last - first + 1)};
  return result;
}

void FormatDataLines(std::span<const unsigned char> bytes, char unit, const DataEncoding* encoding,
                     std::string& out) {
  const Unit u = UnitOf(unit);
  const uint32_t mask = u.bytes == 1 ? 0xFFu : u.bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  std::array<unsigned char, 8> item{};
  char digits[12];
  size_t pos = 0;
  while (pos < bytes.size()) {
    out += 'D';
    out += unit;
    out += ' ';
    unsigned used = 0;
    bool first = true;
    // The highest cost is 12, so a new line takes at least one item and the outer loop moves on.
    while (pos < bytes.size() && used + u.cost <= kLineBudget) {
      // Removes the previous item's bytes, which would otherwise fill up a short last item.
      item.fill(0);
      const size_t take = std::min<size_t>(u.bytes, bytes.size() - pos);
      std::memcpy(item.data(), bytes.data() + pos, take);
      pos += take;
      used += u.cost;
      if (!first) out += ',';
      first = false;
      if (u.bytes <= 2) {
        out += FormatDecimal(Encode(LittleEndian(item.data(), u.bytes), encoding, mask), digits);
      } else if (u.bytes == 4) {
        // The leading 0 keeps the assembler from reading a number such as FFFFFFFFH as a name.
        out += '0';
        out += FormatHex8(Encode(LittleEndian(item.data(), 4), encoding, mask), digits);
        out += 'H';
      } else {
        out += '0';
        // The high half is stored last but written first. Each half is encoded on its own, so no
        // carry passes from the low half to the high one.
        out += FormatHex8(Encode(LittleEndian(item.data() + 4, 4), encoding, mask), digits);
        out += FormatHex8(Encode(LittleEndian(item.data(), 4), encoding, mask), digits);
        out += 'H';
      }
    }
    out += "\r\n";
  }
}

void IncludeRawData(Session& s, char unit, bool encode, std::string_view spec) {
  Host& host = s.host;
  host.ConsoleWrite("Including binary file: \"");
  host.ConsoleWrite(spec);
  host.ConsoleWrite("\"  ");

  const size_t bracket = spec.find('[');
  const size_t name_end = bracket == std::string_view::npos ? spec.size() : bracket;
  if (name_end >= kMaxSpecName) {
    s.reporter.ReportMessage(diag::msg::kTooLongFilename);
    return;
  }
  const std::string name(spec.substr(0, name_end));
  const FileHandle handle = host.OpenRead(name);
  if (handle == kNoFile) {
    s.reporter.ReportMessage(diag::msg::kCannotOpenFile);
    return;
  }
  // Closes the file on every return below, the error ones included. It is set up only once the
  // open has succeeded.
  struct Closer {
    Host& host;
    FileHandle handle;
    ~Closer() { host.Close(handle); }
  } closer{host, handle};

  const long size = host.Seek(handle, 0, SeekFrom::kEnd);
  if (size < 0) {
    s.reporter.ReportMessage(diag::msg::kSeekError);
    return;
  }
  const RangeResult range =
      ParseByteRange(bracket == std::string_view::npos ? std::string_view{} : spec.substr(bracket),
                     static_cast<uint32_t>(size));
  if (range.error == RangeError::kInvalidNumber) {
    s.reporter.ReportMessage(diag::msg::kInvalidNumber);
    return;
  }
  if (range.error == RangeError::kBeyondEnd) {
    s.reporter.ReportMessage(diag::msg::kRangeBeyondEnd);
    return;
  }
  // Measuring the size left the file position at the end, so this seek is needed even when the
  // range starts at 0.
  if (host.Seek(handle, static_cast<long>(range.range.first), SeekFrom::kStart) < 0) {
    s.reporter.ReportMessage(diag::msg::kSeekError);
    return;
  }

  const DataEncoding encoding{s.builtins.settings.code_xor, s.builtins.settings.code_add};
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kRawReadSize);
  std::string lines;
  uint32_t remaining = range.range.count;
  while (remaining != 0) {
    const size_t want = std::min<size_t>(remaining, kRawReadSize);
    const long got = host.Read(handle, reinterpret_cast<char*>(buffer.get()), want);
    if (got < 0) {
      s.reporter.ReportMessage(diag::msg::kBinaryReadError);
      return;
    }
    // A short read is reported, but its bytes are still written and the loop asks for the rest.
    if (static_cast<size_t>(got) < want) s.reporter.ReportMessage(diag::msg::kBinaryShortRead);
    // Without this a read of nothing would repeat for ever, as remaining would not shrink.
    if (got == 0) break;
    remaining -= static_cast<uint32_t>(got);
    lines.clear();
    // Items and lines do not continue across calls. 8192 is a multiple of 8, so a full block ends
    // on an item boundary for every unit and needs no padding.
    FormatDataLines({buffer.get(), static_cast<size_t>(got)}, unit, encode ? &encoding : nullptr,
                    lines);
    // Each line goes out as its own output line, without the source tag.
    size_t start = 0;
    while (start < lines.size()) {
      // FormatDataLines ends every line with CR LF, so the search succeeds; the pair is cut off
      // before EndLine gets the text.
      const size_t end = lines.find("\r\n", start);
      s.writer.EndLine(std::string_view(lines).substr(start, end - start));
      start = end + 2;
    }
  }
  host.ConsoleWrite("Ok.\r\n");
}

bool TranslateDataInclude(Session& s, std::string_view upper) {
  bool encode = false;
  if (upper.starts_with("CODEINCLUDED")) {
    encode = true;
    // With "CODE" gone both forms have the same layout: unit letter at 8, blank at 9, operand from
    // 10.
    upper.remove_prefix(4);
  } else if (!upper.starts_with("INCLUDED")) {
    return false;
  }
  if (upper.size() < 10 || upper[9] != ' ') return false;
  const char unit = upper[8];
  if (unit != 'B' && unit != 'W' && unit != 'D' && unit != 'Q') return false;
  // The statement counts as claimed even when the include fails, since IncludeRawData reports its
  // own errors.
  IncludeRawData(s, unit, encode, upper.substr(10));
  return true;
}

}  // namespace qndx::translate
