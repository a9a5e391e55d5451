#include "control/generated_names.h"

#include <cstring>

#include "common/text.h"
#include "session/session.h"

namespace qndx::control {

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

GeneratedName MakeName(const Session& s, std::string_view suffix, int64_t number) {
  return GeneratedName(s.options.base_name, suffix, number);
}

GeneratedName MakeStructLabel(const Session& s, uint32_t number, std::string_view tail) {
  return GeneratedName(s.options.base_name, "_IF", number, tail);
}

uint32_t NextStructLabel(Session& s) {
  return static_cast<uint32_t>(++s.operands.pass.struct_label_counter);
}

uint32_t TakePendingForwardLabel(Session& s) {
  if (s.outputs.pending_forward_label < 0) {
    s.outputs.pending_forward_label = static_cast<int>(NextStructLabel(s));
  }
  return static_cast<uint32_t>(s.outputs.pending_forward_label);
}

std::optional<uint32_t> CurrentIfLabel(const Session& s) {
  const auto& ifs = s.structure.pass.ifs;
  if (ifs.empty()) return std::nullopt;
  return ifs.Top().pending;
}

}  // namespace qndx::control
