// The built-in console, keyboard, mouse, BIOS and DOS statements, the
// counted REP prefixes and the string-store and port-output lists.
#pragma once

#include <cstdint>

#include "translate/builtin_state.h"

namespace qndx {
struct Session;
}

namespace qndx::translate {

// What a recogniser did with the current statement.
enum class BuiltinResult : uint8_t {
  kNotClaimed,   // not its form: the next step follows
  kDone,         // translated
  kGoOn,         // claimed, and the statement goes on with the next step
  kPassThrough,  // the statement is written as it stands
  kRewritten,    // the statement was rewritten: it is translated again from
                 // the rewrite passes B on
  kOperand,      // the statement is now an operand (renormalised): it goes on
                 // at the prefix operators
};

// A statement of one word that is in the keyword table.
BuiltinResult TranslateKeyword(Session& s);
// "REP*" count statement, "REP32*" count statement: the count is assigned
// and the statement rewritten (kRewritten, or kPassThrough for "REP" alone).
BuiltinResult TranslateCountedRep(Session& s);
// "REP STOS" forms, "STOS" lists, "OUTB" and "OUTW" lists.
BuiltinResult TranslateStringList(Session& s);
// WRITECHR, GETKEY0 to GETKEY2, WRITELN, DOS, INT 3 (kGoOn unless dropped),
// MOUSE, MKDIR, RMDIR, CHDIR, GOTOXY, DECODE, UPCASE, INTCALL (kOperand),
// DOSEXIT, EXIT, BIOS, ALDIV, WRITESTR.
BuiltinResult TranslateBuiltin(Session& s);

}  // namespace qndx::translate
