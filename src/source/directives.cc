/*
 * Recognizes directive lines and carries them out from one table. TryRows walks the rows for the
 * wanted kind of line, Match compares the keyword, and Run cuts out the parameter, checks its
 * length and calls the row's effect function. An effect changes settings in the session or brings
 * in other files; its result tells Run whether to report the row's message and TryRows whether the
 * line is used up. Callers pass the line twice, as written and in upper case, and offsets found in
 * one are used in the other.
 */
#include "source/directives.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"
#include "diag/messages.h"
#include "framing/headers.h"
#include "labels/packages.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "source/file_processor.h"
#include "source/indirect_merge.h"
#include "source/saved_file_state.h"

namespace qndx::source {

namespace {

using Args = DirectiveArgs;
using Result = DirectiveResult;
using M = DirectiveMatch;
using P = DirectiveParameter;
using L = DirectiveLines;

constexpr Result Done = Result::kDone;

bool TwoPassSecond(const Session& s) {
  return s.options.pass_count == 2 && s.source.pass_number == 2;
}

// Only plain PMODE has its own default extension; PMW keeps ".LIB". The mode is read at each
// include, so a PMODE line affects the libraries named after it.
std::string_view LibraryExtension(const Session& s) {
  return s.target.target_mode == output::TargetMode::kPmode ? ".PML" : ".LIB";
}

void IncludeLibrary(Session& s, std::string_view name) {
  char file[kFileNameCapacity];
  if (FileNameWithDefaultExtension(name, LibraryExtension(s), file, sizeof(file))) {
    IncludeFile(s, file, true);
  } else {
    s.reporter.ReportMessage(diag::msg::kTooLongFilename);
  }
}

// Clears the tag in place, since the emitter and the statement source were given pointers to its
// text and length. All four fields go together, so no digit position is left pointing into an
// empty tag.
void EmptyLineTag(Session& s) {
  FileNamePart& n = s.file.name;
  n.line_tag[0] = '\0';
  n.line_tag_length = 0;
  n.tag_number_pos = 0;
  n.tag_digits = 0;
}

// The number of .CODE=: 0 when it cannot be read; nothing when it does not
// fit in 32 bits.
std::optional<uint32_t> CodeValue(std::string_view text) {
  // The text is read twice: ReadNumber gives the value, the loop below only tests its size.
  // "100000000H" adds up to 4294967296 and is refused; "-1" passes with magnitude 1 and becomes
  // 4294967295.
  const std::optional<int32_t> value = ReadNumber(text);
  if (!value) return 0;
  // The reader wraps; a value of more than 32 bits is refused instead.
  size_t i = text.find_first_not_of('-');
  std::string_view digits = text.substr(i);
  const bool hex = digits.back() == 'H' || digits.back() == 'h';
  if (hex) digits.remove_suffix(1);
  uint64_t magnitude = 0;
  for (char c : digits) {
    const uint64_t d = static_cast<uint64_t>(c <= '9' ? c - '0' : (ToUpper(c) - 'A' + 10));
    magnitude = magnitude * (hex ? 16 : 10) + d;
    // Tested after each digit, so the 64-bit sum cannot overflow however long the text is.
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(*value);
}

// The effects, in the order of the table.

Result ProcessorDirective(Session& s, const Args& a) {
  uint8_t& cpu_class = s.operands.pass.cpu_class;
  const bool first = cpu_class == control::kNoCpuClass;
  const std::string_view text = a.parameter;
  s.directives.cpu_text = text;
  // The class is 0 for the 8086, otherwise the character code of the first digit: "386P" gives
  // '3', not 3.
  cpu_class =
      text.starts_with("86") || text.starts_with("8086") ? 0 : static_cast<uint8_t>(text[0]);
  // A later processor directive only stores its text and class; the line is left for the caller to
  // handle.
  if (!first) return Result::kNotConsumed;
  framing::IncludeHeader(s, s.directives.header_name, s.directives.cpu_text);
  return Done;
}

Result LibDir(Session& s, const Args& a) {
  std::vector<std::string>& dirs = s.source.lib_dir_list;
  dirs.clear();
  for (const std::string_view entry : SplitOutsideQuotes(a.parameter, ',')) {
    if (!entry.empty()) dirs.emplace_back(entry);
  }
  return Done;
}

Result ErrorFile(Session& s, const Args& a) {
  const std::string_view name = a.parameter;
  // Never one of the files the run reads or writes.
  if (name.empty() || SameFileName(name, s.source_name) ||
      SameFileName(name, s.file.name.file_name) || SameFileName(name, s.output_name) ||
      SameFileName(name, s.intermediate_path)) {
    return Result::kRefused;
  }
  // The new file is created before the old one is closed, so on failure the current error file
  // stays in use.
  const FileHandle handle = s.host.Create(name);
  if (handle == kNoFile) return Result::kRefused;
  s.reporter.CloseErrorFile();
  s.reporter.SetErrorFile(handle, name);
  return Done;
}

Result VarInd(Session& s, const Args& a) {
  if (a.parameter.empty()) return Result::kRefused;
  s.directives.var_file_name = std::string(a.parameter) + ".IND";
  return Done;
}

Result Out(Session& s, const Args& a) {
  s.reporter.ReportUserText(diag::SeverityOfFreeText(a.parameter), a.parameter);
  return Done;
}

// Always refused, so the line has no effect but the message of its row.
Result Label(Session&, const Args&) { return Result::kRefused; }

Result PackageMain(Session& s, const Args&) {
  s.packages.SelectMain();
  return Done;
}

Result PackageOff(Session& s, const Args&) {
  s.packages.Clear();
  return Done;
}

Result PackageNamed(Session& s, const Args& a) {
  return s.packages.Select(a.parameter) == labels::SelectResult::kSelected ? Done
                                                                           : Result::kRefused;
}

Result IncSrc(Session& s, const Args&) {
  s.settings.source_echo = !s.settings.source_echo;
  return Done;
}

Result QdxLine(Session& s, const Args& a) {
  if (a.on) s.settings.line_tagging = *a.on;
  // The tag of the current line is emptied even when neither ON nor OFF was given and the
  // directive is refused.
  EmptyLineTag(s);
  return a.on ? Done : Result::kRefused;
}

Result Nasm(Session& s, const Args&) {
  s.options.nasm_syntax = true;
  s.options.nasm_directives = true;
  return Done;
}

Result T2n(Session& s, const Args&) {
  s.options.nasm_directives = true;
  return Done;
}

Result Header(Session& s, const Args& a) {
  s.directives.header_name = a.parameter;
  return Done;
}

Result AsmOptions(Session& s, const Args& a) {
  s.config.asmoptions = a.parameter;
  return Done;
}

Result LinkOptions(Session& s, const Args& a) {
  s.config.linkoptions = a.parameter;
  return Done;
}

Result Upcase(Session& s, const Args& a) {
  if (!a.on) return Result::kRefused;
  s.labels.SetCaseFolding(*a.on);
  return Done;
}

Result LibMode(Session& s, const Args& a) {
  if (!a.on) return Result::kRefused;
  s.file.name.library_mode = *a.on;
  return Done;
}

Result FastConsole(Session& s, const Args&) {
  s.builtins.settings.fast_console = true;
  s.builtins.settings.char_out_text = translate::kFastConsoleText;
  return Done;
}

Result FastConsoleSwitch(Session& s, const Args& a) {
  if (!a.on) return Result::kRefused;
  s.builtins.settings.fast_console = *a.on;
  // OFF leaves the text as it is; only ON puts the standard one back, over one set by CHAR=.
  if (*a.on) s.builtins.settings.char_out_text = translate::kFastConsoleText;
  return Done;
}

// Chooses by the flag alone, whatever the target mode. PMODE sets the same text, so of PMODE and
// ANTIDEBUG the later line decides.
void ChooseDosCall(Session& s) {
  s.target.dos_call_text =
      s.directives.anti_debug ? output::kDosCallAntiDebug : output::kDosCallReal;
}

Result AntiDebug(Session& s, const Args&) {
  s.directives.anti_debug = true;
  ChooseDosCall(s);
  return Done;
}

Result AntiDebugSwitch(Session& s, const Args& a) {
  if (a.on) s.directives.anti_debug = *a.on;
  ChooseDosCall(s);
  return a.on ? Done : Result::kRefused;
}

Result NoInt3(Session& s, const Args&) {
  s.builtins.settings.drop_int3 = true;
  return Done;
}

template <uint8_t kKind>
Result Exe(Session& s, const Args&) {
  s.operands.settings.exe_kind = kKind;
  return Done;
}

Result Pmode(Session& s, const Args&) {
  s.target.target_mode = output::TargetMode::kPmode;
  s.target.dos_call_text = output::kDosCallPmode;
  return Done;
}

Result Pmw(Session& s, const Args&) {
  s.target.target_mode = output::TargetMode::kPmodeW;
  s.options.stack_size_text = "2048";
  return Done;
}

Result CharOut(Session& s, const Args& a) {
  s.builtins.settings.fast_console = true;
  s.builtins.settings.char_out_text = a.parameter;
  return Done;
}

Result Stack(Session& s, const Args& a) {
  s.options.stack_size_text = a.parameter;
  return Done;
}

Result Megj(Session& s, const Args& a) {
  if (!a.on) return Result::kRefused;
  // ON keeps comments, while the setting says to drop them, hence the negation.
  s.settings.drop_comments = !*a.on;
  return Done;
}

Result NoQdxLine(Session& s, const Args&) {
  s.settings.line_tagging = false;
  EmptyLineTag(s);
  return Done;
}

Result SzepAsm(Session& s, const Args&) {
  s.settings.pretty_indent = true;
  s.settings.keep_empty_lines = true;
  return Done;
}

Result NiceAsm(Session& s, const Args& a) {
  SzepAsm(s, a);
  NoQdxLine(s, a);
  s.settings.drop_comments = false;
  return Done;
}

Result NoMegj(Session& s, const Args&) {
  s.settings.drop_comments = true;
  return Done;
}

Result Code(Session& s, const Args& a) {
  // Both numbers are read before either is stored, so a refused line changes nothing. "5" sets
  // code_xor to 5 and leaves code_add alone; "5,7" sets both; a part that cannot be read counts as
  // 0.
  const size_t comma = a.parameter.find(',');
  const std::optional<uint32_t> x = CodeValue(a.parameter.substr(0, comma));
  std::optional<uint32_t> y;
  if (comma != std::string_view::npos) {
    y = CodeValue(a.parameter.substr(comma + 1));
    if (!y) return Result::kRefused;
  }
  if (!x) return Result::kRefused;
  s.builtins.settings.code_xor = *x;
  if (y) s.builtins.settings.code_add = *y;
  return Done;
}

// Includes every library of the USES list in library mode. Libraries that
// the included ones name stay in the list for later.
void IncludeLibraries(Session& s) {
  // A copy, since the included libraries may append to the list while it is being worked through.
  const std::string listed = s.uses_list;
  for (const std::string& name : SplitNameList(listed)) IncludeLibrary(s, name);
  std::string& uses = s.uses_list;
  // Removes what was listed at the start, with the comma behind it. From "A,B" grown to "A,B,C" it
  // cuts 4 characters and leaves "C"; an unchanged "A,B" is cut to nothing. If the list began
  // empty and grew to "C", nothing is cut.
  const size_t kept = uses.size() > listed.size() && uses[listed.size()] == ','
                          ? listed.size() + 1
                          : std::min(listed.size(), uses.size());
  uses.erase(0, kept);
}

Result IncludeLibs(Session& s, const Args&) {
  const SavedFileState saved(s);
  IncludeLibraries(s);
  return Done;
}

Result IndirectAll(Session& s, const Args&) {
  {
    const SavedFileState saved(s);
    IncludeLibraries(s);
    if (s.options.pass_count == 1) MergeIndirect(s);
  }
  // The line names another directive of this table, so when it is read back IndirectAll2 does the
  // merge. WriteRawLine does not test suppression, so the line gets out even while translated
  // output is held back.
  if (s.source.pass_number == 1) s.writer.WriteRawLine(".INDIRECTALL2");
  return Done;
}

Result IndirectAll2(Session& s, const Args&) {
  const SavedFileState saved(s);
  MergeIndirect(s);
  return Done;
}

Result Indirect(Session& s, const Args& a) {
  // Split into strings of its own before any file is opened, because the parameter is a view of
  // the line, which nested files reuse.
  const std::vector<std::string> names = SplitNameList(a.parameter);
  const SavedFileState saved(s);
  for (const std::string& name : names) CopyIndirect(s, name);
  return Done;
}

Result AsmInclude(Session& s, const Args& a) {
  const std::vector<std::string> names = SplitNameList(a.parameter);
  const SavedFileState saved(s);
  for (const std::string& name : names) IncludeText(s, name, false);
  return Done;
}

// INCLUDE and INCLUDEPROC: a name ends at a blank, a comma or the end; an
// empty name ends the list.
template <bool kLibrary>
Result IncludeNames(Session& s, const Args& a) {
  const std::string names(a.parameter);  // the list lies in the state that nested files reuse
  size_t i = 0;
  while (i < names.size()) {
    size_t end = i;
    while (end < names.size() && names[end] != ' ' && names[end] != ',') ++end;
    // "A B,C" gives three names. "A, B" gives one: the blank after the comma makes the next name
    // empty, and the loop stops.
    if (end == i) break;
    const std::string_view name = std::string_view(names).substr(i, end - i);
    if (kLibrary) {
      IncludeLibrary(s, name);
    } else {
      IncludeFile(s, name, false);
    }
    i = end + 1;
  }
  return Done;
}

constexpr const diag::Message* kIllegal = &diag::msg::kIllegalCommandParameter;
constexpr DirectivePasses kNotSecond = DirectivePasses::kNotSecondOfTwo;

// The first matching row wins, so order counts: "PACKAGE OFF" stands before the prefix "PACKAGE ",
// which would otherwise take OFF as a name. Exact rows such as "EXE" let "EXE1" pass on to its own
// row. Keywords of kDot rows leave out the leading dot, those of kEvery rows include it where
// there is one. A maximum length of 0 means no limit.
constexpr Directive kDirectives[] = {
    {"", M::kCpu, P::kLine, L::kCpu, ProcessorDirective, nullptr, kCpuTextMax,
     DirectivePasses::kEvery, false},
    {"LIBDIR=", M::kPrefix, P::kUpper, L::kDot, LibDir, nullptr, kLibDirListMax},
    {"ERRORFILE ", M::kPrefix, P::kLine, L::kDot, ErrorFile, &diag::msg::kCannotCreateErrorFile},
    {"VARIND ", M::kPrefix, P::kLine, L::kDot, VarInd, kIllegal, kVarFileBaseMax},
    {"VARIND=", M::kPrefix, P::kLine, L::kDot, VarInd, kIllegal, kVarFileBaseMax},
    // The text keeps the blank in front of it.
    {"OUT", M::kPrefix, P::kLine, L::kDot, Out},
    {"LABEL ", M::kPrefix, P::kNone, L::kDot, Label, &diag::msg::kLabelDirective},
    {"PACKAGE", M::kExactly, P::kNone, L::kDot, PackageMain},
    {"PACKAGE OFF", M::kExactly, P::kNone, L::kDot, PackageOff},
    {"PACKAGE ", M::kPrefix, P::kLine, L::kDot, PackageNamed, &diag::msg::kTooManyPackages,
     labels::kMaxPackageNameLength},
    {"INCSRC", M::kPrefix, P::kNone, L::kDot, IncSrc},
    {"QDXLINE", M::kOnOff, P::kNone, L::kDot, QdxLine, kIllegal},
    {"NASM", M::kExactly, P::kNone, L::kDot, Nasm},
    {"T2N", M::kExactly, P::kNone, L::kDot, T2n},
    {"HEADER=", M::kPrefix, P::kUpper, L::kDot, Header, nullptr, kHeaderNameMax},
    {"ASMOPTIONS=", M::kPrefix, P::kLine, L::kDot, AsmOptions, nullptr, kToolOptionsMax},
    {"LINKOPTIONS=", M::kPrefix, P::kLine, L::kDot, LinkOptions, nullptr, kToolOptionsMax},
    {"UPCASE", M::kOnOff, P::kNone, L::kDot, Upcase, kIllegal},
    {"LIBMODE", M::kOnOff, P::kNone, L::kDot, LibMode, kIllegal},
    {"FC", M::kExactly, P::kNone, L::kDot, FastConsole},
    {"FC", M::kOnOff, P::kNone, L::kDot, FastConsoleSwitch, kIllegal},
    {"ANTIDEBUG", M::kExactly, P::kNone, L::kDot, AntiDebug},
    {"ANTIDEBUG", M::kOnOff, P::kNone, L::kDot, AntiDebugSwitch, kIllegal},
    {"NOINT3", M::kPrefix, P::kNone, L::kDot, NoInt3},
    {"EXE", M::kExactly, P::kNone, L::kDot, Exe<2>},
    {"EXE2", M::kPrefix, P::kNone, L::kDot, Exe<2>},
    {"EXE1", M::kPrefix, P::kNone, L::kDot, Exe<1>},
    {"EXE3", M::kPrefix, P::kNone, L::kDot, Exe<3>},
    {"PMODE", M::kExactly, P::kNone, L::kDot, Pmode},
    {"PMW", M::kExactly, P::kNone, L::kDot, Pmw},
    {"CHAR=", M::kPrefix, P::kLine, L::kDot, CharOut, nullptr, translate::kCharOutTextMax},
    {"STACK=", M::kPrefix, P::kLine, L::kDot, Stack, nullptr, kStackSizeTextMax,
     DirectivePasses::kEvery, false},
    {"MEGJ", M::kOnOff, P::kNone, L::kDot, Megj, kIllegal},
    {"NOQDXLINE", M::kExactly, P::kNone, L::kDot, NoQdxLine},
    {"SZEPASM", M::kExactly, P::kNone, L::kDot, SzepAsm},
    {"NICEASM", M::kExactly, P::kNone, L::kDot, NiceAsm},
    {"NOMEGJ", M::kExactly, P::kNone, L::kDot, NoMegj},
    {"CODE=", M::kPrefix, P::kLine, L::kDot, Code, &diag::msg::kDirectiveNumberTooLarge},
    {".INCLUDELIBS", M::kExactly, P::kNone, L::kEvery, IncludeLibs, nullptr, 0, kNotSecond},
    {".INDIRECTALL", M::kExactly, P::kNone, L::kEvery, IndirectAll, nullptr, 0, kNotSecond},
    {".INDIRECTALL2", M::kExactly, P::kNone, L::kEvery, IndirectAll2},
    {".INDIRECT ", M::kPrefix, P::kUpper, L::kEvery, Indirect},
    {"ASMINCLUDE ", M::kPrefix, P::kUpper, L::kEvery, AsmInclude},
    {"INCLUDEPROC ", M::kPrefix, P::kUpper, L::kEvery, IncludeNames<true>, nullptr, 0, kNotSecond},
    {"INCLUDE ", M::kPrefix, P::kUpper, L::kEvery, IncludeNames<false>, nullptr, 0, kNotSecond},
};

// "86", "8086" or a digit and "86", anything after it.
bool IsProcessorText(std::string_view text) {
  if (text.starts_with("86") || text.starts_with("8086")) return true;
  return text.size() >= 3 && text[0] >= '0' && text[0] <= '9' && text.substr(1, 2) == "86";
}

// Where the keyword of d ends in upper, or nothing when it does not match.
std::optional<size_t> Match(const Directive& d, std::string_view upper) {
  // Skips the dot; the callers have checked that it is there before trying kCpu and kDot rows.
  const size_t start = d.lines == L::kEvery ? 0 : 1;
  const std::string_view text = upper.substr(start);
  switch (d.match) {
    case M::kCpu:
      if (!IsProcessorText(text)) return std::nullopt;
      return start;
    case M::kExactly:
      if (text != d.keyword) return std::nullopt;
      break;
    case M::kPrefix:
    case M::kOnOff:
      if (!text.starts_with(d.keyword)) return std::nullopt;
      break;
  }
  // For ".STACK=1024" this is 1 + 6 = 7, where the parameter starts.
  return start + d.keyword.size();
}

Result Run(Session& s, const Directive& d, std::string_view line, std::string_view upper,
           size_t keyword_end) {
  // Matched but without effect: in pass 2 of two the line still counts as used up.
  if (d.passes == kNotSecond && TwoPassSecond(s)) return Done;
  Args args;
  if (d.parameter != P::kNone) {
    // The offset was found in upper and is applied to line too, so both must have the same length.
    args.parameter = (d.parameter == P::kLine ? line : upper).substr(keyword_end);
  }
  if (d.match == M::kOnOff) {
    // Just one blank and the word: anything else leaves on empty, and the effect decides what that
    // means.
    const std::string_view rest = upper.substr(keyword_end);
    if (rest == " ON") args.on = true;
    if (rest == " OFF") args.on = false;
  }
  if (d.max_length != 0 && args.parameter.size() > d.max_length) {
    s.reporter.ReportMessage(diag::msg::kDirectiveParameterTooLong);
    return Result::kRefused;
  }
  const Result result = d.effect(s, args);
  if (result == Result::kRefused && d.failure != nullptr) s.reporter.ReportMessage(*d.failure);
  return result;
}

// Tries the rows for these lines in order; the first that matches is run.
bool TryRows(Session& s, DirectiveLines lines, std::string_view line, std::string_view upper) {
  for (const Directive& d : kDirectives) {
    if (d.lines != lines) continue;
    // Such a row is passed over, so while compiling a package ".STACK=" falls through as if it
    // were no directive.
    if (!d.in_package_compile && s.options.package_compile) continue;
    const std::optional<size_t> end = Match(d, upper);
    if (!end) continue;
    // A refused directive is used up as well, since its error is already reported; only
    // kNotConsumed hands the line back.
    return Run(s, d, line, upper, *end) != Result::kNotConsumed;
  }
  return false;
}

}  // namespace

std::span<const Directive> DirectiveTable() { return kDirectives; }

// False also for a processor directive after the first, although its text and class have been
// stored by then.
bool ProcessorDirective(Session& s, std::string_view line, std::string_view upper) {
  if (upper.empty() || upper[0] != '.') return false;
  return TryRows(s, L::kCpu, line, upper);
}

bool Directives(Session& s, std::string_view line, std::string_view upper) {
  if (upper.empty()) return false;
  if (upper[0] == '.' && TryRows(s, L::kDot, line, upper)) return true;
  return TryRows(s, L::kEvery, line, upper);
}

// A cheap first test on the line as written: true may be wrong, false may not, so a new row whose
// keyword does not begin with a dot needs its opening letter covered here. "INCLUDE" covers
// INCLUDEPROC as well.
bool MayBeDirective(std::string_view line) {
  if (line.empty()) return false;
  // The first letter decides before the words are compared.
  switch (ToUpper(line[0])) {
    case '.':
      return true;
    case 'I':
      return StartsWithIgnoreCase(line, "INCLUDE");
    case 'A':
      return StartsWithIgnoreCase(line, "ASMINCLUDE");
    default:
      return false;
  }
}

}  // namespace qndx::source
