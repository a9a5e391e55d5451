// The argument part of a macro call, and the parameter list of a macro
// definition, which is read the same way.
#pragma once

#include <cstddef>
#include <string_view>

#include "labels/macro_state.h"

namespace qndx::labels {

enum class ArgumentsRead { kRead, kTooMany, kTooLong };

struct ArgumentsResult {
  ArgumentsRead read = ArgumentsRead::kRead;
  // Behind the ")" that ended the list, or the end of the text.
  size_t end = 0;
};

// Reads the text behind a macro name: nothing (no argument part), or "(",
// a blank, "," or a quote and the list up to a ")" outside quotes at
// parenthesis depth 0 or the end. A "," outside quotes ends an argument,
// inside parentheses too; "()" gives no argument. On failure the list holds
// what was read before the bound was reached.
ArgumentsResult ReadArguments(std::string_view behind_name, ArgumentList& list);

}  // namespace qndx::labels
