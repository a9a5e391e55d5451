// The text rules of header sections and makefile templates.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::framing {

// The marker word of a line that begins with two dots, upper-cased.
std::optional<std::string> MarkerOf(std::string_view line);

// A section line with "%1" as cpu_text, "%2" as stack_text and "%%" as "%";
// nullopt when the line is dropped: it holds "%1" and cpu_text is empty, or
// "%2" and stack_text is empty or "0".
std::optional<std::string> FillSectionLine(std::string_view line, std::string_view cpu_text,
                                           std::string_view stack_text);

struct MakefileValues {
  std::string_view source_base;   // %1
  std::string_view output_name;   // %2
  std::string_view temp_dir;      // %T
  std::string_view asm_options;   // %O
  std::string_view link_options;  // %L
};

// A makefile template line with its escapes replaced.
std::string FillMakefileLine(std::string_view line, const MakefileValues& values);

// The name without its extension: cut at the last "." behind the last
// directory separator ("\", "/") or drive colon.
std::string_view WithoutExtension(std::string_view name);

// Reads the next line of the open header library, reporting a line that is
// too long; false at its end.
bool ReadHeaderLine(Session& s, std::string& line);

}  // namespace qndx::framing
