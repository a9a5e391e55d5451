/*
 * Stores macro definitions as byte bodies in the label store and expands calls to them. A
 * definition gets a macro label whose value reference is the offset of its body; the text comes
 * either from behind "=" or from the lines recorded up to ENDM. A call looks the label up, loads
 * its arguments into the named parameters, then substitutes the escapes line by line and
 * translates each result as a nested statement. Calls can therefore nest, and they share the
 * argument list, the depth and the expansion budget in s.macros.
 */
#include "control/macros.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "control/external_calls.h"
#include "control/functable.h"
#include "control/moves.h"
#include "control/open_structures.h"
#include "control/operand_rewrite.h"
#include "diag/messages.h"
#include "labels/macro_arguments.h"
#include "labels/macro_escapes.h"
#include "session/session.h"
#include "session/virtual_stack.h"

namespace qndx::control {

namespace {

constexpr size_t kBodyHeaderSize = 4;  // previous(2) L(1) P(1)

// The names and the text are views into the bytes the label store hands out, not copies, so they
// hold only while those bytes stay in place.
struct MacroBody {
  uint16_t previous = labels::kNoOffset;
  std::vector<std::string_view> parameters;
  std::string_view text;
};

// The body at offset, or nothing when the bytes there are not a whole body.
std::optional<MacroBody> ReadBody(const labels::LabelStore& store, uint16_t offset) {
  const std::string_view bytes = store.UsedBytesFrom(offset);
  // The smallest whole body is the header and the NUL of an empty text, five bytes.
  if (bytes.size() < kBodyHeaderSize + 1) return std::nullopt;
  MacroBody body;
  // The low byte comes first, as AppendWord writes it. Going through uint8_t keeps a byte above
  // 7Fh from being sign-extended into the other half.
  body.previous =
      static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8));
  const size_t names_length = static_cast<uint8_t>(bytes[2]);
  const size_t count = static_cast<uint8_t>(bytes[3]);
  // At least one byte must remain behind the names for the NUL of the text. With parameters AX and
  // BX the names take 6 bytes, so the text begins at byte 10 of the body.
  if (kBodyHeaderSize + names_length >= bytes.size()) return std::nullopt;
  std::string_view names = bytes.substr(kBodyHeaderSize, names_length);
  for (size_t i = 0; i < count; ++i) {
    const size_t end = names.find('\0');
    // The search is confined to the names, so a count larger than the names present is rejected
    // instead of reading on into the text.
    if (end == std::string_view::npos) return std::nullopt;
    body.parameters.push_back(names.substr(0, end));
    names.remove_prefix(end + 1);
  }
  const std::string_view rest = bytes.substr(kBodyHeaderSize + names_length);
  const size_t end = rest.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  body.text = rest.substr(0, end);
  return body;
}

void AppendWord(std::string& bytes, uint16_t word) {
  bytes += static_cast<char>(word & 0xFF);
  bytes += static_cast<char>(word >> 8);
}

// Whether a body of this many bytes fits at the used length.
bool BodyFits(const labels::LabelStore& store, size_t size) {
  // The comparison is strict, so a body that would fill the store to its last byte doesn't count
  // as fitting.
  return store.usable() && size_t{store.used_length()} + size < store.capacity();
}

// Stores the header with an empty text as the body of a definition that
// failed; its calls are reported. When not even that fits the record keeps
// its body.
void StoreFailedBody(Session& s, uint16_t record, const std::string& header) {
  std::string bytes = header;
  bytes += '\0';
  if (const std::optional<uint16_t> offset = s.labels.AppendBytes(bytes)) {
    s.labels.SetValueReference(record, *offset);
    // Failure is remembered by offset, because an empty text alone proves nothing: "#X=" is a
    // valid macro with an empty body.
    s.macros.failed_bodies.insert(*offset);
  }
}

// The record is redirected only after the append succeeded, so it can't point at a body that was
// not stored. When the text doesn't fit, the much shorter failed body is tried in its place.
void StoreBody(Session& s, uint16_t record, const std::string& header, std::string_view text) {
  std::string bytes = header;
  bytes += text;
  bytes += '\0';
  if (const std::optional<uint16_t> offset = s.labels.AppendBytes(bytes)) {
    s.labels.SetValueReference(record, *offset);
    return;
  }
  s.reporter.ReportMessage(diag::msg::kTooManyLabels);
  StoreFailedBody(s, record, header);
}

