// The operand evaluator: emits the code an operand implies (increments,
// register loads, function calls, string loads) and gives what stands for
// the operand's value in the instruction that uses it.
#pragma once

#include <span>
#include <string_view>

#include "control/operand_value.h"

namespace qndx {
struct Session;
class TextSummary;
}  // namespace qndx

namespace qndx::control {

// Evaluates the NUL-terminated operand in text, which may be changed in
// place (its bracket part, a removed "++"). context is the other operand of
// the instruction or the destination (a FUNCTABL result's %O), or empty.
// The value is the operand's own text or a text that replaces it.
OperandValue EvaluateOperand(Session& s, std::span<char> text, std::string_view context);

// Whether no evaluation form applies to the operand t (whose summary is
// given), so that EvaluateOperand gives t itself and emits nothing.
bool StandsForItself(const Session& s, std::string_view t, const TextSummary& summary);

}  // namespace qndx::control
