// Settings of the built-in statements, made by directives; they survive
// passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qndx::translate {

// Longest fast character output text.
inline constexpr size_t kCharOutTextMax = 256;
// The fast character output text that .FC selects.
inline constexpr std::string_view kFastConsoleText = "Int 29h";

struct BuiltinSettings {
  // Character output puts the character in AL and uses char_out_text (a
  // statement of at most kCharOutTextMax characters) instead of DOS
  // function 2.
  bool fast_console = false;
  std::string char_out_text;
  // INT 3 statements are reported but not written.
  bool drop_int3 = false;
  // The values with which included data is encoded; DECODE undoes them.
  uint32_t code_xor = 0;
  uint32_t code_add = 0;
};

}  // namespace qndx::translate
