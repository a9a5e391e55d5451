// Moves: the instruction that assigns a source operand to a destination,
// in the shortest or widest form the operands allow.
#pragma once

#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::control {

// Evaluates source (the destination as its context) and emits the move:
// nothing for equal texts, Xor for a zero into a general register, MovZX
// into a wider register, the high:low pair forms, else Mov. Nothing when
// either text is empty.
void CompileMove(Session& s, std::string_view destination, std::string_view source);

}  // namespace qndx::control
