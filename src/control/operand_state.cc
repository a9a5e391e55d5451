/*
 * Stores a scope name with its "_" suffix, reserving room for that suffix when a long name is cut.
 */
#include "control/operand_state.h"

#include "common/text.h"

namespace qndx::control {

void ScopeStack::Push(std::string_view name) {
  ++depth_;
  std::array<char, kScopeEntrySize>& entry = entries_[depth_ % kScopeDepth];
  const size_t n = CopyText(name, entry.data(), entry.size() - 1);
  entry[n] = '_';
  entry[n + 1] = '\0';
}

}  // namespace qndx::control
