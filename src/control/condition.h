// The condition compiler: compare-and-jump code for the conditions of IF,
// WHILE, UNTIL and CASE, with comparisons of constants decided at compile
// time.
#pragma once

#include <cstdint>
#include <string_view>

#include "control/structure_state.h"

namespace qndx {
struct Session;
}

namespace qndx::control {

// ConditionFlags: bits 0-2 the relation index, bit 3 signed, bit 4 a bit test.
namespace condition {

inline constexpr uint8_t kNegative = 0;  // left is negative
inline constexpr uint8_t kBelow = 1;     // <
inline constexpr uint8_t kAbove = 2;     // >
inline constexpr uint8_t kNotEqual = 3;  // <>
inline constexpr uint8_t kEqual = 4;     // =
inline constexpr uint8_t kBelowOrEqual = 5;
inline constexpr uint8_t kAboveOrEqual = 6;
inline constexpr uint8_t kNotNegative = 7;
inline constexpr uint8_t kSigned = 0x08;
inline constexpr uint8_t kBitTest = 0x10;

// The opposite relation.
constexpr uint8_t Negated(uint8_t flags) { return flags ^ 7; }
// The relation with the operands exchanged (< and >, <= and >= swap).
constexpr uint8_t Exchanged(uint8_t flags) {
  return static_cast<uint8_t>((flags & ~3) | ((flags & 1) << 1) | ((flags & 2) >> 1));
}
// The two characters of the jump condition (one-letter codes end in a blank).
std::string_view JumpCode(uint8_t flags);

}  // namespace condition

// Compiles the condition text that follows a statement keyword (it starts
// with the S and N letters, or with the blank): code that jumps to target
// when the condition holds, or when it does not with negate.
ConditionResult CompileCondition(Session& s, std::string_view text, std::string_view target,
                                 bool is_signed, bool negate);

// Compares two evaluated operands and jumps to target under flags. Two
// constants are decided here: kAlwaysJumps when allowed, else a Jmp with a
// warning.
ConditionResult CompileCompareJump(Session& s, std::string_view left, std::string_view right,
                                   uint8_t flags, bool constant_result_allowed,
                                   std::string_view target);

// Jumps to target when the evaluated operand tested matches element (a value
// or a range lo..hi, either bound optional), or with inverted when it does
// not. Range bounds are excluded when open.
ConditionResult CompileMembershipTest(Session& s, std::string_view tested, std::string_view element,
                                      bool inverted, std::string_view target, bool lower_open,
                                      bool upper_open, bool is_signed);

}  // namespace qndx::control
