// The dispatcher's text operations on its statement block: line copy,
// normalisation, upper-case twin and the splitting at "//".
#pragma once

#include <cstddef>
#include <string_view>

#include "diag/reporter.h"
#include "statement/statement_state.h"

namespace qndx {
struct Session;
}

namespace qndx::statement {

// Copies the line (cut to 512 characters) into the line copy; the statement
// starts at its beginning. normalised: the line's blanks are normalised.
// Returns the length of the copy.
size_t LoadLine(StatementBlock& b, std::string_view line, bool normalised = false);

// The line copy from the statement start up to its terminator.
std::string_view RestOfLine(const StatementBlock& b);

// Normalises text into the statement buffer (the text may lie in the block
// itself). Returns false when the text had to be cut to fit. The twin is
// not refreshed.
bool NormaliseIntoStatement(StatementBlock& b, std::string_view text);

// Makes the statement buffer from the rest of the line (RestOfLine(b)),
// which is normalised already when the block says so.
void LoadStatement(StatementBlock& b, std::string_view rest);

// Makes the upper-case twin and the summary of the statement buffer; to
// be called after every change of the statement.
void RefreshUpper(StatementBlock& b);

// Records the position of the first "//" outside quotes in the twin.
void RecordSlashPosition(StatementBlock& b);

// Measures the statement's first word.
void MeasureFirstWord(StatementBlock& b);

// Makes the statement buffer from offset rest on the rest of the line: it is
// copied to the start of the line copy, where the next statement starts.
void ContinueWithRest(StatementBlock& b, size_t rest);

enum class SplitResult {
  kLastStatement,  // no "//": the statement runs to the end of the line
  kSplitOff,       // cut at "//"; next_statement is set
  kRestart,        // "//" was inserted in front of "VAR ": translate again
  kSlashMismatch,  // the statement buffer lost the "//" of the line copy
};

// Splits the current statement off the line copy at its first "//" outside
// quotes, after turning "->VAR " into "->//VAR ". Reports "Line too long!"
// when there is no room for the inserted "//" and "Internal error in
// //-parser!" for a mismatch.
SplitResult SplitStatement(StatementBlock& b, diag::Reporter& reporter);

// The edits of translators on the current statement.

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

}  // namespace qndx::statement
