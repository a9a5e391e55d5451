// Rewriting of operands: the source language's shorthands inside an
// operand become assembler text and generated label names.
#pragma once

#include <span>
#include <string_view>

namespace qndx {
struct Session;
class TextSummary;
}  // namespace qndx

namespace qndx::control {

// Rewrites the NUL-terminated operand in place: "^", "~", package names,
// "«", size prefixes, OFS, SH, RET/RETC/RETS, the first "@" reference and
// ENDIF. The text is renormalised after each kind of replacement. Returns
// false when a replacement was refused because the text would pass 512
// characters (reported; the text keeps what fitted).
bool RewriteOperand(Session& s, std::span<char> text);

// Whether RewriteOperand may change a text with this summary: while a
// package is current any name may be qualified; each other kind looks for
// characters the summary records.
bool OperandRewriteMayApply(const Session& s, const TextSummary& summary);

// Rewrites a copy of text in the session's work buffer and returns it; the
// copy stays valid until the next call. Text longer than 512 characters is
// cut with "Line too long!".
std::string_view RewriteOperandCopy(Session& s, std::string_view text);

}  // namespace qndx::control
