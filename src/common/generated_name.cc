#include "common/generated_name.h"

#include "common/text.h"

namespace qndx {

GeneratedName::GeneratedName(std::string_view base, std::string_view suffix, int64_t number,
                             std::string_view tail) {
  base = base.substr(0, kBaseMax);
  suffix = suffix.substr(0, sizeof(text_) - kBaseMax - 24 - 8);
  tail = tail.substr(0, 8);
  char* p = text_;
  const auto put = [&p](std::string_view part) {
    CopyBytes(p, part.data(), part.size());
    p += part.size();
  };
  put(base);
  put(suffix);
  // The digits are written in place, from the last one back.
  uint64_t magnitude =
      number < 0 ? 0u - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  if (number < 0) *p++ = '-';
  size_t digits = 1;
  for (uint64_t rest = magnitude; rest >= 10; rest /= 10) ++digits;
  p += digits;
  for (char* q = p; q != p - digits;) {
    *--q = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  put(tail);
  length_ = static_cast<size_t>(p - text_);
}

}  // namespace qndx
