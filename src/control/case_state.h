// State of the open CASE structures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "diag/reporter.h"

namespace qndx::control {

inline constexpr size_t kMaxCase = 15;
// The tested expression's slot: 127 characters and a terminator.
inline constexpr size_t kCaseExpressionCapacity = 128;

struct CaseLevel {
  std::array<char, kCaseExpressionCapacity> expression{};
  uint32_t end_label = 0;
  uint32_t next_branch_label = 0;
  diag::Place opened;
  // A branch of several lines is open until its END.
  bool branch_open = false;
  diag::Place branch_opened;
};

// Per-pass state: depth 0, counter 0 and no branch head expected at the
// start of every pass.
struct CasePass {
  std::array<CaseLevel, kMaxCase> levels{};
  uint32_t depth = 0;
  // Numbers the _CASE labels; the first label of a pass is 1.
  uint32_t label_counter = 0;
  // The next statement is a branch head (or ELSE).
  bool awaiting_branch = false;
};

}  // namespace qndx::control
