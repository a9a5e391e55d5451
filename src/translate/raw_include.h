// Raw-data include: the bytes of a file, or of a byte range of it, as data
// definition lines (INCLUDEDB/W/D/Q and their encoded CODEINCLUDED forms).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::translate {

// The bytes to include: where they start and how many there are.
struct ByteRange {
  uint32_t first = 0;
  uint32_t count = 0;
};

enum class RangeError : uint8_t { kNone, kInvalidNumber, kBeyondEnd };

// The range that a file operand's bracket text selects from a file of
// size bytes; bracket is the text from "[" on, empty for the whole file.
struct RangeResult {
  ByteRange range;
  RangeError error = RangeError::kNone;
};
RangeResult ParseByteRange(std::string_view bracket, uint32_t size);

// The value changes of CODEINCLUDED: (value XOR code_xor) + code_add in the
// unit's width.
struct DataEncoding {
  uint32_t code_xor = 0;
  uint32_t code_add = 0;
};

// Appends the data lines of bytes as unit (B, W, D or Q) items to out, each
// line ended with CR LF. A last item short of the unit is padded with zero
// bytes. With encoding, every value is encoded.
void FormatDataLines(std::span<const unsigned char> bytes, char unit, const DataEncoding* encoding,
                     std::string& out);

// Writes the data lines of the specified bytes into the output; unit is B,
// W, D or Q, spec the file operand (name, optional byte range).
void IncludeRawData(Session& s, char unit, bool encode, std::string_view spec);

// Recognises "INCLUDEDx " and "CODEINCLUDEDx " on the upper-case statement
// and includes; false when the statement is neither.
bool TranslateDataInclude(Session& s, std::string_view upper);

}  // namespace qndx::translate
