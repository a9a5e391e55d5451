// The statement text rewrites: shorthand notations inside a statement
// become plain assembler text before the later statement forms are tried.
// They work on the dispatcher's statement buffer in place, in the user's
// case, and leave quoted text alone.
#pragma once

#include <cstdint>

#include "common/text.h"
#include "statement/statement_state.h"

namespace qndx {
struct Session;
}

namespace qndx::translate {

// The rewrites work on the statement buffer of a statement block. Every
// rewrite renormalises the statement and keeps its twin, length and
// summary in step.
using RewriteTarget = statement::StatementBlock&;

enum class RewriteResult {
  kContinue,  // go on with the next step
  kFinished,  // the statement is done; nothing is written for it
  kDropped,   // a rewrite would pass 512 characters (reported): drop it
};

// With /MASM: "[ES:DI]" becomes "ES:[DI]", with a blank in front of the
// register when the "[" did not follow a blank or begin the statement.
// The statement is not renormalised. kContinue or kDropped.
RewriteResult RewriteSegmentOverrides(Session& s, RewriteTarget t);

// "^", a "~=" definition line (kFinished), "~", package names, the
// checkpoint, "«".
RewriteResult RewriteNameMarks(Session& s, RewriteTarget t);

// OFSSTR/STROFS text operands, "->", size prefixes (after each one the
// sequence starts again with the name mark rewrites), OFS, trailing OFFSET, RET/RETC/RETS
// references, SH, "@" references, ENDIF references.
RewriteResult RewriteOperandForms(Session& s, RewriteTarget t);

// Whether the name mark or operand form rewrites could change a statement with this summary and
// length; false means they leave it as it is.
bool NameMarksMayChange(const TextSummary& summary, size_t length);
bool OperandFormsMayChange(const TextSummary& summary);
// The closer look at a statement whose summary allows the operand form
// rewrites: whether its upper-case twin holds a text that one of them looks
// for (every such text, and some that they leave alone).
bool OperandFormsMayFind(std::string_view upper);

}  // namespace qndx::translate
