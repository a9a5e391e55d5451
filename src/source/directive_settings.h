// Settings that only directives make and that have no other owner; they
// survive passes.
#pragma once

#include <cstddef>
#include <string>

namespace qndx::source {

// Longest texts of the directive settings, in characters.
inline constexpr size_t kVarFileBaseMax = 8;
inline constexpr size_t kHeaderNameMax = 31;
inline constexpr size_t kCpuTextMax = 9;
inline constexpr size_t kStackSizeTextMax = 16;
inline constexpr size_t kLibDirListMax = 255;
inline constexpr size_t kToolOptionsMax = 41;

struct DirectiveSettings {
  // DOS calls are written as "Int 3" (see TargetSettings::dos_call_text).
  bool anti_debug = false;
  // The indirect file of VAR:, VAR, BYTE, WORD and DWORD.
  std::string var_file_name = "VAR.IND";
  // The header section chosen instead of the derived one; empty: derived.
  std::string header_name;
  // The text after the "." of the latest processor directive ("386P").
  std::string cpu_text;
};

}  // namespace qndx::source
