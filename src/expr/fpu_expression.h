// The FPU= statement: an arithmetic expression compiled into x87
// instructions that leave its value in ST(0), with constant parts folded at
// compile time and the operand that needs more stack loaded first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "expr/extended.h"

namespace qndx {
struct Session;
}

namespace qndx::expr {

// The statement that begins with "FPU=": compiled, or false for others.
bool FpuExpressionStatement(Session& s);

// Compiles the text behind "FPU=". Prints the statement, the stack usage and
// the instruction count on the console; unbalanced parentheses or quotes
// and a division by the constant zero end the run (exit code 2).
void CompileFpuExpression(Session& s, std::string_view text);

struct SplitPosition {
  std::optional<size_t> position;  // of the operator character
  int depth = 0;                   // parenthesis depth at the end of the text
  bool in_quote = false;           // a single quote left open
};

// The last op at parenthesis depth 0 outside single quotes; a sign at the
// very start of the text does not count.
SplitPosition FindSplitOperator(std::string_view text, char op);

// The operand text of a constant: "FPU_" and its float text. Under NASM
// syntax the name has "M" for each "-" (and, in a package, the base name and
// "_" in front) and the operand is the quadword at that name, for which the
// constants file gets one data item per pass.
std::string MakeFpuConstantOperand(Session& s, Extended value, bool define);

}  // namespace qndx::expr
