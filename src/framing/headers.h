// Header sections from the header library: the prologue at the first
// processor directive, the pieces around the data at the end of the run, and
// the MAKEFILE from the section's template.
#pragma once

#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::framing {

// At the first processor directive of a pass: opens the section and writes
// its prologue (the piece up to "..CODE"). header_name is the section chosen
// by the source, or empty for the one the settings give; cpu_text is the
// directive's text after its ".".
void IncludeHeader(Session& s, std::string_view header_name, std::string_view cpu_text);

// Opens the library and finds the section. Does nothing when it is open
// already or in a package compile.
void OpenHeaderSection(Session& s, std::string_view header_name, std::string_view cpu_text);

// Writes the section's lines up to the marker ("CODE", "CONST", "VAR" or
// "END"). Does nothing when the library is not open.
void CopyHeaderSection(Session& s, std::string_view marker);

// Writes the file named by the MAKEFILE setting from the section's template.
void GenerateMakefile(Session& s);

void CloseHeaders(Session& s);

}  // namespace qndx::framing
