/*
 * Builds a label in a fixed buffer from base, suffix, signed number and tail, cutting long parts
 * first so that the writes cannot pass its end.
 */
#include "common/generated_name.h"

#include "common/text.h"

namespace qndx {

GeneratedName::GeneratedName(std::string_view base, std::string_view suffix, int64_t number,
                             std::string_view tail) {
  base = base.substr(0, kBaseMax);
  // Leaves 80 - 32 - 24 - 8 = 16 characters for the suffix; the 24 cover a sign and 19 digits.
  suffix = suffix.substr(0, sizeof(text_) - kBaseMax - 24 - 8);
  tail = tail.substr(0, 8);
  char* p = text_;
  const auto put = [&p](std::string_view part) {
    CopyBytes(p, part.data(), part.size());
    p += part.size();
  };
  put(base);
  put(suffix);
  // The digits are written in place.
  const uint64_t magnitude =
      number < 0 ? 0u - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  if (number < 0) *p++ = '-';
  p += DecimalDigits(magnitude);
  WriteDecimal(magnitude, p);
  put(tail);
  length_ = static_cast<size_t>(p - text_);
}

}  // namespace qndx