// The position of the "=" that ends a result text, outside parentheses.
size_t ResultTextEnd(std::string_view text, size_t from) {
  // In "a(b=c)=d" the "=" at index 3 is inside parentheses and the one at 6 is the end. Testing
  // for depth <= 0 keeps a stray ")" from hiding a later "=". With no "=" the result is the text's
  // length, which DefineMacro takes as the start of a recorded body.
  int depth = 0;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    if (text[i] == '=' && depth <= 0) return i;
  }
  return text.size();
}

// The body text's lines: cut at each "%." (an escape pair such as "%%" is
// passed as a whole, so "%%." is no cut).
std::vector<std::string_view> BodyLines(std::string_view text) {
  // "a%.b%%.c" gives the two lines "a" and "b%%.c". The result has at least one line, since an
  // empty text yields one empty line.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 >= text.size()) continue;
    if (text[i + 1] == '.') {
      lines.push_back(text.substr(start, i - start));
      start = i + 2;
    }
    ++i;
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::string_view FunctionContext(const Session& s) {
  // The view is built from the pointer alone, so it ends at the first NUL and not at the end of
  // the buffer.
  return s.operands.work.function_context.data();
}

// Counts a call under way for as long as its body expands.
class ExpansionScope {
 public:
  // The count goes down in the destructor because ExpandMacro can return from the middle of its
  // loop. If the depth stayed above zero, the totals would not be reset for the next outermost
  // call.
  explicit ExpansionScope(uint32_t& depth) : depth_(depth) { ++depth_; }
  ~ExpansionScope() { --depth_; }
  ExpansionScope(const ExpansionScope&) = delete;
  ExpansionScope& operator=(const ExpansionScope&) = delete;

 private:
  uint32_t& depth_;
};

}  // namespace

// Accepts NAME, then an optional parameter list in parentheses, then an optional ":" with a result
// text, then either "=" and the body or the end of the text. The pieces are read strictly in that
// order, with pos moving past each one, while the header of the stored body is built alongside.
void DefineMacro(Session& s, std::string_view text) {
  const size_t name_end = std::min(text.find_first_of("=(:"), text.size());
  std::string name(control::RewriteOperandCopy(s, text.substr(0, name_end)));
  UpperCopyKeepQuotes(name, name.data());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (name.empty()) {
    s.reporter.ReportMessage(diag::msg::kMacrodefSyntax);
    return;
  }

  const uint16_t package = CurrentPackage(s);
  // The label is defined before the lookup so that the lookup can deliver its record, whose offset
  // is the handle the body is attached to.
  s.labels.DefineLabel(name, labels::kTypeMacro, labels::kNoOffset, package);
  std::optional<uint16_t> record;
  if (const std::optional<labels::LabelRecord> found =
          s.labels.FindLabel(name, package, labels::LookupKind::kMacro)) {
    record = found->offset;
    ++s.macros.definitions;
  }
  // A second pass finds the records of the first; its first definition of
  // a name replaces nothing of its own pass.
  uint16_t previous = labels::kNoOffset;
  // The insert fails when this pass has already defined the name. The body then in force becomes
  // the previous one, so two definitions of a name form a chain from the second to the first.
  if (record && !s.macros.defined_this_pass.insert(*record).second) {
    previous = s.labels.ValueReference(*record).value_or(labels::kNoOffset);
  }
  std::string header;
  AppendWord(header, previous);

  size_t pos = name_end;
  bool header_ok = true;
  labels::ArgumentList parameters;
  if (pos < text.size() && text[pos] == '(') {
    const labels::ArgumentsResult read = labels::ReadArguments(text.substr(pos), parameters);
    pos += read.end;
    size_t names_length = 0;
    // Each name counts with its NUL, so AX and BX make 6. The sum has to fit the header's single
    // length byte, hence the limit of 255.
    for (size_t i = 0; i < parameters.count(); ++i)
      names_length += parameters.Argument(i).size() + 1;
    if (read.read != labels::ArgumentsRead::kRead || names_length > 0xFF) {
      s.reporter.ReportMessage(diag::msg::kTooManyMacroParameters);
      header_ok = false;
      // Emptying the list keeps the header well formed, since it is still stored with the failed
      // body.
      parameters = labels::ArgumentList{};
      names_length = 0;
    }
    header += static_cast<char>(names_length);
    header += static_cast<char>(parameters.count());
    for (size_t i = 0; i < parameters.count(); ++i) {
      header += parameters.Argument(i);
      header += '\0';
    }
  } else {
    header += '\0';
    header += '\0';
  }

  if (pos < text.size() && text[pos] == ':') {
    const size_t end = ResultTextEnd(text, pos + 1);
    control::AddFunction(s, name, text.substr(pos + 1, end - pos - 1));
    pos = end;
  }

  if (pos >= text.size()) {
    // The lines up to ENDM are the body.
    s.source.macro_recording = source::MacroRecording::kStarted;
    // A bad header opens the recording as already overflowed. The lines up to ENDM are then
    // swallowed instead of being compiled as program text, and ENDM stores a failed body.
    s.macros.pending = labels::PendingBody{record, std::move(header), {}, !header_ok};
    s.source.macro_opened = CurrentPlace(s);
    return;
  }
  // A bad parameter list has been reported above, so only a wrong character behind the header adds
  // a message here.
  if (text[pos] != '=' || !header_ok) {
    if (text[pos] != '=') s.reporter.ReportMessage(diag::msg::kMacrodefSyntax);
    if (record) StoreFailedBody(s, *record, header);
    return;
  }
  if (record) StoreBody(s, *record, header, text.substr(pos + 1));
}

