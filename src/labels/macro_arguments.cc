/*
 * Keeps the arguments of a macro call back to back in one fixed byte buffer and splits the text
 * behind a macro name into them. ReadArguments first finds where the list ends, then cuts that
 * stretch at its commas and hands each piece to Append. Argument and DropFirst find their way by
 * the NUL behind each piece.
 */
#include "labels/macro_arguments.h"

#include <algorithm>
#include <cstring>

namespace qndx::labels {

bool ArgumentList::Append(std::string_view argument) {
  // The extra byte is for the NUL: an argument of 1014 bytes just fills an empty buffer of 1015.
  if (count_ >= kMaxArguments || used_ + argument.size() + 1 > bytes_.size()) return false;
  std::copy(argument.begin(), argument.end(), bytes_.begin() + used_);
  used_ = static_cast<uint16_t>(used_ + argument.size());
  bytes_[used_++] = '\0';
  ++count_;
  return true;
}

std::string_view ArgumentList::Argument(size_t index) const {
  if (index >= count_) return {};
  size_t at = 0;
  for (size_t i = 0; i < index; ++i) at += strnlen(bytes_.data() + at, used_ - at) + 1;
  return {bytes_.data() + at, strnlen(bytes_.data() + at, used_ - at)};
}

void ArgumentList::DropFirst() {
  if (count_ == 0) return;
  const size_t first = Argument(0).size() + 1;
  std::copy(bytes_.begin() + first, bytes_.begin() + used_, bytes_.begin());
  std::fill(bytes_.begin() + (used_ - first), bytes_.begin() + used_, '\0');
  used_ = static_cast<uint16_t>(used_ - first);
  --count_;
}

ArgumentsResult ReadArguments(std::string_view behind_name, ArgumentList& list) {
  list = ArgumentList{};
  ArgumentsResult result;
  if (behind_name.empty()) return result;
  list.set_has_part(true);
  // A "," or a quote belongs to the list; "(" and the blank do not.
  size_t i = behind_name[0] == '(' || behind_name[0] == ' ' ? 1 : 0;
  const size_t start = i;
  bool quoted = false;
  int depth = 0;
  for (; i < behind_name.size(); ++i) {
    const char c = behind_name[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    // The depth is tested before it is lowered: in "(a(b)c)" the first ")" meets 1 and goes on,
    // the second meets 0 and ends the list.
    if (c == ')' && depth-- == 0) break;
  }
  const std::string_view text = behind_name.substr(start, i - start);
  result.end = std::min(i + 1, behind_name.size());
  if (text.empty()) return result;
  size_t from = 0;
  quoted = false;
  // Runs one step past the text to flush the last argument: "a,,b" gives "a", "" and "b".
  for (size_t j = 0; j <= text.size(); ++j) {
    if (j < text.size() && text[j] == '\'') quoted = !quoted;
    if (j < text.size() && (quoted || text[j] != ',')) continue;
    if (list.count() == kMaxArguments) {
      result.read = ArgumentsRead::kTooMany;
      return result;
    }
    if (!list.Append(text.substr(from, j - from))) {
      result.read = ArgumentsRead::kTooLong;
      return result;
    }
    from = j + 1;
  }
  return result;
}

}  // namespace qndx::labels
