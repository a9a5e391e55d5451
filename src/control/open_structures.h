// Structures still open at the end of a pass: each is an error reported at
// the line that opened it.
#pragma once

#include "diag/reporter.h"

namespace qndx {
struct Session;
}

namespace qndx::control {

// The file and line of the statement being translated.
diag::Place CurrentPlace(const Session& s);
// Makes place the current place, in the storage it has.
void SetCurrentPlace(const Session& s, diag::Place& place);

// Reports every structure still open, each kind in the order of
// kOpenStructureKinds (open_structures.cc), outermost first.
void ReportOpenStructures(Session& s);

}  // namespace qndx::control