// Takes one source line while a definition is open. Lines are joined with "%.", the mark at which
// BodyLines cuts them apart again, and ENDM stores the collected text and clears the pending body.
void RecordMacroLine(Session& s, std::string_view line, std::string_view upper) {
  labels::PendingBody& pending = s.macros.pending;
  if (upper == "ENDM") {
    s.source.macro_recording = source::MacroRecording::kOff;
    if (pending.record) {
      if (pending.overflowed) {
        StoreFailedBody(s, *pending.record, pending.header);
      } else {
        StoreBody(s, *pending.record, pending.header, pending.text);
      }
    }
    pending = labels::PendingBody{};
    return;
  }
  // The recording state tells the first line, not an empty text, because the first line may itself
  // be empty. An empty line followed by "nop" is kept as "%.nop" and reads back as two lines.
  const bool first = s.source.macro_recording != source::MacroRecording::kHasLines;
  s.source.macro_recording = source::MacroRecording::kHasLines;
  if (!pending.record || pending.overflowed) return;
  const size_t added = (first ? 0 : 2) + line.size();
  // The 1 is for the closing NUL. Checking at each line reports the overflow once, at the line
  // that no longer fits, and later lines are dropped by the return above.
  if (!BodyFits(s.labels, pending.header.size() + pending.text.size() + added + 1)) {
    s.reporter.ReportMessage(diag::msg::kTooManyLabels);
    pending.overflowed = true;
    return;
  }
  if (!first) pending.text += "%.";
  pending.text += line;
}

bool MacroDefinitionOpen(const Session& s) {
  return s.source.macro_recording != source::MacroRecording::kOff;
}

// Expands the macro at record with the arguments at the start of behind_name. The arguments go
// into the shared list, which a nested call overwrites, so that list is saved around everything
// below that can translate further statements.
void ExpandMacro(Session& s, std::string_view behind_name, uint16_t record) {
  const std::optional<uint16_t> body_offset = s.labels.ValueReference(record);
  if (!body_offset || s.macros.failed_bodies.contains(*body_offset)) {
    s.reporter.ReportMessage(diag::msg::kMacroIncomplete);
    return;
  }
  const std::optional<MacroBody> body = ReadBody(s.labels, *body_offset);
  if (!body) {
    s.reporter.ReportMessage(diag::msg::kMacroIncomplete);
    return;
  }
  labels::ArgumentList& arguments = s.macros.arguments;
  switch (labels::ReadArguments(behind_name, arguments).read) {
    case labels::ArgumentsRead::kRead:
      break;
    case labels::ArgumentsRead::kTooMany:
      s.reporter.ReportMessage(diag::msg::kTooManyMacroParameters);
      arguments = labels::ArgumentList{};
      return;
    case labels::ArgumentsRead::kTooLong:
      s.reporter.ReportMessage(diag::msg::kMacroParametersTooLong);
      arguments = labels::ArgumentList{};
      return;
  }

  // Parameters without an argument are not loaded, and arguments beyond the named ones get no move
  // but remain in the list for the escapes. With parameters AX and BX, a call with (5) compiles a
  // move for AX only.
  const size_t loads = std::min<size_t>(arguments.count(), body->parameters.size());
  for (size_t i = 0; i < loads; ++i) {
    const std::string_view parameter = body->parameters[i];
    const std::string argument(arguments.Argument(i));
    if (parameter.empty() || argument.empty()) continue;
    const SavedBlock<labels::ArgumentList> saved(s.vstack, arguments, labels::kArgumentBlockSize);
    control::CompileMove(s, parameter, argument);
  }

  labels::MacroState& m = s.macros;
  // Only the outermost call resets the totals, so the budget covers the whole tree of nested
  // calls. This is what ends a macro that keeps calling itself.
  if (m.expansion_depth == 0) {
    m.expanded_lines = 0;
    m.expanded_bytes = 0;
  }
  const ExpansionScope scope(m.expansion_depth);
  for (const std::string_view line : BodyLines(body->text)) {
    // The counter is shared, so when a nested call runs out, the calls around it stop at their own
    // next line too. With a budget of 3 the fourth line is refused.
    if (++m.expanded_lines > m.budget.lines) {
      s.reporter.ReportMessage(diag::msg::kMacroExpansionLimit);
      return;
    }
    const labels::SubstitutedLine expanded =
        labels::SubstituteMacroEscapes(line, arguments, FunctionContext(s), s.reporter);
    // Bytes are added before the length check, so a line that is dropped as too long still uses up
    // budget.
    m.expanded_bytes += expanded.text.size();
    if (m.expanded_bytes > m.budget.bytes) {
      s.reporter.ReportMessage(diag::msg::kMacroExpansionLimit);
      return;
    }
    if (expanded.text.size() > labels::kMaxExpandedLineLength) {
      s.reporter.ReportMessage(diag::msg::kLineTooLong);
      continue;
    }
    // Without %R the macro's own name stands for the definition it replaced.
    const bool previous = !expanded.recursion;
    // A macro whose text uses its own name, such as INC with the body "INC AX", thus doesn't call
    // itself. With no earlier definition the reference becomes kNoOffset, which FindMacroCall
    // treats as no macro, and the statement is left to the other translators.
    if (previous) s.labels.SetValueReference(record, body->previous);
    {
      const SavedBlock<labels::ArgumentList> saved(s.vstack, arguments, labels::kArgumentBlockSize);
      s.statement.TranslateNested(s, expanded.text);
    }
    // A line that redefined the macro keeps the new definition.
    if (previous && s.labels.ValueReference(record) == body->previous) {
      s.labels.SetValueReference(record, *body_offset);
    }
  }
}

