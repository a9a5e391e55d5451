// Dead-branch skipping: the statements of a branch that a condition decided
// at compile time are dropped until its ELSE or ENDIF.
#pragma once

#include <optional>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::control {

// Starts skipping at nesting 1, outside a raw section.
void EnterSkipMode(Session& s);
void LeaveSkipMode(Session& s);
bool SkipModeActive(const Session& s);

// Examines a statement (the rest of its line, blanks normalised) while
// skipping. Returns nothing when the statement is dropped, or the tail of
// statement that follows the ELSE or ENDIF that ended the skipping, to be
// translated instead.
std::optional<std::string_view> SkipFilter(Session& s, std::string_view statement);

// SkipFilter on a NUL-terminated line: false when the line is dropped,
// otherwise the line is replaced by the text to translate.
bool SkipFilterLine(Session& s, char* line);

}  // namespace qndx::control
