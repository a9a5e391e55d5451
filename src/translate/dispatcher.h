// The statement dispatcher.
#pragma once

#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::translate {

// Translates one line with all its statements.
void TranslateLine(Session& s, std::string_view line);

}  // namespace qndx::translate
