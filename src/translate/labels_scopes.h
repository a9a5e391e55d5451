// Statements that define places and name spaces: local labels, segment
// prefix lines, label definitions, WITH scopes and return labels. Each
// translator looks at the dispatcher's current statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "statement/step_result.h"

namespace qndx {
struct Session;
}

namespace qndx::translate {

// "@:" and "@" letter ":" at the start: the next anonymous or lettered local
// label is defined. Gives the offset of the rest of the statement, which
// continues; nothing for other statements, of which the malformed
// definitions "@" digit and "@" letter digit are reported.
statement::StepResult DefineLocalLabel(Session& s);

// "CS:" to "SS:" at the start, not followed by "=" or "[": the prefix byte
// is written as a data line. Gives the offset of the rest.
inline constexpr std::string_view kSegmentPrefixStarts = "CS:|DS:|ES:|FS:|GS:|SS:";
statement::StepResult WriteSegmentPrefix(Session& s);

// A name followed by ":" (not ":=" or ":[") at the start: an ordinary
// label, or with "::" a procedure that opens a scope, or with ":." a
// procedure without scope. Gives the offset of the rest.
statement::StepResult DefineStatementLabel(Session& s);

// "WITH " name, "WITH " name [DO] statements, "WITH " name "//": kEndsLine
// when the scope was opened (and, with a statement, closed again), kGoOn
// when "//" follows the name.
statement::StepResult OpenWith(Session& s);

// "WITH " at the start of a split statement: its scope is already open.
bool IsWithStatement(const Session& s);

// "ENDWITH" alone pops the scope. Returns whether claimed.
bool CloseWith(Session& s);

// "RET", "RETC" or "RETS" alone: the next return label is defined (RETC and
// RETS then set the carry flag and become "RET"). Returns whether claimed;
// the statement is then passed through.
bool WriteReturnLabel(Session& s);

}  // namespace qndx::translate
