/*
 * Handles procedure headers and ends, calls, library lists, function definitions and alignment.
 * Calls and definitions are recorded as labels in the current package; when a library procedure is
 * read, its record decides whether its code is kept. TranslateProc opens a scope and an entry on
 * the procedure stack, and EndProcedure closes both. A library's code is dropped while
 * emit_enabled is off, so a use has to be recorded before the library procedure's header is read.
 */
#include "translate/procedures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "control/external_calls.h"
#include "control/functable.h"
#include "control/open_structures.h"
#include "diag/messages.h"
#include "labels/label_store.h"
#include "labels/packages.h"
#include "session/session.h"
#include "statement/statement_text.h"
#include "translate/dispatcher.h"

namespace qndx::translate {

namespace {


// The first whole word (given in upper case) outside quotes of the
// upper-case twin. Outside quotes the twin holds upper case only, so a twin
// without the word as plain text cannot hold it, and most do not.
size_t FindWordInUpper(std::string_view upper, std::string_view word) {
  if (upper.find(word) == std::string_view::npos) return std::string_view::npos;
  return FindWordOutsideQuotes(upper, word);
}

void DefineProcedureRecord(Session& s, std::string_view name, uint8_t type) {
  name = TrimBlanks(name);
  if (name.empty()) return;
  s.labels.DefineLabel(name, type, labels::kNoOffset, control::CurrentPackage(s));
}

// Ignores case and blanks around the items, so "USES a,A" adds one name.
bool Listed(std::string_view list, std::string_view name) {
  for (std::string_view item : SplitOutsideQuotes(list, ',')) {
    if (EqualsIgnoreCase(TrimBlanks(item), name)) return true;
  }
  return false;
}

// Position of the first "=" outside parentheses, or npos.
size_t SetoutEquals(std::string_view text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    // Allowing a negative depth means that a stray ")" does not hide the "=". In "f(a=1)=x" the
    // second "=" is the one found.
    if (text[i] == '=' && depth <= 0) return i;
  }
  return std::string_view::npos;
}

// ".ALIGN" alone, ".ALIGN " value, ".ALIGN " value "," fill.
void Align(Session& s, std::string_view operands) {
  const size_t comma = FindOutsideQuotes(operands, ',');
  // Without a comma the count is npos, so substr takes the whole operand text.
  std::string value(TrimBlanks(operands.substr(0, comma)));
  std::string fill;
  if (comma != std::string_view::npos) fill = TrimBlanks(operands.substr(comma + 1));
  if (value.empty()) value = s.procedures.settings.alignment;
  if (fill.empty()) fill = s.outputs.align_filler;
  // $$-$ is minus the offset within the section. At offset 5 with value 16, -5 & 15 gives 11
  // repetitions and reaches 16; at offset 16 it gives 0. TIMES counts repetitions, so this is
  // exact for a filler of one byte.
  if (s.options.nasm_directives) {
    // Pads to the next multiple of the value (a power of two).
    s.emitter.ExpandTemplate("TIMES (($$-$) & ((%1)-1)) %2", value, fill);
    return;
  }
  s.emitter.ExpandTemplate(s.operands.settings.exe_kind != 0 ? "While (($-START_OF_SEG) MOD %1)"
                                                             : "While (($-START) MOD %1)",
                           value);
  // The filler is translated as a statement of its own. It must fall between While and EndM, whose
  // loop repeats it until the remainder is 0.
  TranslateNested(s, fill);
  s.emitter.EmitLine("EndM");
}

}  // namespace

// Needs both conditions: the flag is also off after the end of a user's procedure, where it must
// not suppress the user's code.
bool LibraryDropsCode(const Session& s) {
  return s.statement.source.from_library() && !s.procedures.emit_enabled;
}

void DefineProcedure(Session& s, std::string_view name) {
  if (!s.statement.source.from_library()) {
    DefineProcedureRecord(s, name, labels::kTypeProcDefined);
    return;
  }
  // Off until a use is proved, so a library procedure with no name, no record or a record of
  // another type is dropped.
  s.procedures.emit_enabled = false;
  name = TrimBlanks(name);
  if (name.empty()) return;
  const std::optional<labels::LabelRecord> record =
      s.labels.FindLabel(name, control::CurrentPackage(s));
  if (!record || record->type != labels::kTypeProcUsed) return;
  s.procedures.emit_enabled = true;
  DefineProcedureRecord(s, name, labels::kTypeProcDefined);
}

std::string QualifyDefinedName(const Session& s, std::string_view name) {
  return labels::QualifyDefinedName(s.packages, name);
}

