// Macros: definitions with parameter lists and result texts, bodies in the
// label store linked to the definitions they replace, and calls that load
// the named parameters and translate each body line with its "%" escapes
// replaced.
//
// Body, at its offset in the label area: previous body(2, 0FFFFh for none)
// L(1) P(1) P parameter names (L bytes, each NUL-terminated) text NUL, the
// text's lines separated by "%.".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::control {

// The dispatcher's recognisers, on the current statement.
// "#" at the start, not "#(": a definition header.
bool TranslateMacroDefinition(Session& s);
// A first word that is a macro with a body, followed by "(", a blank, ",",
// a quote or the end: a call.
bool TranslateMacroCall(Session& s);

// The call that TranslateMacroCall finds in a statement (upper: its
// upper-case twin): the length of the macro's name and its record.
struct MacroCall {
  size_t name_length;
  uint16_t record;
};
std::optional<MacroCall> FindMacroCall(const Session& s, std::string_view statement,
                                       std::string_view upper);

// Defines the macro of the header text behind "#".
void DefineMacro(Session& s, std::string_view text);
// While a multi-line body is recorded: appends the source line, or ends the
// body at ENDM (upper: the line's upper-case copy).
void RecordMacroLine(Session& s, std::string_view line, std::string_view upper);
// A multi-line definition waits for its ENDM.
bool MacroDefinitionOpen(const Session& s);

// Expands a call of the macro whose record is at record; behind_name is the
// statement's text behind the macro's name.
void ExpandMacro(Session& s, std::string_view behind_name, uint16_t record);

// Forgets the arguments of the latest call (before a FUNCTABL call).
void ClearMacroArguments(Session& s);
// The result text of a FUNCTABL record with the escapes of the call just
// made replaced, into out (cut to fit; false when cut).
bool SubstituteFunctionResult(Session& s, std::string_view result, std::span<char> out);

}  // namespace qndx::control
