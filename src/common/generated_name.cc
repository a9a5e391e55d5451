#include "common/generated_name.h"

#include "common/text.h"

namespace qndx {

GeneratedName::GeneratedName(std::string_view base, std::string_view suffix, int64_t number,
                             std::string_view tail) {
  base = base.substr(0, kBaseMax);
  suffix = suffix.substr(0, sizeof(text_) - kBaseMax - 24 - 8);
  tail = tail.substr(0, 8);
  char digits[24];
  const std::string_view n = FormatSignedDecimal(number, digits);
  CopyBytes(text_, base.data(), base.size());
  length_ = base.size();
  CopyBytes(text_ + length_, suffix.data(), suffix.size());
  length_ += suffix.size();
  CopyBytes(text_ + length_, n.data(), n.size());
  length_ += n.size();
  CopyBytes(text_ + length_, tail.data(), tail.size());
  length_ += tail.size();
}

}  // namespace qndx
