// Register names of operands.
#pragma once

#include <cstdint>
#include <string_view>

namespace qndx::control {

enum class RegisterKind : uint8_t { kNone, kGeneral, kSegment };

struct RegisterClass {
  RegisterKind kind = RegisterKind::kNone;
  uint8_t bits = 0;  // 8, 16 or 32; 16 for segment registers; 0 for none
};

// Classifies a whole text (any case) as a general or segment register.
RegisterClass ClassifyRegister(std::string_view text);

inline bool IsRegister(std::string_view text) {
  return ClassifyRegister(text).kind != RegisterKind::kNone;
}

// The register size of an operand: 8, 16 or 32, 16 for segment registers,
// 0 for anything else.
inline uint8_t RegisterSize(std::string_view text) { return ClassifyRegister(text).bits; }

// True for CS, DS, ES, FS, GS and SS with the second letter "S" or "s" and
// the first in any case.
bool IsSegmentRegisterName(std::string_view text);

}  // namespace qndx::control
