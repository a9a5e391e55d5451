#pragma once

namespace qndx {

// Thrown to end the run at once; carries the process exit code.
// Caught only by the entry point.
struct RunStop {
  int exit_code;
};

}  // namespace qndx
