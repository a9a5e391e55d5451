// Records of the source files that went into a package, and the check of
// those records against the files on disk when the package is used.
#pragma once

#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::source {

// Writes the ".FILEINFO " line of a file (name, size, DOS date and time);
// nothing when the file does not exist.
void WriteFileInfo(Session& s, std::string_view name);

// Compares the record after ".FILEINFO " with the file on disk and prints
// what changed. The caller ends the console line.
void CheckFileInfo(Session& s, std::string_view record);

}  // namespace qndx::source
