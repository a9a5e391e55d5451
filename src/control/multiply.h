// Multiplication by a constant with shifts, additions and subtractions.
#pragma once

#include <cstdint>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::control {

// Emits code that leaves source * constant in destination.
void CompileMultiply(Session& s, std::string_view destination, std::string_view source,
                     uint32_t constant);

// The statement "destination *= c" or "destination *= source*c";
// operator is the position of "*=" in statement.
void CompileMultiplyStatement(Session& s, std::string_view statement, size_t operator_position);

}  // namespace qndx::control
