/*
 * Translates the statements that declare data: VAR, CONST, the BYTE, WORD and DWORD shorthands,
 * WRITE with a text, and the CONST:, TEXT: and VAR: prefixes that send a statement to another
 * file. Storage lines go to an indirect file between OpenIndirect and CloseIndirect, while code
 * that fills variables or loads addresses is emitted outside that pair and stays in the
 * surrounding output. ParseDeclaration returns views into the text it is given, so its callers
 * work on copies of the statement that live through the translation. The steps at the end return
 * false to leave a statement to others.
 */
#include "translate/data_declarations.h"

#include <algorithm>
#include <array>

#include "common/text.h"
#include "control/condition_support.h"
#include "control/generated_names.h"
#include "control/moves.h"
#include "control/operand_evaluator.h"
#include "control/registers.h"
#include "diag/messages.h"
#include "labels/packages.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "statement/statement_starts.h"
#include "statement/statement_state.h"
#include "statement/statement_text.h"
#include "translate/dispatcher.h"
#include "translate/operator_statements.h"

namespace qndx::translate {

namespace {

// Longest name of a BYTE, WORD or DWORD declaration, in characters.
constexpr size_t kSimpleNameMax = 127;

// The size word NASM needs in front of a memory operand of this type.
std::string_view NasmSize(std::string_view type) {
  if (type.size() != 2) return {};
  switch (ToUpper(type[1])) {
    case 'B':
      return "BYTE ";
    case 'W':
      return "WORD ";
    case 'D':
      return "DWORD ";
    case 'Q':
      return "QWORD ";
    case 'T':
      return "TWORD ";
    default:
      return {};
  }
}

// The length of a "CS:" to "GS:", "SS:" prefix at the start of name, or 0.
size_t SegmentPrefixLength(std::string_view name) {
  return name.size() > 3 && name[2] == ':' && control::IsSegmentRegisterName(name.substr(0, 2)) ? 3
                                                                                                : 0;
}

// The name as the program refers to it: qualified with the package, the
// segment prefix kept.
std::string QualifiedName(const Session& s, std::string_view name) {
  const size_t prefix = SegmentPrefixLength(name);
  std::string out(name.substr(0, prefix));
  out += labels::QualifyDefinedName(s.packages, name.substr(prefix));
  return out;
}

// The storage line's descriptor: a typed one (I, U, F) is written with D.
std::string StorageType(std::string_view type) {
  std::string out(type);
  if (labels::ClassifyDataDescriptor(type).typed) out[0] = 'D';
  return out;
}

// Writes the storage lines: "type value", or with a count "type count
// DUP(value)" (NASM: "TIMES count type value"), behind each name.
void WriteStorage(Session& s, const Declaration& d, std::string_view type, std::string_view value) {
  const bool nasm = s.options.nasm_syntax;
  std::string_view tmpl;
  if (d.count) {
    tmpl = nasm ? "TIMES %2 %1 %3" : "%1 %2 DUP(%3)";
  } else {
    tmpl = "%1 %3";
  }
  const std::string_view count = d.count ? *d.count : std::string_view{};
  // value is a view and is redirected to this string, so the string has to live until the last
  // line is written.
  const std::string nasm_value = nasm ? NasmQuotedTexts(value) : std::string();
  if (nasm) value = nasm_value;
  if (d.names.empty()) {
    s.emitter.ExpandTemplate(tmpl, type, count, value);
    return;
  }
  for (const std::string_view name : d.names) {
    s.writer.WriteText(QualifiedName(s, name));
    s.writer.WriteText(" ");
    s.emitter.ExpandTemplate(tmpl, type, count, value);
  }
}

// The type of a declaration without one, from its value: a text is bytes,
// a register has its size (VAR only).
std::optional<std::string> TypeOfValue(std::string_view value, bool registers) {
  // Without registers the answer is DB or DW and never empty; TranslateConst relies on that when
  // it dereferences the result. With registers, an unquoted value whose register size is not 8, 16
  // or 32 has no type.
  if (!value.empty() && value[0] == '\'') return "DB";
  if (!registers) return "DW";
  switch (control::RegisterSize(value)) {
    case 8:
      return "DB";
    case 16:
      return "DW";
    case 32:
      return "DD";
    default:
      return std::nullopt;
  }
}

// An anonymous declaration: no type, value or target; its first element is
// the type.
void MakeAnonymous(Declaration& d) {
  // "VAR DB*5" parses as the name DB with the count 5; DB then becomes the type, and the storage
  // line carries no name.
  if (d.type || d.value || d.target || d.names.empty()) return;
  d.type = d.names.front();
  d.names.clear();
}

using ValueBuffer = std::array<char, kLineCapacity>;

// The value evaluated (its code emitted), held in buffer or in value.
std::string EvaluatedValue(Session& s, std::string_view value) {
  // The result can be a view into this local buffer, so it is copied to a string before the buffer
  // goes.
  ValueBuffer buffer;
  CopyText(value, buffer.data(), buffer.size());
  return std::string(control::EvaluateOperand(s, buffer, {}).text());
}

// The storage holds "?", and the initial value arrives only when the emitted code runs. Evaluation
// comes first because a missing type is derived from the evaluated value.
void TranslateVar(Session& s, std::string_view text) {
  Declaration d = ParseDeclaration(text, false);
  MakeAnonymous(d);
  std::string value;
  if (d.value) value = EvaluatedValue(s, *d.value);
  std::string type;
  if (d.type) {
    type = *d.type;
  } else if (d.value) {
    const std::optional<std::string> derived = TypeOfValue(value, true);
    if (!derived) {
      s.reporter.ReportMessage(diag::msg::kFreeVarMissingType);
      return;
    }
    type = *derived;
  } else if (d.target) {
    type = s.target.target_mode == output::TargetMode::kRealMode ? "DW" : "DD";
  }
  const bool nasm = s.options.nasm_syntax;
  // The code that sets the initial value or the address, for each name.
  if (d.value || d.target) {
    for (const std::string_view name : d.names) {
      std::string operand = QualifiedName(s, name);
      if (nasm) operand = std::string(NasmSize(type)) + "[" + operand + "]";
      if (d.target) {
        s.emitter.ExpandTemplate("Mov %1,OFFSET %2", operand, OffsetOperand(s, *d.target));
      } else if (value == "POP") {
        // With several names, each one pops its own value, in the order of the list.
        s.emitter.ExpandTemplate("POP %1", operand);
      } else {
        control::CompileMove(s, operand, value);
      }
    }
  }
  // Opened after the moves are emitted; from here to CloseIndirect the output goes to the variable
  // file, and a return in between would leave it open.
  output::OpenIndirect(s, s.directives.var_file_name);
  const labels::DataDescriptorClass kind = labels::ClassifyDataDescriptor(type);
  for (const std::string_view name : d.names) {
    // The segment prefix belongs to references in code; the label and the storage line need the
    // bare name, "Buf" for "ES:Buf".
    const std::string_view bare = name.substr(SegmentPrefixLength(name));
    s.labels.DefineLabel(bare, kind.type, labels::kNoOffset, s.packages.current());
  }
  Declaration storage = d;
  for (std::string_view& name : storage.names) name = name.substr(SegmentPrefixLength(name));
  // An I, U or F type is kept for the label above, but the storage line is written with D.
  WriteStorage(s, storage, StorageType(type), "?");
  output::CloseIndirect(s);
}

// Unlike VAR, the value goes into the storage line itself. Blanks separate the parts here, so "Max
// DW 5" is the name Max, the type DW and the value 5.
void TranslateConst(Session& s, std::string_view text) {
  Declaration d = ParseDeclaration(text, true);
  MakeAnonymous(d);
  std::string value;
  if (d.value) {
    value = EvaluatedValue(s, *d.value);
  } else if (d.target) {
    value = "OFFSET  ";
    value += OffsetOperand(s, *d.target);
  }
  std::string type;
  if (d.type) {
    type = *d.type;
  } else if (d.value || d.target) {
    type = *TypeOfValue(value, false);
  }
  output::OpenIndirect(s, "CONST.IND");
  for (std::string_view& name : d.names) {
    name = name.substr(SegmentPrefixLength(name));
    s.labels.DefineDataLabel(name, type, s.packages.current());
  }
  WriteStorage(s, d, type, value.empty() ? std::string_view("?") : std::string_view(value));
  output::CloseIndirect(s);
}

// Blanks and brackets are left out, which is how TranslateSimple tells instructions from
// declarations. The cast matters where char is signed: there a byte from 0x80 up would be negative
// and fail the comparison.
bool IsNameChar(char c) {
  return IsWordChar(c) || c == '@' || c == '$' || c == '?' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

struct SimpleKind {
  std::string_view keyword;  // with its blank
  std::string_view storage;
  const diag::Message& too_long;
};

constexpr SimpleKind kSimpleKinds[] = {
    {"BYTE ", "%1 DB ?", diag::msg::kFreeByteLabelTooLong},
    {"WORD ", "%1 DW ?", diag::msg::kFreeWordLabelTooLong},
    {"DWORD ", "%1 DD ?", diag::msg::kFreeDwordLabelTooLong},
};

static_assert(statement::StartsCover(kDeclarationStarts, kSimpleKinds,
                                     [](const SimpleKind& k) { return k.keyword; }));

// "BYTE Count=5" puts "Count DB ?" in the variable file and "MOV Count,5" in the code.
bool TranslateSimple(Session& s, const statement::StatementBlock& b) {
  for (const SimpleKind& k : kSimpleKinds) {
    if (!b.Upper().starts_with(k.keyword)) continue;
    if (b.Upper().substr(k.keyword.size()).starts_with("PTR ")) return false;
    const std::string statement(b.Statement().substr(k.keyword.size()));
    const size_t equals = statement.find('=');
    const std::string_view name = TrimBlanks(std::string_view(statement).substr(0, equals));
    // "Word [BX]->x" and the like are instructions, not declarations.
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameChar)) return false;
    // 127 characters pass, 128 are reported; the statement still counts as claimed, and nothing is
    // written for it.
    if (name.size() > kSimpleNameMax) {
      s.reporter.ReportMessage(k.too_long);
      return true;
    }
    output::OpenIndirect(s, s.directives.var_file_name);
    s.emitter.ExpandTemplate(k.storage, name);
    output::CloseIndirect(s);
    if (equals != std::string::npos) {
      s.emitter.ExpandTemplate("MOV %1,%2", name, std::string_view(statement).substr(equals + 1));
    }
    return true;
  }
  return false;
}

// The marker that ends the part being scanned at p: its length, or 0.
struct Marker {
  enum Kind { kNone, kType, kCount, kValue, kTarget } kind = kNone;
  size_t length = 0;
};

// The two-character ":=" is tested before ":", or it would be read as a type marker. A "-" without
// ">" is ordinary text.
Marker MarkerAt(std::string_view text, size_t p, bool blank_is_type, bool blank_is_value) {
  const char c = text[p];
  const char n = p + 1 < text.size() ? text[p + 1] : '\0';
  if (c == ':' && n == '=') return {Marker::kValue, 2};
  if (c == '=') return {Marker::kValue, 1};
  if (c == '-' && n == '>') return {Marker::kTarget, 2};
  if (c == '*') return {Marker::kCount, 1};
  if (c == ':') return {Marker::kType, 1};
  if (c == ' ' && blank_is_type) return {Marker::kType, 1};
  if (c == ' ' && blank_is_value) return {Marker::kValue, 1};
  return {};
}

}  // namespace

