#include "source/file_processor.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

#include "common/console.h"
#include "common/generated_name.h"
#include "common/text.h"
#include "control/macros.h"
#include "control/skip.h"
#include "diag/messages.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "session/virtual_stack.h"
#include "source/directives.h"
#include "source/fileinfo.h"
#include "source/line_reader.h"
#include "source/saved_file_state.h"
#include "translate/dispatcher.h"
#include "translate/procedures.h"

namespace qndx::source {

namespace {

// Marks a source line in the intermediate file that would read as a marker.
constexpr char kIntermediateEscape = '\x01';

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    if (ToUpper(text[text.size() - tail.size() + i]) != tail[i]) return false;
  }
  return true;
}

bool IsRelative(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return false;
  return name.empty() || (name[0] != '\\' && name[0] != '/');
}

// Whether name is a file the run is writing: reading it would never end.
bool IsOutputFile(const Session& s, std::string_view name) {
  if (s.reporter.error_file() != kNoFile && SameFileName(name, s.reporter.error_file_name())) {
    return true;
  }
  if (s.source.pass_number == 1) return SameFileName(name, s.intermediate_path);
  if (SameFileName(name, s.output_name)) return true;
  for (size_t i = 1; i < s.outputs.entry_count; ++i) {
    const std::string& entry = s.outputs.entries[i].name;
    if (SameFileName(name, entry) || SameFileName(name, s.config.tempdir + entry)) return true;
  }
  return false;
}

bool TwoPassSecond(const Session& s) {
  return s.options.pass_count == 2 && s.source.pass_number == 2;
}

// Appends text to the comment buffer, cut at its capacity.
class CommentSink {
 public:
  explicit CommentSink(char* comment) : comment_(comment), length_(std::strlen(comment)) {}
  void Add(char c) {
    if (length_ + 1 < kLineCapacity) comment_[length_++] = c;
  }
  void Add(std::string_view text) {
    for (char c : text) Add(c);
  }
  ~CommentSink() { comment_[length_] = '\0'; }

 private:
  char* comment_;
  size_t length_;
};

// Which of the characters that the steps of a line look for occur in it,
// quoted or not, and its length. Cutting comments and normalising blanks
// only take characters away, so what is absent stays absent.
struct LineMarks {
  size_t length = 0;
  bool semicolon = false;
  bool star = false;
  bool brace = false;
  bool usage_mark = false;
};

enum : uint8_t { kSemicolon = 1, kStar = 2, kBrace = 4, kMark = 8 };

constexpr std::array<uint8_t, 256> kLineMarkBits = [] {
  std::array<uint8_t, 256> bits{};
  bits[';'] = kSemicolon;
  bits['*'] = kStar;
  bits['{'] = bits['}'] = kBrace;
  bits[static_cast<unsigned char>(kUsageMark)] = kMark;
  return bits;
}();

// The marked characters as a set for strcspn.
constexpr std::array<char, 6> kLineMarks = [] {
  std::array<char, 6> marks{};
  size_t n = 0;
  for (size_t c = 1; c < kLineMarkBits.size(); ++c) {
    if (kLineMarkBits[c] != 0) marks[n++] = static_cast<char>(c);
  }
  return marks;
}();

LineMarks ScanLine(const char* line) {
  // The library's search passes the runs between marks at once; most lines
  // hold no mark at all, and the others one or two.
  size_t i = std::strcspn(line, kLineMarks.data());
  uint8_t seen = 0;
  while (line[i] != '\0') {
    seen |= kLineMarkBits[static_cast<unsigned char>(line[i])];
    i += 1 + std::strcspn(line + i + 1, kLineMarks.data());
  }
  return {i, (seen & kSemicolon) != 0, (seen & kStar) != 0, (seen & kBrace) != 0,
          (seen & kMark) != 0};
}

