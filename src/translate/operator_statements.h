// Operator statements: prefix operators ("++AX"), infix operators
// ("AX+=5", "AX:=BX", "AX<>BX") and the completion of one-operand
// instructions. Each translator looks at the dispatcher's current statement.
#pragma once

#include <cstdint>

namespace qndx {
struct Session;
}

namespace qndx::translate {

// "--", "++", "=>", ">>", "<<" at the start. Returns whether claimed.
bool TranslatePrefixOperator(Session& s);

// The leftmost infix operator outside quotes decides the statement.
// Returns whether claimed.
bool TranslateOperatorStatement(Session& s);

// Without a comma outside quotes: "XOR AX" becomes "XOR AX,AX", "SHL AX"
// becomes "SHL AX,1". The statement goes on either way; returns whether it
// was completed.
bool CompleteOneOperand(Session& s);

}  // namespace qndx::translate
