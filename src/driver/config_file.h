// The configuration file with the installation's settings.
#pragma once

#include <string>
#include <string_view>

namespace qndx {
struct Session;

inline constexpr std::string_view kConfigFileName = "QUONDRAX.CFG";

// Reads the configuration file, from the current directory, else from the
// program's directory, else from the installed share directory, and sets the
// configuration values.
void ReadConfiguration(Session& s, std::string_view file_name = kConfigFileName);

// The installed share directory of a program: "share/qndx/" beside the
// directory that holds the program ("/usr/bin/qndx": "/usr/share/qndx/").
// Empty when the path has no directory.
std::string InstalledShareDirectory(std::string_view program_path);

}  // namespace qndx