// Moves /* */ comments from the line into the comment text; star: the line
// may hold a "*".
void SplitBlockComments(Session& s, bool star) {
  char* line = s.file.line_text;
  uint32_t& depth = s.source.comment_depth;
  if (depth == 0 && !star) return;
  // With no comment open, the line stays as it is up to the first "/*" or
  // "*/" outside quotes.
  size_t start = 0;
  if (depth == 0) {
    bool quoted = false;
    for (; line[start] != '\0'; ++start) {
      const char c = line[start];
      if (c == '\'') {
        quoted = !quoted;
      } else if (!quoted &&
                 ((c == '/' && line[start + 1] == '*') || (c == '*' && line[start + 1] == '/'))) {
        break;
      }
    }
    if (line[start] == '\0') return;
  }
  CommentSink comment(s.file.comment_text);
  if (depth > 0) comment.Add("; ");
  bool in_quotes = false;
  char* out = line + start;
  for (const char* in = line + start; *in; ++in) {
    const char c = in[0];
    const char n = in[1];
    if (c == '\'') in_quotes = !in_quotes;
    if (!in_quotes && c == '*' && n == '/') {
      if (depth == 0) {
        *out = '\0';
        s.reporter.ReportMessage(diag::msg::kCommentEndWithoutBegin);
      } else {
        --depth;
      }
      ++in;
      continue;
    }
    if (!in_quotes && c == '/' && n == '*') {
      comment.Add("; ");
      ++depth;
      comment.Add('/');
      ++in;
      continue;
    }
    if (depth > 0) {
      comment.Add(c);
    } else {
      *out++ = c;
    }
  }
  *out = '\0';
}

void PassThroughLine(Session& s) {
  FileState& f = s.file;
  if (translate::LibraryDropsCode(s)) return;
  s.writer.WriteText(f.line_text);
  s.writer.WriteText(f.comment_text);
  s.writer.EndLine(f.name.line_tag);
}

void EmptyLineRule(Session& s, bool keep_empty) {
  FileState& f = s.file;
  if (keep_empty && s.settings.keep_empty_lines) {
    s.writer.WriteText(f.comment_text);
    s.writer.EndLine(f.name.line_tag);
  } else if (f.comment_text[0] != '\0' && !s.settings.drop_comments) {
    PassThroughLine(s);
  }
}

// Opens the indirect file named at the start of text; returns what follows.
std::string_view OpenBraceFile(Session& s, std::string_view text) {
  const size_t blank = text.find(' ');
  const std::string_view name = text.substr(0, blank);
  char file[kFileNameCapacity];
  if (!FileNameWithDefaultExtension(name, ".IND", file, sizeof(file))) {
    s.reporter.ReportMessage(diag::msg::kTooLongFilename);
    output::OpenIndirect(s, "");
  } else {
    output::OpenIndirect(s, file);
  }
  return blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
}

// Replaces the line text by its tail starting at offset.
void KeepTail(char* line, size_t offset) {
  std::memmove(line, line + offset, std::strlen(line + offset) + 1);
}

// Splits the line at the braces of indirect output and translates the pieces;
// brace: the line may hold a brace.
// normalised: the line is still as NormaliseBlanks left it.
void BracesAndStatements(Session& s, size_t normalised_length, bool brace, bool normalised) {
  char* line = s.file.line_text;
  if (!brace) {
    translate::TranslateLine(s, std::string_view(line, normalised_length), normalised);
    return;
  }
  for (bool first = true;; first = false) {
    const size_t length = first ? normalised_length : NormaliseBlanks(line);
    if (length == 0) {
      EmptyLineRule(s, false);
      return;
    }
    const std::string_view text(line, length);
    if (text[0] == '{') {
      const std::string_view rest = OpenBraceFile(s, text.substr(1));
      KeepTail(line, rest.empty() ? length : static_cast<size_t>(rest.data() - line));
      continue;
    }
    const size_t close = FindOutsideQuotes(text, '}');
    const size_t open = FindOutsideQuotes(text, '{');
    if (close != std::string_view::npos && (open == std::string_view::npos || open > close)) {
      if (close > 0) translate::TranslateLine(s, text.substr(0, close));
      output::CloseIndirect(s);
      KeepTail(line, close + 1);
      continue;
    }
    translate::TranslateLine(s, text.substr(0, open));
    if (open == std::string_view::npos) return;
    KeepTail(line, open);
  }
}

