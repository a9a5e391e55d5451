// What a recogniser of the dispatcher did with the current statement: the
// one result type of every recogniser.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qndx::statement {

enum class Verdict : uint8_t {
  kNotClaimed,     // not its form: the next recogniser follows
  kGoOn,           // claimed, and the statement goes on with the next recogniser
  kEndsLine,       // the statement took the rest of the line
  kDone,           // translated
  kPassThrough,    // the statement is written as it stands
  kRestContinues,  // translated; the text from StepResult::rest on is the
                   // rest of the line
  kRestart,        // the line copy was changed: the statement starts again
  kRewritten,      // the statement was rewritten: it is translated again from
                   // the name mark rewrites on
  kOperand,        // the statement is now an operand (renormalised): it goes
                   // on at the prefix operators
  kSkipToSplit,    // library mode drops the code: the line is split at once
};

struct StepResult {
  constexpr StepResult(Verdict v = Verdict::kNotClaimed, size_t rest_at = 0)
      : verdict(v), rest(rest_at) {}
  constexpr bool operator==(Verdict v) const { return verdict == v; }
  constexpr bool operator==(const StepResult&) const = default;
  constexpr bool claimed() const { return verdict != Verdict::kNotClaimed; }

  Verdict verdict;
  size_t rest;  // offset in the statement buffer, for kRestContinues
};

}  // namespace qndx::statement
