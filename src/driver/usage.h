// The host-style requests --help, -h and --version, answered before a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"

namespace qndx {

inline constexpr std::string_view kVersionLine = "QUONDRAX Compiler v3.0a15  build #0366";

enum class HostRequest { kNone, kHelp, kVersion };

// The first --help, -h or --version among the arguments, wherever it stands.
HostRequest FindHostRequest(const std::vector<std::string>& args);

// Prints the usage summary: the command form, every option, the exit codes.
void PrintUsage(Host& host);

}  // namespace qndx
