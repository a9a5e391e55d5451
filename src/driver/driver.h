// The pass driver: options, passes, summary, exit code.
#pragma once

#include <string>
#include <vector>

#include "common/host.h"

namespace qndx {

struct Session;
struct LabelCounters;

// Runs the compiler with the command-line arguments (without the program
// name) and returns the exit code.
int RunCompiler(Host& host, const std::vector<std::string>& args);
// The same on a session the caller owns (tests and the fuzz target inspect it).
int RunCompiler(Session& s, const std::vector<std::string>& args);

// The counters that number generated labels, as they stand now.
LabelCounters GeneratedLabelCounters(const Session& s);

// Sets every per-pass counter and stack back to its start value.
void ResetPass(Session& s);

}  // namespace qndx
