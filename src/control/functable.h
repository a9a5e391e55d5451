// FUNCTABL: names whose use as an operand runs a statement and then stands
// for a result text. Records are appended to one fixed block and never
// removed; a lookup takes the first match.
//
// Record: length(2, little-endian, whole record) name length(1) name
// result NUL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::control {

inline constexpr size_t kFuncTableSize = 8192;
inline constexpr size_t kMaxFunctionNameLength = 255;

struct FunctionRecord {
  std::string_view name;
  std::string_view result;
};

class FuncTable {
 public:
  enum class AddResult { kAdded, kEmptyName, kNameTooLong, kFull };

  // Appends a record; anything but kAdded leaves the table unchanged.
  AddResult Add(std::string_view name, std::string_view result);
  // The first record whose name begins text and is followed there by a
  // blank, "(" or the end of text.
  std::optional<FunctionRecord> FindCall(std::string_view text) const;
  uint16_t fill_level() const { return fill_; }

 private:
  bool Contains(std::string_view name, std::string_view result) const;

  std::array<uint8_t, kFuncTableSize> bytes_{};
  uint16_t fill_ = 0;
};

// Adds a record to the session's FUNCTABL. A full table or an over-long
// name is reported and the record dropped; an empty name is dropped.
bool AddFunction(Session& s, std::string_view name, std::string_view result);

}  // namespace qndx::control
