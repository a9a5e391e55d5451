// Statements of one keyword that stand for a fixed text.
#pragma once

#include <optional>
#include <string_view>

#include "output/emitter.h"

namespace qndx::translate {

struct KeywordText {
  std::string_view keyword;  // upper case
  std::string_view text;     // lines separated by CR LF
};

// The text of a keyword under the target, or nothing when the word (given
// in upper case) is no keyword.
std::optional<std::string_view> FindKeywordText(output::TargetMode mode, std::string_view word);

// Whether some keyword begins with the (upper-case) character.
bool MayBeKeyword(char first);

}  // namespace qndx::translate