bool TranslateMacroDefinition(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  // A "#" followed directly by "(" is not a definition and is left unclaimed.
  if (b.upper[0] != '#' || b.upper[1] == '(') return false;
  const std::string text(b.Statement().substr(1));
  DefineMacro(s, text);
  return true;
}

std::optional<MacroCall> FindMacroCall(const Session& s, std::string_view statement,
                                       std::string_view upper) {
  // Without any definition the scan and the lookup are skipped for every statement.
  if (s.macros.definitions == 0) return std::nullopt;
  // The name runs over characters from '0' upwards, compared unsigned so that bytes above 7Fh
  // belong to it. In "PUT(5)" it is the first three characters; "X+1" stops at a "+", which is not
  // one of the separators allowed below, so it is no call.
  size_t n = 0;
  while (n < statement.size() && static_cast<unsigned char>(statement[n]) >= '0') ++n;
  if (n == 0) return std::nullopt;
  if (n < statement.size()) {
    const char next = statement[n];
    if (next != '(' && next != ' ' && next != ',' && next != '\'') return std::nullopt;
  }
  // The length was measured on statement but is applied to upper, so the two must match position
  // by position.
  const std::string_view name =
      s.labels.case_folding() ? upper.substr(0, n) : statement.substr(0, n);
  const std::optional<labels::LabelRecord> record =
      s.labels.FindLabel(name, CurrentPackage(s), labels::LookupKind::kMacro);
  if (!record) return std::nullopt;
  const std::optional<uint16_t> body = s.labels.ValueReference(record->offset);
  if (!body || *body == labels::kNoOffset) return std::nullopt;
  return MacroCall{n, record->offset};
}

bool TranslateMacroCall(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::optional<MacroCall> call = FindMacroCall(s, b.Statement(), b.Upper());
  if (!call) return false;
  // The text is copied because the expansion translates further statements through the same
  // s.statement this view points into.
  const std::string behind(b.Statement().substr(call->name_length));
  ExpandMacro(s, behind, call->record);
  return true;
}

void ClearMacroArguments(Session& s) { s.macros.arguments = labels::ArgumentList{}; }

// Uses the argument list as it stands in s.macros, so it has to run before ClearMacroArguments or
// another call replaces that list. The result is true only when CopyText's count equals the full
// length of the expanded text.
bool SubstituteFunctionResult(Session& s, std::string_view result, std::span<char> out) {
  const labels::SubstitutedLine expanded =
      labels::SubstituteMacroEscapes(result, s.macros.arguments, FunctionContext(s), s.reporter);
  return CopyText(expanded.text, out.data(), out.size()) == expanded.text.size();
}

}  // namespace qndx::control
