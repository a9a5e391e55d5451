/*
 * Packs pairs of a name and a result text into one fixed byte block and finds the pair whose name
 * starts a given text. Add checks the name, shortens the result, asks Contains for an identical
 * record and only then writes at fill_, which is both the end of the used bytes and the next write
 * position. Contains and FindCall walk the block from offset 0, stepping by each record's stored
 * length. AddFunction applies Add to the session's table and turns its outcome into messages and a
 * bool.
 */
#include "control/functable.h"

#include <algorithm>
#include <cstring>

#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

namespace {
constexpr size_t kHeaderSize = 3;  // length(2) and name length(1)
}

FuncTable::AddResult FuncTable::Add(std::string_view name, std::string_view result) {
  if (name.empty()) return AddResult::kEmptyName;
  // The name length is stored in a single byte, so this check has to come before the cast below.
  if (name.size() > kMaxFunctionNameLength) return AddResult::kNameTooLong;
  // A NUL inside the result would end it early; keep what a reader would see.
  result = result.substr(0, std::min(result.size(), result.find('\0')));
  // The same record again (every definition is met again in a second pass)
  // could never be found behind the first, so it takes no room.
  if (Contains(name, result)) return AddResult::kAdded;
  // The last 1 is the closing NUL: GETKEY with AL takes 3 + 6 + 2 + 1 = 12 bytes.
  const size_t length = kHeaderSize + name.size() + result.size() + 1;
  // fill_ never passes kFuncTableSize, so the subtraction cannot wrap; a record that fits exactly
  // is accepted.
  if (length > kFuncTableSize - fill_) return AddResult::kFull;
  uint8_t* record = bytes_.data() + fill_;
  record[2] = static_cast<uint8_t>(name.size());
  std::memcpy(record + kHeaderSize, name.data(), name.size());
  // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!result.empty()) {
    std::memcpy(record + kHeaderSize + name.size(), result.data(), result.size());
  }
  record[length - 1] = 0;
  // The length field is written last.
  record[0] = static_cast<uint8_t>(length & 0xFF);
  // A length of 300 (0x012C) is stored as 2C 01.
  record[1] = static_cast<uint8_t>(length >> 8);
  fill_ = static_cast<uint16_t>(fill_ + length);
  return AddResult::kAdded;
}

bool FuncTable::Contains(std::string_view name, std::string_view result) const {
  const char* base = reinterpret_cast<const char*>(bytes_.data());
  for (size_t at = 0; at < fill_;) {
    const size_t length = bytes_[at] | (static_cast<size_t>(bytes_[at + 1]) << 8);
    const size_t name_length = bytes_[at + 2];
    if (std::string_view(base + at + kHeaderSize, name_length) == name &&
        std::string_view(base + at + kHeaderSize + name_length,
                         length - kHeaderSize - name_length - 1) == result) {
      return true;
    }
    at += length;
  }
  return false;
}

std::optional<FunctionRecord> FuncTable::FindCall(std::string_view text) const {
  const char* base = reinterpret_cast<const char*>(bytes_.data());
  size_t at = 0;
  while (at < fill_) {
    const size_t length = bytes_[at] | (static_cast<size_t>(bytes_[at + 1]) << 8);
    const size_t name_length = bytes_[at + 2];
    const std::string_view name(base + at + kHeaderSize, name_length);
    // A text shorter than the name gives a shorter piece and simply compares unequal.
    if (text.substr(0, name_length) == name) {
      const char next = text.size() > name_length ? text[name_length] : '\0';
      if (next == '\0' || next == ' ' || next == '(') {
        const char* result = base + at + kHeaderSize + name_length;
        // Both views point into bytes_. They stay intact through later Adds, which write only
        // behind fill_, but not beyond the table's lifetime.
        return FunctionRecord{name,
                              std::string_view(result, length - kHeaderSize - name_length - 1)};
      }
    }
    at += length;
  }
  return std::nullopt;
}

bool AddFunction(Session& s, std::string_view name, std::string_view result) {
  switch (s.operands.functable.Add(name, result)) {
    case FuncTable::AddResult::kAdded:
      return true;
    case FuncTable::AddResult::kEmptyName:
      return false;
    case FuncTable::AddResult::kNameTooLong:
      s.reporter.ReportMessage(diag::msg::kFunctionNameTooLong);
      return false;
    case FuncTable::AddResult::kFull:
      s.reporter.ReportMessage(diag::msg::kFuncTableFull);
      return false;
  }
  return false;
}

}  // namespace qndx::control