// Lines of a package file. Returns true when the line is consumed.
bool PackageLine(Session& s) {
  FileState& f = s.file;
  const std::string_view line = f.line_text;
  if (!line.empty() && line[0] == '.') {
    if (line == ".ASM") {
      f.name.translate_mode = false;
      return true;
    }
    if (line == ".QDX") {
      f.name.translate_mode = true;
      return true;
    }
    if (line.starts_with(".FILEINFO ")) {
      if (s.options.package_compile) s.writer.EndLine(line);
      CheckFileInfo(s, line.substr(10));
      s.host.ConsoleWrite("\r\n");
      return true;
    }
  }
  if (f.name.translate_mode && !line.empty() && line[0] == '.') {
    char cut[kLineCapacity];
    CopyText(line.substr(0, line.find(';')), cut, sizeof(cut));
    const std::string_view directive(cut, NormaliseBlanks(cut));
    if (directive.starts_with(".COMPPROC ") || directive.starts_with(".DEFPROC ")) {
      const bool defined = directive[1] == 'D';
      const std::string_view name = directive.substr(defined ? 9 : 10);
      s.labels.DefineLabel(name, defined ? labels::kTypeProcDefined : labels::kTypeProcUsed,
                           labels::kNoOffset, s.packages.current());
      return true;
    }
  }
  if (f.name.translate_mode) {
    if (line.starts_with("USES")) return false;
    if (line.starts_with("{")) {
      char file[kFileNameCapacity];
      if (FileNameWithDefaultExtension(line.substr(1), ".IND", file, sizeof(file))) {
        output::OpenIndirect(s, file);
      } else {
        s.reporter.ReportMessage(diag::msg::kTooLongFilename);
      }
      return true;
    }
    if (line.starts_with("}")) {
      output::CloseIndirect(s);
      return true;
    }
  }
  s.writer.EndLine(line);
  return true;
}

void CutSemicolonComment(Session& s, const LineMarks& marks) {
  FileState& f = s.file;
  f.comment_text[0] = '\0';
  if (!marks.semicolon) return;
  const size_t length = marks.length;
  const size_t semicolon = FindOutsideQuotes({f.line_text, length}, ';');
  if (semicolon == std::string_view::npos) return;
  if (!s.settings.drop_comments) CopyText(f.line_text + semicolon, f.comment_text, kLineCapacity);
  f.line_text[semicolon] = '\0';
}

// mark: the text may hold one.
bool HasUsageMark(std::string_view text, bool mark) {
  if (!mark) return false;
  bool in_quotes = false;
  for (char c : text) {
    if (c == '\'') in_quotes = !in_quotes;
    if (!in_quotes && c == kUsageMark) return true;
  }
  return false;
}

void WriteUsageMarkLabel(Session& s) {
  const GeneratedName label(s.options.base_name, kUsageMarkSuffix, ++s.source.usage_mark_counter,
                            ":");
  s.writer.EndLine(label.text());
  s.source.usage_mark = true;
}

// Turns the procedures' emit flag on for a file and gives the including
// file its flag back at the end.
class EmitFlagScope {
 public:
  explicit EmitFlagScope(bool& flag) : flag_(flag), outer_(flag) { flag_ = true; }
  ~EmitFlagScope() { flag_ = outer_; }
  EmitFlagScope(const EmitFlagScope&) = delete;
  EmitFlagScope& operator=(const EmitFlagScope&) = delete;

 private:
  bool& flag_;
  bool outer_;
};

// Processes a nested file with (part of) the current file's state saved
// around it by a Saved made of saved_args.
template <typename Saved, typename... Args>
void ProcessNested(Session& s, std::string_view name, bool library, Args&&... saved_args) {
  const std::string copy(name);  // the name may lie in the state being saved
  const Saved saved(std::forward<Args>(saved_args)...);
  s.source.include_indent += 3;
  ProcessSourceFile(s, copy, library);
  s.source.include_indent -= 3;
}

// An ".OPEN" marker of the intermediate file: the nested file's lines follow
// up to its ".CLOSE". The marker itself is no source line.
void OpenMarker(Session& s, std::string_view line) {
  FileState& f = s.file;
  --f.name.line_number;
  --s.source.input_line_count;
  ProcessNested<SavedBlock<FileNamePart>>(s, line.substr(8), line[6] == '1', s.vstack, f.name,
                                          kFileNamePartBlockSize);
}

// A source line that did not take exactly one line of its file (a joined
// line takes more, the rest of a cut line none) is preceded in the
// intermediate file by the number its file had reached before it, so that
// pass 2 numbers it and the lines after it as pass 1 did.
constexpr std::string_view kLineMarker = ".LINE ";

void WriteLineMarker(Session& s, uint32_t line_number) {
  s.writer.WriteRawLine(std::string(kLineMarker) + std::to_string(line_number));
}

bool LineMarker(Session& s, std::string_view line) {
  if (!line.starts_with(kLineMarker)) return false;
  uint32_t number = 0;
  const std::string_view digits = line.substr(kLineMarker.size());
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  s.file.name.line_number = number;
  --s.source.input_line_count;
  return true;
}

