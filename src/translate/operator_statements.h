// Operator statements: prefix operators ("++AX"), infix operators
// ("AX+=5", "AX:=BX", "AX<>BX") and the completion of one-operand
// instructions. Each translator looks at the dispatcher's current statement.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::translate {

// "--", "++", "=>", ">>", "<<" at the start. Returns whether claimed.
inline constexpr std::string_view kPrefixOperatorStarts = "--|++|=>|>>|<<";
bool TranslatePrefixOperator(Session& s);
// The same for a statement given as text, which may lie outside the
// dispatcher's statement block.
bool TranslatePrefixStatement(Session& s, std::string_view statement);
// The operand of the statement's prefix operator, or nothing without one.
std::optional<std::string_view> PrefixOperatorOperand(std::string_view statement);

// The leftmost infix operator outside quotes decides the statement.
// Returns whether claimed.
bool TranslateOperatorStatement(Session& s);

// Without a comma outside quotes: "XOR AX" becomes "XOR AX,AX", "SHL AX"
// becomes "SHL AX,1". The statement goes on either way; returns whether it
// was completed.
inline constexpr std::string_view kOneOperandStarts =
    "XOR |ADD |SUB |OR |TEST |SHL |SHR |SAR |RCL |RCR |ROL |ROR ";
bool CompleteOneOperand(Session& s);

// The operand that OFFSET takes under NASM syntax: a memory operand that is
// one bracketed name ("[Buf]", also the reference to a pending label) stands
// for that name, since OFFSET reads as nothing there. Other text unchanged.
std::string_view OffsetOperand(const Session& s, std::string_view address);

}  // namespace qndx::translate
