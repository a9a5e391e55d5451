// Reads source files line by line and hands their statements to the dispatcher.
#pragma once

#include <string>
#include <string_view>

#include "common/host.h"

namespace qndx {
struct Session;
}

namespace qndx::source {

// Processes a whole file (or, when reading the intermediate file, the stretch
// up to its matching ".CLOSE"). False when the file cannot be opened.
bool ProcessSourceFile(Session& s, std::string_view name, bool library);
// Processes a nested file with the current file's state saved around it.
void IncludeFile(Session& s, std::string_view name, bool library);
// Opens name for reading, else each library directory followed by name
// (name becomes the one that opened); kNoFile when none opens.
FileHandle OpenInSearchPath(Session& s, std::string& name);
// Whether the main source opens as ProcessSourceFile would open it; when it
// does not, that is reported.
bool SourceCanBeOpened(Session& s, std::string_view name);
// Builds the line tag for the file now named in the file state.
void BuildLineTag(Session& s);
// Writes the current line number into the line tag.
void CompleteLineTag(Session& s);

}  // namespace qndx::source