// "Main PROC" ends right after the word (5 + 4 = 9), so " NEAR" is appended; "Far1 proc far" keeps
// its own distance.
statement::StepResult TranslateProc(Session& s) {
  statement::StatementBlock& b = s.statement.block;
  const size_t pos = FindWordInUpper(b.Upper(), "PROC");
  if (pos == std::string_view::npos) return statement::Verdict::kNotClaimed;
  if (pos + 4 == b.statement_length) statement::RewriteStatement(s, b.statement_length, 0, " NEAR");
  std::string_view name = b.Statement().substr(0, pos);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Copied because the rewrite below changes the text that name points into.
  const std::string own(name);
  DefineProcedure(s, own);
  const std::string qualified = QualifyDefinedName(s, own);
  if (qualified != own) statement::RewriteStatement(s, 0, own.size(), qualified);
  // Both pushes come before the check for dropped code, so that the pops in EndProcedure stay
  // paired for a dropped procedure too.
  s.operands.pass.scopes.Push(qualified);
  s.structure.pass.procedures.push_back(control::CurrentPlace(s));
  if (LibraryDropsCode(s)) return statement::Verdict::kDone;
  // NASM has no procedure directives: the header is the name's label.
  if (s.options.nasm_syntax) {
    // Replaces everything behind the qualified name, so "Main PROC NEAR" becomes "Main:". This
    // relies on the name already having been rewritten at the start of the statement.
    statement::RewriteStatement(s, qualified.size(), b.statement_length - qualified.size(), ":");
  }
  return statement::Verdict::kPassThrough;
}

bool EndProcedure(Session& s) {
  if (FindWordInUpper(s.statement.block.Upper(), "ENDP") == std::string_view::npos) {
    return false;
  }
  s.operands.pass.scopes.Pop();
  // An ENDP without an open procedure finds the stack empty, and pop_back on an empty container is
  // undefined.
  if (!s.structure.pass.procedures.empty()) s.structure.pass.procedures.pop_back();
  s.procedures.emit_enabled = false;
  return true;
}

bool TranslateUses(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("USES ")) return false;
  // A name already listed is not added again: each library is read once,
  // also when the second pass meets the USES statements again.
  for (std::string_view name : SplitOutsideQuotes(b.Statement().substr(5), ',')) {
    name = TrimBlanks(name);
    if (name.empty() || Listed(s.uses_list, name)) continue;
    if (!s.uses_list.empty()) s.uses_list += ',';
    s.uses_list += name;
  }
  return true;
}

bool TranslateSetout(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("SETOUT ")) return false;
  const std::string_view rest = b.Statement().substr(7);
  const size_t equals = SetoutEquals(rest);
  if (equals == std::string_view::npos) {
    s.reporter.ReportMessage(diag::msg::kSetoutMissingEquals);
    return true;
  }
  std::string name(TrimBlanks(rest.substr(0, equals)));
  // The name follows the label store's case rule; the text behind "=" keeps its case.
  if (s.labels.case_folding()) {
    for (char& c : name) c = ToUpper(c);
  }
  const std::string text(TrimBlanks(rest.substr(equals + 1)));
  control::AddFunction(s, name, text);
  return true;
}

// "!Foo" becomes "Call Foo". Only after this does the statement start with the word that
// MarkCalledProcedure looks for.
bool RewriteBangCall(Session& s) {
  if (s.statement.block.Upper().starts_with('!'))
    return statement::RewriteStatement(s, 0, 1, "Call ");
  return false;
}

bool MarkCalledProcedure(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("CALL ")) return false;
  DefineProcedureRecord(s, b.Statement().substr(5), labels::kTypeProcUsed);
  return true;
}

bool TranslateDotStatement(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (upper.starts_with(".COMPPROC ")) {
    DefineProcedureRecord(s, upper.substr(10), labels::kTypeProcUsed);
    return true;
  }
  if (upper.starts_with(".DEFPROC ")) {
    DefineProcedureRecord(s, upper.substr(9), labels::kTypeProcDefined);
    return true;
  }
  if (!upper.starts_with(".ALIGN")) return false;
  const std::string_view rest = b.Statement().substr(6);
  if (rest.starts_with('=')) {
    // Keeps at most kAlignmentMaxLength characters; the rest of a longer value is cut off.
    s.procedures.settings.alignment = rest.substr(1, kAlignmentMaxLength);
    return true;
  }
  // Leaves longer words such as ".ALIGNX" unclaimed. A comma may follow directly: ".ALIGN,Nop"
  // takes the default value with its own filler.
  if (!rest.empty() && rest.front() != ' ' && rest.front() != ',') return false;
  Align(s, rest);
  return true;
}

}  // namespace qndx::translate