// "A,B:DW*3=0" gives the names A and B, the type DW, the count 3 and the value 0. The names are
// views into text, which has to outlive the result.
Declaration ParseDeclaration(std::string_view text, bool blank_separates) {
  Declaration d;
  size_t p = 0;
  size_t name_start = 0;
  Marker marker;
  // The names, separated by commas, each with an optional segment prefix.
  for (; p < text.size(); ++p) {
    // Skipping the prefix keeps its ":" from being read as a type marker: "ES:Buf:DB" is the name
    // ES:Buf with the type DB.
    if (p == name_start) p += SegmentPrefixLength(text.substr(p));
    if (p >= text.size()) break;
    if (text[p] == ',') {
      const std::string_view name = TrimBlanks(text.substr(name_start, p - name_start));
      if (!name.empty()) d.names.push_back(name);
      name_start = p + 1;
      continue;
    }
    marker = MarkerAt(text, p, blank_separates, false);
    if (marker.kind != Marker::kNone) break;
  }
  const std::string_view last = TrimBlanks(text.substr(name_start, p - name_start));
  if (!last.empty()) d.names.push_back(last);
  // The type, then the count; each ends at the next marker.
  while (marker.kind == Marker::kType || marker.kind == Marker::kCount) {
    const Marker::Kind part = marker.kind;
    const size_t start = p + marker.length;
    marker = {};
    for (p = start; p < text.size(); ++p) {
      const bool type_found = part == Marker::kType || d.type.has_value();
      // A blank starts the value only once the type is known; in a count without a type it is part
      // of the count.
      marker = MarkerAt(text, p, false, blank_separates && type_found);
      // Only the first "*" counts; a ":" inside the type is part of it.
      if (marker.kind == Marker::kType ||
          (part == Marker::kCount && marker.kind == Marker::kCount)) {
        // The scan goes on past the marker, so "DB*2*3" has the count "2*3".
        marker = {};
      }
      if (marker.kind != Marker::kNone) break;
    }
    const std::string_view item = TrimBlanks(text.substr(start, p - start));
    if (part == Marker::kType) {
      d.type = item;
    } else {
      d.count = item;
    }
  }
  if (marker.kind == Marker::kValue || marker.kind == Marker::kTarget) {
    const std::string_view rest = TrimBlanks(text.substr(p + marker.length));
    if (marker.kind == Marker::kValue) {
      d.value = rest;
    } else {
      d.target = rest;
    }
  }
  return d;
}

