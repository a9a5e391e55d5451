// The dispatcher's text operations on its statement block: line copy,
// normalisation, upper-case twin and the splitting at "//".
#pragma once

#include <cstddef>
#include <string_view>

#include "diag/reporter.h"
#include "translate/statement_state.h"

namespace qndx::translate {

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

}  // namespace qndx::translate
