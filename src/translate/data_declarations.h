// Data declarations: the one-line redirections CONST:, TEXT: and VAR:, the
// VAR and CONST declarations, BYTE, WORD and DWORD, and WRITE and WRITELN
// with a text. Data goes into indirect files; code stays in place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qndx {
struct Session;
}

namespace qndx::translate {

// "CONST:", "TEXT:" or "VAR:" at the start: the rest of the line, with all
// its statements, is translated into that indirect file. Returns whether
// the statement was one; the line ends then.
bool TranslateRedirection(Session& s);

// "WRITE" or "WRITELN" followed by a blank or a quote: the text goes to
// TEXT.IND and DOS prints it. Returns whether the statement was one.
bool TranslateWriteText(Session& s);

// "VAR ", "CONST " and (without NASM syntax) "BYTE ", "WORD ", "DWORD "
// declarations. Returns whether the statement was one.
inline constexpr std::string_view kDeclarationStarts = "VAR |CONST |BYTE |WORD |DWORD ";
bool TranslateDeclaration(Session& s);

// The parts of a VAR or CONST declaration, in the user's case.
struct Declaration {
  std::vector<std::string_view> names;
  std::optional<std::string_view> type;
  std::optional<std::string_view> count;
  std::optional<std::string_view> value;   // behind "=" or ":="
  std::optional<std::string_view> target;  // behind "->"
};

// Reads the text behind VAR or CONST. For CONST (blank_separates) a blank
// before the type acts as ":" and a blank behind it as "=".
Declaration ParseDeclaration(std::string_view text, bool blank_separates);

}  // namespace qndx::translate
