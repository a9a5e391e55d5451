// State of the procedure, scope and label statements that is not kept with
// the operand machinery (scope stack, local-label and return-label counters
// live in control::OperandState).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qndx::translate {

// Longest alignment value that .ALIGN= keeps.
inline constexpr size_t kAlignmentMaxLength = 16;

// Settings made by statements; they survive passes.
struct ProcSettings {
  // The default value of .ALIGN, set by .ALIGN=.
  std::string alignment = "4";
};

struct ProcState {
  ProcSettings settings;
  // Off while a library's procedure that nothing calls is read: its code is
  // dropped. Each file starts with it on; a nested file leaves the including
  // file's flag as it found it.
  bool emit_enabled = true;
};

}  // namespace qndx::translate
