// x87 load and arithmetic instructions with a constant operand (FLD 3.14,
// FIADD 10): the value becomes a data item of the constants file with a
// generated name, which the instruction then refers to.
#pragma once

namespace qndx {
struct Session;
}

namespace qndx::control {

// For a statement that begins with F: when it is an eligible instruction
// with a constant operand, writes the data item, rewrites the statement to
// use it and returns true (the statement is then passed through).
bool FpuConstantOperand(Session& s);

}  // namespace qndx::control