bool IsOpenMarker(std::string_view line) {
  return line.size() >= 8 && line.starts_with(".OPEN ") && line[6] >= '0' && line[6] <= '9' &&
         line[7] == ' ';
}

enum class LineResult { kNext, kEndOfStretch };

// What the stages of a line learn about it on the way.
struct LineWork {
  LineMarks marks;
  size_t length = 0;
  // The line is still as NormaliseBlanks left it.
  bool normalised = true;
  std::string_view upper;
};

// A stage either passes the line on or finishes with it.
enum class StageResult { kGoOn, kNext, kEndOfStretch };

using LineStage = StageResult (*)(Session&, LineWork&);

// The source echo and the intermediate file: pass 1 copies every line into
// it; pass 2 reads its markers.
StageResult IntermediateFile(Session& s, LineWork&) {
  char* line = s.file.line_text;
  if (line[0] != '\0' && s.settings.source_echo) {
    s.writer.WriteText(";$ ");
    s.writer.EndLine(line);
  }
  if (s.source.pass_number != 2) {
    // Source lines that look like markers (or like the escape) are escaped,
    // so that pass 2 reads every line back as it was.
    const std::string_view text = line;
    if (text.starts_with(kIntermediateEscape) || text.starts_with(".OPEN ") ||
        text.starts_with(".CLOSE") || text.starts_with(kLineMarker)) {
      char escaped[kLineCapacity + 1];
      escaped[0] = kIntermediateEscape;
      CopyText(text, escaped + 1, kLineCapacity);
      s.writer.WriteRawLine(escaped);
    } else {
      s.writer.WriteRawLine(text);
    }
  } else if (s.source.reading_intermediate) {
    if (line[0] == kIntermediateEscape) {
      KeepTail(line, 1);
    } else if (IsOpenMarker(line)) {
      OpenMarker(s, line);
      return StageResult::kNext;
    } else if (std::string_view(line).starts_with(".CLOSE")) {
      return StageResult::kEndOfStretch;
    } else if (LineMarker(s, line)) {
      return StageResult::kNext;
    }
  }
  return StageResult::kGoOn;
}

// The indentation, package-file lines and ".OUT", on the line as read.
StageResult LineAsRead(Session& s, LineWork&) {
  char* line = s.file.line_text;
  s.source.usage_mark = false;
  if (control::SkipModeActive(s)) return StageResult::kGoOn;
  if (s.settings.pretty_indent) {
    int blanks = 0;
    while (line[blanks] == ' ') ++blanks;
    s.writer.set_indent_width(2 * blanks);
  }
  if (s.file.name.package_file && PackageLine(s)) return StageResult::kNext;
  if (line[0] == '.' && std::string_view(line).starts_with(".OUT")) {
    s.reporter.ReportUserText(diag::SeverityOfFreeText(line + 4), line + 4);
    return StageResult::kNext;
  }
  return StageResult::kGoOn;
}

// The line tag, the comments and the blanks; an empty line ends here.
StageResult Comments(Session& s, LineWork& w) {
  // The usual next line only counts up the last digit of the tag.
  FileNamePart& n = s.file.name;
  const size_t last_digit = n.tag_number_pos + n.tag_digits - 1u;
  if (s.settings.line_tagging && n.tag_digits != 0 && n.line_number == n.tag_number + 1 &&
      n.line_tag[last_digit] != '9') {
    ++n.line_tag[last_digit];
    n.tag_number = n.line_number;
  } else {
    CompleteLineTag(s);
  }
  w.marks = ScanLine(s.file.line_text);
  CutSemicolonComment(s, w.marks);
  SplitBlockComments(s, w.marks.star);
  w.length = NormaliseBlanks(s.file.line_text);
  if (w.length > 0) return StageResult::kGoOn;
  EmptyLineRule(s, true);
  return StageResult::kNext;
}

// A branch decided at compile time is being skipped.
StageResult Skipping(Session& s, LineWork& w) {
  if (!control::SkipModeActive(s)) return StageResult::kGoOn;
  char* line = s.file.line_text;
  if (!control::SkipFilterLine(s, line)) return StageResult::kNext;
  w.marks = ScanLine(line);
  w.length = w.marks.length;
  w.normalised = false;
  return StageResult::kGoOn;
}

// The upper-case copy, read only by the directives and by the recording of
// a macro body; other lines leave it empty.
StageResult UpperCopy(Session& s, LineWork& w) {
  FileState& f = s.file;
  const std::string_view line(f.line_text, w.length);
  if (MayBeDirective(line) || s.source.macro_recording != MacroRecording::kOff) {
    UpperCopyKeepQuotes(line, f.upper_text);
    w.upper = {f.upper_text, w.length};
  } else {
    f.upper_text[0] = '\0';
    w.upper = {};
  }
  return StageResult::kGoOn;
}

