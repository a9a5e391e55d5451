// What an evaluated operand stands for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace qndx::control {

// Either the operand's own text (possibly changed in place) or another text
// that replaces it: a literal, a part of the operand's buffer, or a text of
// up to 255 characters held by the value itself. Copies stay valid.
class OperandValue {
 public:
  static constexpr size_t kCapacity = 256;

  // The operand's own text.
  static OperandValue Same(std::string_view text) { return OperandValue(text, false); }
  // A replacing text that outlives the value (a literal, or a view into the
  // operand's buffer).
  static OperandValue Other(std::string_view text) { return OperandValue(text, true); }
  // A replacing text copied into the value, cut to 255 characters.
  static OperandValue Copy(std::string_view text) {
    OperandValue v({}, true);
    v.owned_ = true;
    v.length_ = std::min(text.size(), kCapacity - 1);
    if (v.length_ > 0) std::memcpy(v.storage_, text.data(), v.length_);
    v.storage_[v.length_] = '\0';
    return v;
  }

  // Copies take only the held text along.
  OperandValue(const OperandValue& other)
      : external_(other.external_),
        length_(other.length_),
        replaced_(other.replaced_),
        owned_(other.owned_) {
    if (owned_) std::memcpy(storage_, other.storage_, length_ + 1);
  }
  OperandValue& operator=(const OperandValue& other) {
    if (this == &other) return *this;
    external_ = other.external_;
    length_ = other.length_;
    replaced_ = other.replaced_;
    owned_ = other.owned_;
    if (owned_) std::memcpy(storage_, other.storage_, length_ + 1);
    return *this;
  }

  std::string_view text() const { return {owned_ ? storage_ : external_, length_}; }
  // True when the value is not the operand's own text.
  bool replaced() const { return replaced_; }

 private:
  OperandValue(std::string_view text, bool replaced)
      : external_(text.data()), length_(text.size()), replaced_(replaced) {}

  const char* external_ = nullptr;
  size_t length_ = 0;
  bool replaced_ = false;
  bool owned_ = false;
  // Written and read only while owned_.
  char storage_[kCapacity];
};

}  // namespace qndx::control
