/*
 * Multiplies by a constant without a multiply instruction, choosing the sequence from the
 * constant's set bits. CompileMultiplyStatement splits the statement into destination, source and
 * constant, and CompileMultiply evaluates the source once, loads it with CompileMove and adds the
 * shifts. Sequences that add or subtract read the source again after the destination has changed,
 * so the two must differ.
 */
#include "control/multiply.h"

#include <array>
#include <bit>

#include "common/text.h"
#include "control/moves.h"
#include "control/operand_evaluator.h"
#include "control/operand_state.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

namespace {

void Emit(Session& s, std::string_view tmpl, std::string_view destination, uint32_t count) {
  char digits[12];
  s.emitter.ExpandTemplate(tmpl, destination, FormatDecimal(count, digits));
}

}  // namespace

void CompileMultiply(Session& s, std::string_view destination, std::string_view source,
                     uint32_t constant) {
  if (source.size() > kMaxLineLength) {
    s.reporter.ReportMessage(diag::msg::kLineTooLong);
    return;
  }
  std::array<char, kLineCapacity> source_copy;
  CopyText(source, source_copy.data(), source_copy.size());
  // Evaluated before the constant is looked at, so instructions the source needs are emitted even
  // for a factor of 0.
  const OperandValue value = EvaluateOperand(s, source_copy, {});
  const std::string_view from = value.text();

  const int bits = std::popcount(constant);
  const uint32_t low_zeros = constant == 0 ? 0 : static_cast<uint32_t>(std::countr_zero(constant));
  if (bits == 0) {
    CompileMove(s, destination, "0");
    return;
  }
  if (bits == 1) {
    CompileMove(s, destination, from);
    if (low_zeros > 0) Emit(s, "Shl %1,%2", destination, low_zeros);
    return;
  }
  // The first shift would destroy the value that the later Add or Sub needs. Factors with one set
  // bit have returned already, as they read the source once.
  if (EqualsIgnoreCase(from, destination)) {
    s.reporter.ReportMessage(diag::msg::kMultiplySameRegister);
    return;
  }
  // For 14, low_zeros is 1 and 14 >> 1 is 7, so the sum is 8: shift by 3, subtract, shift by 1.
  // With only two bits set, as in 3, shift and add is as short.
  const uint64_t odd_plus_one = (uint64_t{constant} >> low_zeros) + 1;
  if (bits > 2 && std::has_single_bit(odd_plus_one)) {
    // c = (2^m - 1) * 2^k
    CompileMove(s, destination, from);
    Emit(s, "Shl %1,%2", destination, static_cast<uint32_t>(std::countr_zero(odd_plus_one)));
    s.emitter.ExpandTemplate("Sub %1,%2", destination, from);
    if (low_zeros > 0) Emit(s, "Shl %1,%2", destination, low_zeros);
    return;
  }
  CompileMove(s, destination, from);
  // Walks down from the highest set bit, shifting by the gap to the next one and adding. For 10
  // (1010b), previous starts at 3; bit 1 gives Shl 2 and Add, and the remaining 1 is the last
  // shift.
  uint32_t previous = 31 - static_cast<uint32_t>(std::countl_zero(constant));
  for (uint32_t bit = previous; bit-- > 0;) {
    if ((constant >> bit & 1) == 0) continue;
    Emit(s, "Shl %1,%2", destination, previous - bit);
    s.emitter.ExpandTemplate("Add %1,%2", destination, from);
    previous = bit;
  }
  if (previous > 0) Emit(s, "Shl %1,%2", destination, previous);
}

void CompileMultiplyStatement(Session& s, std::string_view statement, size_t operator_position) {
  const std::string_view destination = TrimBlanks(statement.substr(0, operator_position));
  const std::string_view rest = TrimBlanks(statement.substr(operator_position + 2));
  // Without a "*" the destination is its own source, so "AX *= 8" needs no move and becomes just
  // Shl AX,3.
  std::string_view source = destination;
  std::string_view constant = rest;
  const size_t star = FindOutsideQuotes(rest, '*');
  if (star != std::string_view::npos) {
    source = TrimBlanks(rest.substr(0, star));
    constant = TrimBlanks(rest.substr(star + 1));
  }
  const std::optional<int32_t> c = ReadNumber(constant);
  if (!c) {
    s.reporter.ReportMessage(diag::msg::kInvalidNumber);
    return;
  }
  CompileMultiply(s, destination, source, static_cast<uint32_t>(*c));
}

}  // namespace qndx::control
