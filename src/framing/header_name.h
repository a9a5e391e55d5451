// The name of the header section that frames a program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "output/emitter.h"

namespace qndx::framing {

struct HeaderChoice {
  bool nasm_syntax = false;
  bool nasm_directives = false;
  uint8_t exe_kind = 0;  // 0 COM, 1 to 3 EXE1 to EXE3
  output::TargetMode target_mode = output::TargetMode::kRealMode;
};

// Assembler, form and mode, as in "NASM-EXE2-REAL".
std::string HeaderTypeName(const HeaderChoice& choice);

// Every name HeaderTypeName gives; the header library has a section for each.
inline constexpr std::array<std::string_view, 18> kHeaderTypeNames = {
    "TASM-COM-REAL",  "TASM-EXE1-REAL", "TASM-EXE2-REAL", "TASM-EXE3-REAL", "TASM-EXE-PMODE",
    "TASM-EXE-PMW",   "T2N-COM-REAL",   "T2N-EXE1-REAL",  "T2N-EXE2-REAL",  "T2N-EXE3-REAL",
    "T2N-EXE-PMODE",  "T2N-EXE-PMW",    "NASM-COM-REAL",  "NASM-EXE1-REAL", "NASM-EXE2-REAL",
    "NASM-EXE3-REAL", "NASM-EXE-PMODE", "NASM-EXE-PMW",
};

}  // namespace qndx::framing
