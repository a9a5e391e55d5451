// Loops: WHILE ... ENDWHILE and its one-line form, REPEAT ... UNTIL,
// FOR ... NEXT with its modifier letters, and the one-line LOOP.
#pragma once

#include <string_view>

#include "common/text.h"
#include "control/structure_state.h"

namespace qndx {
struct Session;
}

namespace qndx::control {

// The dispatcher's recognisers; each tests its form on the current
// statement and translates it.
// WHILE ... DOCMD statement, WHILE ... DO statement.
statement::StepResult TranslateWhileStatement(Session& s);
// REPEAT alone or followed by a blank or "/"; the text after it is the rest.
statement::StepResult TranslateRepeat(Session& s);
// LOOP or LOOPF followed by "(" or the end.
statement::StepResult TranslateLoop(Session& s);
// FOR and its modifier letters; not claimed when the letters are not
// modifiers or 11 FOR loops are open.
statement::StepResult TranslateFor(Session& s);
// Block WHILE.
statement::StepResult TranslateWhile(Session& s);
// UNTIL with up to two letters S or N.
statement::StepResult TranslateUntil(Session& s);
// NEXT alone.
statement::StepResult TranslateNext(Session& s);
// ENDWHILE alone.
statement::StepResult TranslateEndWhile(Session& s);

// The operations, with the statement text after the keyword.
void BeginWhile(Session& s, std::string_view condition_text);
void EndWhile(Session& s);
void WhileStatement(Session& s, std::string_view condition_text, std::string_view statement);
void BeginRepeat(Session& s);
void Until(Session& s, std::string_view condition_text);
// Returns false for a statement that is not a FOR (or a FOR that cannot be
// opened). upper is the upper-case copy of statement, summary its summary.
bool BeginFor(Session& s, std::string_view statement, std::string_view upper,
              const TextSummary& summary);
void Next(Session& s);
void LoopStatement(Session& s, std::string_view text);

}  // namespace qndx::control
