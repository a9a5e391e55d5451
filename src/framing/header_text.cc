/*
 * Recognises marker lines, fills the percent escapes of section and makefile lines, and cuts
 * extensions off names. Both fill functions scan once from left to right and do not scan inserted
 * text again, so a % inside a value stays as it is. They differ on empty values: a section line is
 * dropped, a makefile line is kept with nothing in that place.
 */
#include "framing/header_text.h"

#include "common/text.h"

namespace qndx::framing {

std::optional<std::string> MarkerOf(std::string_view line) {
  if (!line.starts_with("..")) return std::nullopt;
  std::string word(line.substr(2));
  for (char& c : word) c = ToUpper(c);
  return word;
}

std::optional<std::string> FillSectionLine(std::string_view line, std::string_view cpu_text,
                                           std::string_view stack_text) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    // A % at the very end has no partner and is copied, as in "100%".
    if (line[i] != '%' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[++i];
    if (next == '1') {
      if (cpu_text.empty()) return std::nullopt;
      out += cpu_text;
    } else if (next == '2') {
      if (stack_text.empty() || stack_text == "0") return std::nullopt;
      out += stack_text;
    } else if (next == '%') {
      // Both characters are used up, so "%%1" gives "%1" and the 1 is not taken as an escape.
      out += '%';
    } else {
      out += '%';
      out += next;
    }
  }
  return out;
}

std::string FillMakefileLine(std::string_view line, const MakefileValues& v) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    switch (line[++i]) {
      case '1':
        out += v.source_base;
        break;
      case '2':
        out += v.output_name;
        break;
      case 'T':
        out += v.temp_dir;
        break;
      case 'O':
        out += v.asm_options;
        break;
      case 'L':
        out += v.link_options;
        break;
      case '%':
        out += '%';
        break;
      default:
        out += '%';
        out += line[i];
    }
  }
  return out;
}

std::string_view WithoutExtension(std::string_view name) {
  const size_t separator = name.find_last_of("\\/:");
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return name;
  // In C:\MY.DIR\PROG the last dot belongs to the directory, so the name has no extension to cut.
  if (separator != std::string_view::npos && dot < separator) return name;
  return name.substr(0, dot);
}

}  // namespace qndx::framing
