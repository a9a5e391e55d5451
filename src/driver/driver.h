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
// The same on a session the caller owns (tests and the fuzz target inspect it).
int RunCompiler(Session& s, const std::vector<std::string>& args);

}  // namespace qndx
