// Working state of the statement dispatcher.
#pragma once

#include <string>

namespace qndx::translate {

struct StatementState {
  // Lines written after the current statement (post-increment results).
  std::string post_statement;
  // A branch decided at compile time is being skipped.
  bool skip_mode = false;
};

}  // namespace qndx::translate