StageResult CommentBlocks(Session& s, LineWork& w) {
  FileNamePart& n = s.file.name;
  const bool dot = !w.upper.empty() && w.upper[0] == '.';
  if (dot && w.upper.starts_with(".ENDCOMM")) {
    n.comment_block = false;
    return StageResult::kNext;
  }
  if (dot && w.upper.starts_with(".COMMENT")) n.comment_block = true;
  return n.comment_block ? StageResult::kNext : StageResult::kGoOn;
}

StageResult MacroBody(Session& s, LineWork& w) {
  if (s.source.macro_recording == MacroRecording::kOff) return StageResult::kGoOn;
  control::RecordMacroLine(s, {s.file.line_text, w.length}, w.upper);
  return StageResult::kNext;
}

// ".QDX" and ".ASM" switch between translation and pass-through.
StageResult ModeLines(Session& s, LineWork& w) {
  FileNamePart& n = s.file.name;
  const std::string_view upper = w.upper;
  if (!upper.empty() && upper[0] == '.') {
    if (upper == ".QDX" || upper == ".QDX ON") {
      n.translate_mode = true;
      return StageResult::kNext;
    }
    if (upper == ".QDX OFF" || upper == ".ASM") {
      n.translate_mode = false;
      return StageResult::kNext;
    }
  }
  if (n.translate_mode) return StageResult::kGoOn;
  PassThroughLine(s);
  return StageResult::kNext;
}

StageResult Processor(Session& s, LineWork& w) {
  return ProcessorDirective(s, {s.file.line_text, w.length}, w.upper) ? StageResult::kNext
                                                                      : StageResult::kGoOn;
}

StageResult UsageMark(Session& s, LineWork& w) {
  if (HasUsageMark({s.file.line_text, w.length}, w.marks.usage_mark)) WriteUsageMarkLabel(s);
  return StageResult::kGoOn;
}

StageResult DirectiveLine(Session& s, LineWork& w) {
  return Directives(s, {s.file.line_text, w.length}, w.upper) ? StageResult::kNext
                                                              : StageResult::kGoOn;
}

StageResult Statements(Session& s, LineWork& w) {
  BracesAndStatements(s, w.length, w.marks.brace, w.normalised);
  return StageResult::kNext;
}

// Runs the stages in order until one finishes with the line. The stages
// are template arguments so that each call is direct.
template <LineStage... kStages>
LineResult RunStages(Session& s) {
  LineWork work;
  StageResult result = StageResult::kGoOn;
  static_cast<void>(((result = kStages(s, work), result == StageResult::kGoOn) && ...));
  return result == StageResult::kEndOfStretch ? LineResult::kEndOfStretch : LineResult::kNext;
}

// The stages of a line, in order.
LineResult ProcessLine(Session& s) {
  return RunStages<IntermediateFile, LineAsRead, Comments, Skipping, UpperCopy, CommentBlocks,
                   MacroBody, ModeLines, Processor, UsageMark, DirectiveLine, Statements>(s);
}

}  // namespace

void BuildLineTag(Session& s) {
  FileNamePart& n = s.file.name;
  n.line_tag[0] = '\0';
  n.line_tag_length = 0;
  n.tag_number_pos = 0;
  n.tag_digits = 0;
  if (!s.settings.line_tagging) return;
  std::string_view name = n.file_name;
  if (s.source.pass_number == 2) name = LastComponent(name);
  char* p = n.line_tag;
  *p++ = ';';
  *p++ = '[';
  p += CopyText(name, p, kFileNameCapacity);
  *p++ = '#';
  *p = '\0';
  n.tag_number_pos = static_cast<uint16_t>(p - n.line_tag);
  n.line_tag_length = n.tag_number_pos;
}

