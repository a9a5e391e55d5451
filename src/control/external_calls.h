// Where the operand machinery calls into parts of the compiler that are not
// built yet: package qualification, macro arguments and escapes. Until
// those parts exist each
// call does what the compiler can do without them, as documented here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::control {

class RewriteBuffer;

// Qualifies the names in a statement or operand with the current package's
// prefix. Returns whether the text changed.
bool QualifyPackageReferences(RewriteBuffer& b);

// The current package number for label lookups; 0 when none is current.
uint16_t CurrentPackage(const Session& s);

// Forgets the arguments of the latest macro call, before a FUNCTABL call.
// Macro calls keep no arguments yet.
void ClearMacroArguments(Session& s);

// The result text of a FUNCTABL record with the macro escapes (parameters,
// %O) of the call just made substituted, written into out (cut to fit,
// false when cut). Macro escapes are not substituted yet: the text is
// copied unchanged.
bool SubstituteFunctionResult(Session& s, std::string_view result, std::span<char> out);

}  // namespace qndx::control
