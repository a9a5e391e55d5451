// The statement dispatcher: splits a line into statements, normalises each,
// tries the recognisers in their fixed order and passes through what no
// recogniser claims.
#pragma once

#include <cstddef>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::translate {

// Translates one line with all its statements. normalised: the line's
// blanks are normalised already.
void TranslateLine(Session& s, std::string_view line, bool normalised = false);

// Translates text as a line of its own, with the dispatcher's statement
// block saved on the virtual stack around it. The text may lie inside that
// block.
void TranslateNested(Session& s, std::string_view text);

// Normalises text (which may lie inside the statement block) into the
// statement buffer and refreshes the upper-case twin. Returns false when
// nothing is left. Text longer than the buffer is cut with "Line too long!".
bool RenormaliseStatement(Session& s, std::string_view text);

// Replaces count characters at pos of the statement buffer by text (which
// must not lie in the statement buffer), then renormalises. A result longer
// than 512 characters that is also longer than the statement was is refused:
// "Line too long!" is reported, the statement is unchanged and false is
// returned (the caller drops the statement).
bool RewriteStatement(Session& s, size_t pos, size_t count, std::string_view text);

// Reports the internal error "ASCIIZ checkpoint #n failed!!!" when the text
// (ending at its first NUL or at the end of the view) is kCheckpointLength
// bytes or longer: longer than the 512 characters a line may hold, so a line
// that the reader cut at that length reports only "Line too long!".
inline constexpr size_t kCheckpointLength = 513;
void CheckTerminated(Session& s, std::string_view text, int number);

}  // namespace qndx::translate