bool TranslateRedirection(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  std::string_view file;
  size_t prefix = 0;
  if (upper.starts_with("CONST:")) {
    file = "CONST.IND";
    prefix = 6;
  } else if (upper.starts_with("TEXT:")) {
    file = "TEXT.IND";
    prefix = 5;
  } else if (upper.starts_with("VAR:")) {
    file = s.directives.var_file_name;
    prefix = 4;
  } else {
    return false;
  }
  // The whole rest of the line, "//" included.
  const std::string rest(b.Statement().substr(prefix));
  output::OpenIndirect(s, file);
  // The label is written after the file is opened, so it lands in that file, ahead of the nested
  // output.
  if (s.source.usage_mark) {
    const GeneratedName label =
        control::MakeName(s, kUsageMarkSuffix, ++s.source.usage_mark_counter);
    std::string definition(label.text());
    definition += ':';
    s.emitter.EmitLine(definition);
  }
  // rest is a copy because the nested translation can load another statement into the block that b
  // refers to.
  TranslateNested(s, rest);
  output::CloseIndirect(s);
  return true;
}

bool TranslateWriteText(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (!upper.starts_with("WRITE")) return false;
  const bool newline = upper.substr(5).starts_with("LN");
  const size_t keyword = newline ? 7 : 5;
  // WRITESTR has a letter after WRITE, and a bare WRITELN has nothing after its keyword; both are
  // declined here.
  if (upper.size() <= keyword || (upper[keyword] != ' ' && upper[keyword] != '\'')) return false;
  const std::string_view statement_text = b.Statement().substr(keyword);
  const std::string text =
      s.options.nasm_syntax ? NasmQuotedTexts(statement_text) : std::string(statement_text);
  const GeneratedName label = control::MakeName(s, "_TXT", ++s.operands.pass.text_counter);
  output::OpenIndirect(s, "TEXT.IND");
  s.writer.WriteText(label.text());
  s.writer.WriteText(" DB ");
  // The '$' ends the text for DOS function 9, which the code below selects in AH; "WRITELN 'Hi'"
  // stores 'Hi',13,10,'$'.
  s.emitter.ExpandTemplate(newline ? "%1,13,10,'$'" : "%1,'$'", text);
  output::CloseIndirect(s);
  s.emitter.ExpandTemplate("Mov ~%EDX,%SOFFSET %1%.Mov ~AH,9//%D", label.text());
  return true;
}

bool TranslateDeclaration(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (upper.starts_with("VAR ")) {
    TranslateVar(s, std::string(b.Statement().substr(4)));
    return true;
  }
  if (upper.starts_with("CONST ")) {
    TranslateConst(s, std::string(b.Statement().substr(6)));
    return true;
  }
  // With NASM syntax the BYTE, WORD and DWORD shorthands are not taken as declarations.
  return !s.options.nasm_syntax && TranslateSimple(s, b);
}

}  // namespace qndx::translate
