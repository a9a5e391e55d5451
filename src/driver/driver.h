// The pass driver: options, passes, summary, exit code.
#pragma once

#include <string>
#include <vector>

#include "common/host.h"

namespace qndx {

struct Session;

// Runs the compiler with the command-line arguments (without the program
// name) and returns the exit code.
int RunCompiler(Host& host, const std::vector<std::string>& args);

// Sets every per-pass counter and stack back to its start value.
void ResetPass(Session& s);

}  // namespace qndx
