// The "%" escapes of a macro body line and of a FUNCTABL result text.
#pragma once

#include <string>
#include <string_view>

#include "diag/reporter.h"
#include "labels/macro_state.h"

namespace qndx::labels {

struct SubstitutedLine {
  std::string text;
  // The line held %R: it may call the macro itself.
  bool recursion = false;
};

// Replaces the escapes of line with the call's arguments (which %< changes
// for the rest of the call) and context (the %O of a call from an operand).
// Missing arguments of %1 to %9 are reported and give nothing.
SubstitutedLine SubstituteMacroEscapes(std::string_view line, ArgumentList& arguments,
                                       std::string_view context, diag::Reporter& reporter);

}  // namespace qndx::labels
