// Where the operand machinery calls into the package code.
#pragma once

#include <cstdint>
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

}  // namespace qndx::control
