// The statement starts a recogniser claims, as one text of "|"-separated
// starts in upper case ("CS:|DS:"). The dispatcher screens statements by
// their first characters; a recogniser that matches its own table checks
// the table against its starts at compile time.
#pragma once

#include <cstddef>
#include <string_view>

namespace qndx::statement {

// Whether text begins with one of the starts.
constexpr bool StartsWithOneOf(std::string_view text, std::string_view starts) {
  while (!starts.empty()) {
    const size_t bar = starts.find('|');
    if (text.starts_with(starts.substr(0, bar))) return true;
    if (bar == std::string_view::npos) break;
    starts.remove_prefix(bar + 1);
  }
  return false;
}

// Whether every keyword of the table begins with one of the starts.
template <typename Table, typename Keyword>
constexpr bool StartsCover(std::string_view starts, const Table& table, Keyword keyword) {
  for (const auto& entry : table) {
    if (!StartsWithOneOf(keyword(entry), starts)) return false;
  }
  return true;
}

}  // namespace qndx::statement