void CompleteLineTag(Session& s) {
  FileNamePart& n = s.file.name;
  if (!s.settings.line_tagging || n.tag_number_pos == 0) return;
  char* p = n.line_tag + n.tag_number_pos;
  // Lines mostly follow each other: the number in the tag counts up in place
  // unless a carry would make it longer.
  if (n.tag_digits != 0 && n.line_number == n.tag_number + 1) {
    char* digit = p + n.tag_digits - 1;
    while (digit >= p && *digit == '9') *digit-- = '0';
    if (digit >= p) {
      ++*digit;
      n.tag_number = n.line_number;
      return;
    }
  }
  char digits[12];
  const std::string_view number = FormatDecimal(n.line_number, digits);
  std::memcpy(p, number.data(), number.size());
  p[number.size()] = ']';
  p[number.size() + 1] = '\0';
  n.tag_digits = static_cast<uint8_t>(number.size());
  n.tag_number = n.line_number;
  n.line_tag_length = static_cast<uint16_t>(n.tag_number_pos + number.size() + 1);
}

FileHandle OpenInSearchPath(Session& s, std::string& name) {
  FileHandle handle = name.size() < kFileNameCapacity ? s.host.OpenRead(name) : kNoFile;
  for (size_t i = 0; handle == kNoFile && i < s.source.lib_dir_list.size(); ++i) {
    const std::string candidate = s.source.lib_dir_list[i] + name;
    if (candidate.size() >= kFileNameCapacity) continue;
    handle = s.host.OpenRead(candidate);
    if (handle != kNoFile) name = candidate;
  }
  return handle;
}

bool SourceCanBeOpened(Session& s, std::string_view requested) {
  std::string name(requested);
  const FileHandle handle = OpenInSearchPath(s, name);
  if (handle == kNoFile) {
    s.reporter.ReportMessage(diag::msg::kCannotOpenSource, name);
    return false;
  }
  s.host.Close(handle);
  return true;
}

bool ProcessSourceFile(Session& s, std::string_view requested, bool library) {
  FileState& f = s.file;
  f.name.line_number = 0;
  f.name.translate_mode = true;
  f.name.library_mode = library;
  const EmitFlagScope emit(s.procedures.emit_enabled);
  f.name.package_file = false;
  f.name.comment_block = false;

  std::string name(requested);
  if (!TwoPassSecond(s) && IsRelative(name)) {
    name.insert(0, DirectoryPart(f.name.file_name));
  }
  // The intermediate file of a two-pass run is no source of the package.
  if (s.options.package_compile && !SameFileName(name, s.intermediate_path)) {
    WriteFileInfo(s, name);
  }
  f.name.package_file = EndsWithNoCase(name, ".QXO");

  if (!s.source.reading_intermediate) {
    if (IsOutputFile(s, name)) {
      s.reporter.ReportMessage(diag::msg::kSourceIsOutput, name);
      return false;
    }
    const FileHandle handle = OpenInSearchPath(s, name);
    if (handle == kNoFile) {
      s.reporter.ReportMessage(diag::msg::kCannotOpenSource, name);
      return false;
    }
    f.reader.handle = handle;
    f.reader.buffer = s.source.read_buffers.At(s.source.saved_file_states);
    ResetReader(f.reader);
    f.reader.join_lines = !TwoPassSecond(s);
    if (TwoPassSecond(s)) s.source.reading_intermediate = true;
  }

  CopyText(name, f.name.file_name, kFileNameCapacity);
  BuildLineTag(s);
  if (s.source.pass_number == 1) {
    std::string marker = ".OPEN ";
    marker += library ? '1' : '0';
    marker += ' ';
    marker += f.name.file_name;
    s.writer.WriteRawLine(marker);
  }
  std::string processing(s.source.include_indent, ' ');
  processing += "Processing \"";
  processing += f.name.file_name;
  processing += "\"\r\n";
  s.host.ConsoleWrite(processing);
  ++s.source.include_depth;

  const LineCounters counters{&f.name.line_number, &s.source.input_line_count};
  for (;;) {
    const uint32_t before = f.name.line_number;
    if (!ReadLine(s.host, s.reporter, f.reader, f.line_text, counters)) break;
    if (s.source.pass_number == 1 && f.name.line_number != before + 1) {
      WriteLineMarker(s, f.name.line_number - 1);
    }
    if (ProcessLine(s) == LineResult::kEndOfStretch) break;
  }

  if (s.source.pass_number == 1) {
    s.host.Close(f.reader.handle);
    f.reader.handle = kNoFile;
    s.writer.WriteRawLine(".CLOSE");
  } else if (!TwoPassSecond(s)) {
    s.host.Close(f.reader.handle);
    f.reader.handle = kNoFile;
  }
  --s.source.include_depth;
  return true;
}

void IncludeFile(Session& s, std::string_view name, bool library) {
  ProcessNested<SavedFileState>(s, name, library, s);
}

}  // namespace qndx::source
