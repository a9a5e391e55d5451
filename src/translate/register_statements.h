// Statements that move data between registers, memory and the stack:
// REP( repetition, the PUSH( ... ) save and restore, segment register
// assignment, double-word loads and stores, and moves through a register
// or the stack. Each translator looks at the dispatcher's current statement
// and returns whether it claimed it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::translate {

inline constexpr uint32_t kMaxRepCount = 65535;

// The count of "REP(" count: the number right behind "REP(" and its
// length, or nothing when it is not a number from 1 to 65535.
struct RepCount {
  uint32_t count;
  size_t length;
};
std::optional<RepCount> ReadRepCount(std::string_view text);

// "REP(" count ")" statements: the rest of the line translated count times.
// The line ends either way.
bool TranslateRep(Session& s);

// "PUSH(" list ")" statements: the list is pushed, the rest of the line
// translated, the list popped. The line ends either way.
bool TranslatePushBlock(Session& s);

// "CS=" to "GS=", "SS=" value: through the stack.
bool TranslateSegmentAssignment(Session& s);

// LDDI, LDD, SDD, LDDM, SDDM, RMOV, RMOV(reg), SMOV.
inline constexpr std::string_view kDoubleMoveStarts = "LDD|SDD|RMOV|SMOV";
bool TranslateDoubleMove(Session& s);

}  // namespace qndx::translate
