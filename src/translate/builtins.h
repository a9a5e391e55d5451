// The built-in console, keyboard, mouse, BIOS and DOS statements, the
// counted REP prefixes and the string-store and port-output lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "statement/step_result.h"
#include "translate/builtin_state.h"

namespace qndx {
struct Session;
}

namespace qndx::translate {

// The starts of the counted REP statements, the string lists and the
// built-in statements.
inline constexpr std::string_view kCountedRepStarts = "REP";
inline constexpr std::string_view kStringListStarts = "REP|STOS|OUTB|OUTW";
inline constexpr std::string_view kBuiltinStarts =
    "WRITECHR|INT 3|GETKEY|WRITELN|WRITESTR|DOS|MOUSE|MKDIR|RMDIR|CHDIR|GOTOXY|DECODE|UPCASE|"
    "INTCALL|EXIT|BIOS|ALDIV";

// A statement of one word that is in the keyword table.
statement::StepResult TranslateKeyword(Session& s);
// The text that TranslateKeyword writes for the statement (given in upper
// case), or nothing when it is no keyword statement.
std::optional<std::string_view> KeywordStatementText(const Session& s, std::string_view upper);
// "REP*" count statement, "REP32*" count statement: the count is assigned
// and the statement rewritten (kRewritten, or kPassThrough for "REP" alone).
statement::StepResult TranslateCountedRep(Session& s);
// "REP STOS" forms, "STOS" lists, "OUTB" and "OUTW" lists.
statement::StepResult TranslateStringList(Session& s);
// WRITECHR, GETKEY0 to GETKEY2, WRITELN, DOS, INT 3 (kGoOn unless dropped),
// MOUSE, MKDIR, RMDIR, CHDIR, GOTOXY, DECODE, UPCASE, INTCALL (kOperand),
// DOSEXIT, EXIT, BIOS, ALDIV, WRITESTR.
statement::StepResult TranslateBuiltin(Session& s);

}  // namespace qndx::translate
