/*
 * Recognizes a constant definition at the front of a statement and records it. EnterEquConstant
 * measures the name, ValueOffset finds where the value begins, and the value is stored before the
 * label that points to it. The form is matched on the upper-case twin while name and value are cut
 * from the statement itself, so both texts must agree position by position.
 */
#include "translate/equ_constant.h"

#include <optional>

#include "common/text.h"

namespace qndx::translate {

namespace {

// Offset of the value behind the name, or nullopt when the form does not match.
std::optional<size_t> ValueOffset(std::string_view upper, size_t name_length) {
  const std::string_view behind = upper.substr(name_length);
  if (behind.starts_with(" EQU ")) return name_length + 5;
  size_t pos = name_length;
  if (behind.starts_with(" =")) {
    pos += 2;
  } else if (behind.starts_with("=")) {
    pos += 1;
  } else {
    return std::nullopt;
  }
  // "A = 5" moves from 1 to 3 and then to 4; "A=5" stops at 2. One blank is skipped, further ones
  // stay in the value.
  if (pos < upper.size() && upper[pos] == ' ') ++pos;
  return pos;
}

}  // namespace

std::optional<size_t> EnterEquConstant(labels::LabelStore& labels, std::string_view statement,
                                       std::string_view upper, uint16_t package) {
  size_t name_length = 0;
  while (name_length < statement.size() && IsWordChar(statement[name_length])) ++name_length;
  if (name_length == 0) return std::nullopt;
  const std::optional<size_t> value_offset = ValueOffset(upper, name_length);
  if (!value_offset) return std::nullopt;

  const std::string_view name = statement.substr(0, name_length);
  const std::string_view value = statement.substr(*value_offset);
  if (const std::optional<int32_t> number = ReadNumber(value)) {
    if (const std::optional<labels::NumberValue> block = labels.StoreNumberValue(*number)) {
      labels.DefineLabel(name, block->type, block->offset, package);
    }
  } else if (const std::optional<uint16_t> block = labels.StoreTextValue(value)) {
    labels.DefineLabel(name, labels::kTypeText, *block, package);
  }
  return name_length;
}

}  // namespace qndx::translate
