// Copying indirect output files back into the current output.
#pragma once

#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::source {

// Copies the indirect file whose name before its "." matches into the output.
void CopyIndirect(Session& s, std::string_view name);
// Copies every indirect file with content into the current output.
void MergeIndirect(Session& s);
// Writes every indirect file with content into a package as blocks.
void PackIndirect(Session& s);
// Copies a text file into the current output line by line.
bool IncludeText(Session& s, std::string_view name, bool delete_after);

}  // namespace qndx::source
