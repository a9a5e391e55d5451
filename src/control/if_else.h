// IF, ELSE and ENDIF: block IFs with dead-branch skipping, the one-line
// conditional jump and the one-line conditional statement.
#pragma once

#include <optional>
#include <string_view>

#include "control/structure_state.h"

namespace qndx {
struct Session;
}

namespace qndx::control {

// The dispatcher's recognisers; each tests its form on the current
// statement and translates it.
// IF ... THENCMD statement, IF ... DO statement (before the "//" position).
statement::StepResult TranslateIfThenStatement(Session& s);
// ELSE alone or followed by a blank or "/"; the text after ELSE is the rest.
statement::StepResult TranslateElse(Session& s);
// Block IF, and IF ... THEN label.
statement::StepResult TranslateIf(Session& s);
// ENDIF alone.
statement::StepResult TranslateEndIf(Session& s);

// Opens an IF whose code jumps to its else label when the condition (the
// text after the letters IF) is false. Nothing when 64 IFs are open.
std::optional<ConditionResult> BeginIf(Session& s, std::string_view condition_text);
// Jumps to target (rewritten as an operand) when the condition holds.
void IfThenJump(Session& s, std::string_view condition_text, std::string_view target_text);
// Translates statement (the rest of the line) only when the condition holds.
void IfThenStatement(Session& s, std::string_view condition_text, std::string_view statement);
enum class ElseEffect { kElsePart, kSkipping };
// Ends the then part; kSkipping when the else part is dead.
ElseEffect Else(Session& s);
void EndIf(Session& s);

}  // namespace qndx::control
