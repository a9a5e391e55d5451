// Generated label names: a base name, a suffix and a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qndx {

// The suffix of the structure labels (IF, WHILE, FOR and their kin).
inline constexpr std::string_view kStructLabelSuffix = "_IF";
// The suffix of the labels that replace a line's usage mark.
inline constexpr std::string_view kUsageMarkSuffix = "_SEU";

// The longest base name a generated name keeps.
inline constexpr size_t kGeneratedBaseMax = 32;

class GeneratedName {
 public:
  // base + suffix + number in decimal ("-" in front of a negative number)
  // + tail (at most 8 characters, such as a colon).
  GeneratedName(std::string_view base, std::string_view suffix, int64_t number,
                std::string_view tail = {});
  std::string_view text() const { return {text_, length_}; }

 private:
  static constexpr size_t kBaseMax = kGeneratedBaseMax;
  char text_[80];
  size_t length_ = 0;
};

}  // namespace qndx
