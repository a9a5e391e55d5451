/*
 * Forms label names from the session's base name and supplies their numbers. New numbers come from
 * one counter in the pass state, while the pending forward label and the open IFs hold numbers
 * already taken.
 */
#include "control/generated_names.h"

#include "common/text.h"
#include "session/session.h"

namespace qndx::control {

GeneratedName MakeName(const Session& s, std::string_view suffix, int64_t number) {
  return GeneratedName(s.options.base_name, suffix, number);
}

GeneratedName MakeStructLabel(const Session& s, uint32_t number, std::string_view tail) {
  return GeneratedName(s.options.base_name, kStructLabelSuffix, number, tail);
}

uint32_t NextStructLabel(Session& s) {
  return static_cast<uint32_t>(++s.operands.pass.struct_label_counter);
}

uint32_t TakePendingForwardLabel(Session& s) {
  if (s.outputs.pending_forward_label < 0) {
    // A negative value means none is pending. Once set, the number is kept, so repeated calls
    // share it.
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
