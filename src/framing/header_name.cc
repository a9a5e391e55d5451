/*
 * Joins assembler, form and mode into a section name; in real mode a kind of 4 or more falls back
 * to COM.
 */
#include "framing/header_name.h"

namespace qndx::framing {

namespace {

constexpr std::string_view kForms[] = {"-COM", "-EXE1", "-EXE2", "-EXE3"};
constexpr std::string_view kModes[] = {"-REAL", "-PMODE", "-PMW"};

}  // namespace

std::string HeaderTypeName(const HeaderChoice& choice) {
  std::string name = "TASM";
  if (choice.nasm_directives) name = "T2N";
  // Comes after the directives test so that syntax wins: with both set, T2N is replaced by NASM.
  if (choice.nasm_syntax) name = "NASM";
  const auto mode = static_cast<size_t>(choice.target_mode);
  if (mode != 0) {
    name += "-EXE";
  } else {
    name += kForms[choice.exe_kind < 4 ? choice.exe_kind : 0];
  }
  name += kModes[mode < 3 ? mode : 0];
  return name;
}

}  // namespace qndx::framing
