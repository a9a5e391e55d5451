// Procedure statements: PROC and ENDP, calls that mark procedures as used,
// the .COMPPROC, .DEFPROC and .ALIGN statements, USES and SETOUT. Each
// translator looks at the dispatcher's current statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "statement/step_result.h"

namespace qndx {
struct Session;
}

namespace qndx::translate {

// A procedure definition begins (a label with "::" or ":.", or PROC).
// Outside library mode the name is recorded as a defined procedure. In
// library mode the emit flag is cleared and set again, with the name
// recorded as defined, only when the procedure was used before.
void DefineProcedure(Session& s, std::string_view name);

// Whether the current line's code is dropped: it belongs to a library's
// procedure that nothing calls.
bool LibraryDropsCode(const Session& s);

// The name to write for a definition. Package qualification lands with the
// packages; no package is ever current yet, so the name is returned as it
// stands.
std::string QualifyDefinedName(const Session& s, std::string_view name);

// A statement that holds the whole word PROC: kNotClaimed without it,
// kPassThrough for the header as it stands (" NEAR" added), kDone when library
// mode drops the procedure.
statement::StepResult TranslateProc(Session& s);

// A statement that holds the whole word ENDP: pops the scope and clears the
// emit flag. Returns false for other statements. The caller passes an ENDP
// through, or writes nothing for it while library mode drops code.
bool EndProcedure(Session& s);

// "USES " names: appended to the USES list. Returns whether claimed.
bool TranslateUses(Session& s);

// "SETOUT " name "=" text: the name's result text for FUNCTABL. Returns
// whether claimed.
bool TranslateSetout(Session& s);

// "!" at the start becomes "Call ". Returns whether the statement changed.
bool RewriteBangCall(Session& s);

// "CALL " at the start: the operand is recorded as a used procedure. The
// statement goes on either way; returns whether it was a call.
bool MarkCalledProcedure(Session& s);

// ".COMPPROC ", ".DEFPROC ", ".ALIGN=", ".ALIGN" with an optional value and
// fill. Returns whether claimed (other dot statements go on).
bool TranslateDotStatement(Session& s);

}  // namespace qndx::translate
