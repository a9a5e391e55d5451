// The configuration file with the installation's settings.
#pragma once

#include <string_view>

namespace qndx {
struct Session;

inline constexpr std::string_view kConfigFileName = "QUONDRAX.CFG";

// Reads the configuration file, from the current directory or else from the
// program's directory, and sets the configuration values.
void ReadConfiguration(Session& s, std::string_view file_name = kConfigFileName);

}  // namespace qndx
