// CASE: a tested expression, branch heads of values and ranges with
// one-line, multi-line and jump branches, ELSE and ENDCASE.
#pragma once

#include <cstdint>
#include <string_view>

#include "control/generated_names.h"
#include "control/structure_state.h"

namespace qndx {
struct Session;
}

namespace qndx::control {

// base + "_CASE" + number, followed by tail (nothing, or ":" for a definition).
GeneratedName MakeCaseLabel(const Session& s, uint32_t number, std::string_view tail = {});

// The dispatcher's recognisers, on the current statement (which still holds
// the rest of the line for the first three).
// "ENDCASE" alone.
statement::StepResult TranslateEndCase(Session& s);
// While a branch head is expected: "ELSE" alone, or a branch head.
statement::StepResult TranslateCaseBranch(Session& s);
// Whether a branch head is expected.
bool CaseBranchAwaited(const Session& s);
// "END" alone while a CASE is open.
statement::StepResult TranslateEndBranch(Session& s);
// "CASE " and the expression.
statement::StepResult TranslateCase(Session& s);

// Opens a CASE on the expression (a trailing " OF" is dropped).
void BeginCase(Session& s, std::string_view text);
// A branch head: values, ":", then a statement, nothing, or ">" and a target.
void CaseBranch(Session& s, std::string_view statement);
// Closes the branch of the innermost CASE.
void EndBranch(Session& s);
void EndCase(Session& s);

// CASE structures open now (a run that ends with one open is unfinished).
uint32_t OpenCaseCount(const Session& s);

}  // namespace qndx::control
