// The statement dispatcher: splits a line into statements, normalises each,
// tries the recognisers in their fixed order and passes through what no
// recogniser claims.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qndx {
struct Session;
}

namespace qndx::translate {

// Translates one line with all its statements. normalised: the line's
// blanks are normalised already.
void TranslateLine(Session& s, std::string_view line, bool normalised = false);

// A row of the dispatcher: the recogniser's name and the statement starts
// (upper case, "|"-separated) that screen statements for it; empty starts
// screen nothing out.
struct RecogniserRow {
  std::string_view name;
  std::string_view starts;
};

// The rows in the order they are tried, for tests that cover each of them.
std::vector<RecogniserRow> RecogniserRows();

// Translates text as a line of its own, with the dispatcher's statement
// block saved on the virtual stack around it. The text may lie inside that
// block.
void TranslateNested(Session& s, std::string_view text);

// Translates text as TranslateNested does, without saving the statement
// block, when each of its statements passes through as it stands or applies
// a prefix operator to an operand that stands for itself; otherwise does
// nothing and returns false.
bool TranslatePlainLine(Session& s, std::string_view text);

}  // namespace qndx::translate
