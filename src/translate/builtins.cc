#include "translate/builtins.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "control/generated_names.h"
#include "control/moves.h"
#include "diag/messages.h"
#include "session/session.h"
#include "statement/statement_starts.h"
#include "statement/statement_text.h"
#include "translate/dispatcher.h"
#include "translate/keyword_table.h"

namespace qndx::translate {

namespace {

// The texts of the statements. A pair holds the real-mode and PMODE/W form
// first and the PMODE form second.
struct TargetText {
  std::string_view direct;
  std::string_view pmode;
};

constexpr TargetText kGetKey{"Mov AH,0%1//Int 16h", "Mov ~AH,%1//Mov AL,16h//Int 33h"};
constexpr std::string_view kWritelnFast = "Mov ~AL,13//%1%.Mov ~AL,10//%1";
constexpr std::string_view kWritelnDos = "Mov ~AH,2//Mov ~DL,13//%D//Mov ~DL,10//%D";
constexpr std::string_view kDosCharOutput = "Mov ~AH,2";
constexpr TargetText kMouse{"Int 33h", "Mov AL,33h//Int 33h"};
constexpr std::string_view kDirectoryCall = "Mov ~AH,%1//%D";
constexpr TargetText kGotoXy{"Xor BH,BH//Mov AH,2//Int 10h",
                             "Mov ~BH,0//Mov ~AH,2//Mov AL,10h//Int 33h"};
constexpr std::string_view kDecodeAdd = "Sub %1,%2";
constexpr std::string_view kDecodeXor = "Xor %1,%2";
constexpr std::string_view kUpcase =
    "Cmp %1,'a'//JB Short %2//Cmp %1,'z'//JA Short %2//Sub %1,32//%2:";
constexpr std::string_view kIntCall = "PushF\r\nCall Dword Ptr ";
// NASM takes "Dword" for a near call with a 32-bit operand.
constexpr std::string_view kIntCallNasm = "PushF\r\nCall Far ";
constexpr TargetText kExitWithCode{"Mov AX,4C00h+%1//%D", "Mov _exitcode,%1//Jmp _exit"};
constexpr TargetText kExit{"Mov AX,4C00h//%D", "Jmp _exit"};
constexpr TargetText kBiosWithValue{"Mov AX,%1//Int 10h", "Mov ~AX,%1//Mov AL,10h//Int 33h"};
constexpr TargetText kBios{"Int 10h", "Mov AL,10h//Int 33h"};
constexpr std::string_view kAlDiv = "DB 0D4h,%1";
// PMODE/W takes the 32-bit offset in EDX.
constexpr std::string_view kWriteStrText = "Mov ~%EDX,%SOFFSET %1//Mov ~AH,9//%D";
constexpr std::string_view kWriteStr = "Mov ~AH,9//%D";

// The field of PMODE's real-mode register structure that stands for a register.
constexpr std::string_view kPmodeRegisterPrefix = "v86r_";

bool IsPmode(const Session& s) { return s.target.target_mode == output::TargetMode::kPmode; }

std::string_view Pick(const Session& s, const TargetText& text) {
  return IsPmode(s) ? text.pmode : text.direct;
}

// The register as the interrupt sees it: under PMODE the structure field.
std::string InterruptRegister(const Session& s, std::string_view name) {
  std::string reg(IsPmode(s) ? kPmodeRegisterPrefix : "");
  reg += name;
  return reg;
}

// The character at i, or NUL past the end.
char At(std::string_view text, size_t i) { return i < text.size() ? text[i] : '\0'; }

bool IsBlankOrQuote(char c) { return c == ' ' || c == '\''; }

// The register that a store size letter B, W or D selects.
std::optional<std::string_view> StoreRegister(char letter) {
  switch (letter) {
    case 'B':
      return "AL";
    case 'W':
      return "AX";
    case 'D':
      return "EAX";
    default:
      return std::nullopt;
  }
}

// The statement split at its first word.
struct Words {
  std::string_view first;  // upper case
  bool alone;
  std::string operand;  // behind the first word and its blank, user's case
};

Words SplitWords(const statement::StatementBlock& b) {
  const std::string_view upper = b.Upper();
  const size_t blank = upper.find(' ');
  if (blank == std::string_view::npos) return {upper, true, {}};
  return {upper.substr(0, blank), false, std::string(b.Statement().substr(blank + 1))};
}

// WRITECHR list: characters to DL (AL with fast character output), each
// written by DOS function 2 or by the fast character output statement.
void WriteChars(Session& s, std::string_view list) {
  const BuiltinSettings& settings = s.builtins.settings;
  const bool fast = settings.fast_console;
  if (!fast) s.emitter.ExpandTemplate(kDosCharOutput);
  const std::string reg = InterruptRegister(s, fast ? "AL" : "DL");
  const std::string copy(list);
  for (std::string_view item : SplitOutsideQuotes(copy, ',')) {
    if (!item.empty()) control::CompileMove(s, reg, item);
    if (fast) {
      TranslateNested(s, settings.char_out_text);
    } else {
      s.emitter.EmitLine(s.target.dos_call_text);
    }
  }
}

using Handler = statement::StepResult (*)(Session& s, const Words& words, std::string_view arg);

statement::StepResult GetKey(Session& s, const Words&, std::string_view digit) {
  s.emitter.ExpandTemplate(Pick(s, kGetKey), digit);
  return statement::Verdict::kDone;
}

statement::StepResult Writeln(Session& s, const Words&, std::string_view) {
  const BuiltinSettings& settings = s.builtins.settings;
  if (settings.fast_console) {
    s.emitter.ExpandTemplate(kWritelnFast, settings.char_out_text);
  } else {
    s.emitter.ExpandTemplate(kWritelnDos);
  }
  return statement::Verdict::kDone;
}

// DOS value: a number of 256 or more is a function in AX, anything else
// goes into AH.
statement::StepResult Dos(Session& s, const Words& words, std::string_view) {
  if (!words.alone) {
    const std::optional<int32_t> number = ReadNumber(words.operand);
    const bool wide = number.has_value() && static_cast<uint32_t>(*number) >= 256;
    control::CompileMove(s, InterruptRegister(s, wide ? "AX" : "AH"), words.operand);
  }
  s.emitter.EmitLine(s.target.dos_call_text);
  return statement::Verdict::kDone;
}

statement::StepResult Mouse(Session& s, const Words& words, std::string_view) {
  if (!words.alone) control::CompileMove(s, InterruptRegister(s, "AX"), words.operand);
  s.emitter.ExpandTemplate(Pick(s, kMouse));
  return statement::Verdict::kDone;
}

statement::StepResult DirectoryCall(Session& s, const Words&, std::string_view function) {
  s.emitter.ExpandTemplate(kDirectoryCall, function);
  return statement::Verdict::kDone;
}

// GOTOXY x,y loads y before x; a single operand is the whole DX.
statement::StepResult GotoXy(Session& s, const Words& words, std::string_view) {
  if (!words.alone) {
    const std::string_view operand = words.operand;
    const size_t comma = FindOutsideQuotes(operand, ',');
    if (comma == std::string_view::npos) {
      control::CompileMove(s, InterruptRegister(s, "DX"), operand);
    } else {
      control::CompileMove(s, InterruptRegister(s, "DH"), operand.substr(comma + 1));
      control::CompileMove(s, InterruptRegister(s, "DL"), operand.substr(0, comma));
    }
  }
  s.emitter.ExpandTemplate(Pick(s, kGotoXy));
  return statement::Verdict::kDone;
}

// Undoes the encoding of included data: the add value first, then the xor.
statement::StepResult Decode(Session& s, const Words& words, std::string_view) {
  const BuiltinSettings& settings = s.builtins.settings;
  char digits[12];
  if (settings.code_add != 0) {
    s.emitter.ExpandTemplate(kDecodeAdd, words.operand, FormatDecimal(settings.code_add, digits));
  }
  if (settings.code_xor != 0) {
    s.emitter.ExpandTemplate(kDecodeXor, words.operand, FormatDecimal(settings.code_xor, digits));
  }
  return statement::Verdict::kDone;
}

statement::StepResult Upcase(Session& s, const Words& words, std::string_view) {
  const GeneratedName label = control::MakeStructLabel(s, control::NextStructLabel(s));
  s.emitter.ExpandTemplate(kUpcase, words.operand, label.text());
  return statement::Verdict::kDone;
}

// INTCALL vector: a far call through the vector with the flags pushed; the
// vector completes the line as the statement that follows.
statement::StepResult IntCall(Session& s, const Words& words, std::string_view) {
  s.writer.WriteText(s.options.nasm_syntax ? kIntCallNasm : kIntCall);
  statement::RenormaliseStatement(s, words.operand);
  return statement::Verdict::kOperand;
}

statement::StepResult Exit(Session& s, const Words& words, std::string_view) {
  if (words.alone) {
    s.emitter.ExpandTemplate(Pick(s, kExit));
  } else {
    s.emitter.ExpandTemplate(Pick(s, kExitWithCode), words.operand);
  }
  return statement::Verdict::kDone;
}

statement::StepResult Bios(Session& s, const Words& words, std::string_view) {
  if (words.alone) {
    s.emitter.ExpandTemplate(Pick(s, kBios));
  } else {
    s.emitter.ExpandTemplate(Pick(s, kBiosWithValue), words.operand);
  }
  return statement::Verdict::kDone;
}

statement::StepResult AlDiv(Session& s, const Words& words, std::string_view) {
  s.emitter.ExpandTemplate(kAlDiv, words.operand);
  return statement::Verdict::kDone;
}

statement::StepResult WriteStr(Session& s, const Words& words, std::string_view) {
  if (words.alone) {
    s.emitter.ExpandTemplate(kWriteStr);
  } else {
    s.emitter.ExpandTemplate(kWriteStrText, words.operand);
  }
  return statement::Verdict::kDone;
}

enum class Operand : uint8_t { kNone, kRequired, kOptional };

struct Builtin {
  std::string_view keyword;
  Operand operand;
  Handler handler;
  std::string_view arg;
};

// The statements named by their first word, in the order they are tested.
constexpr Builtin kBuiltins[] = {
    {"GETKEY0", Operand::kNone, GetKey, "0"},
    {"GETKEY1", Operand::kNone, GetKey, "1"},
    {"GETKEY2", Operand::kNone, GetKey, "2"},
    {"WRITELN", Operand::kNone, Writeln, {}},
    {"DOS", Operand::kOptional, Dos, {}},
    {"MOUSE", Operand::kOptional, Mouse, {}},
    {"MKDIR", Operand::kNone, DirectoryCall, "39h"},
    {"RMDIR", Operand::kNone, DirectoryCall, "3Ah"},
    {"CHDIR", Operand::kNone, DirectoryCall, "3Bh"},
    {"GOTOXY", Operand::kOptional, GotoXy, {}},
    {"DECODE", Operand::kRequired, Decode, {}},
    {"UPCASE", Operand::kRequired, Upcase, {}},
    {"INTCALL", Operand::kRequired, IntCall, {}},
    {"DOSEXIT", Operand::kOptional, Exit, {}},
    {"EXIT", Operand::kOptional, Exit, {}},
    {"BIOS", Operand::kOptional, Bios, {}},
    {"ALDIV", Operand::kRequired, AlDiv, {}},
    {"WRITESTR", Operand::kOptional, WriteStr, {}},
};

// The entries by first letter, each letter's in table order.
struct BuiltinIndex {
  std::array<uint8_t, std::size(kBuiltins)> order{};
  std::array<uint8_t, 257> start{};  // letter c: order[start[c]] to order[start[c + 1]]
};

constexpr bool KeywordsHaveNoBlank() {
  for (const Builtin& builtin : kBuiltins) {
    if (builtin.keyword.empty() || builtin.keyword.find(' ') != std::string_view::npos)
      return false;
  }
  return true;
}
static_assert(KeywordsHaveNoBlank());
static_assert(statement::StartsCover(kBuiltinStarts, kBuiltins,
                                     [](const Builtin& b) { return b.keyword; }));

constexpr BuiltinIndex kBuiltinIndex = [] {
  BuiltinIndex index;
  for (const Builtin& builtin : kBuiltins) {
    ++index.start[static_cast<unsigned char>(builtin.keyword[0]) + 1];
  }
  for (size_t c = 1; c < index.start.size(); ++c) index.start[c] += index.start[c - 1];
  std::array<uint8_t, 256> next{};
  for (size_t c = 0; c < next.size(); ++c) next[c] = index.start[c];
  for (size_t i = 0; i < std::size(kBuiltins); ++i) {
    index.order[next[static_cast<unsigned char>(kBuiltins[i].keyword[0])]++] =
        static_cast<uint8_t>(i);
  }
  return index;
}();

// Whether the statement's form fits the built-in; alone: no operand follows.
bool Fits(const Builtin& builtin, bool alone) {
  switch (builtin.operand) {
    case Operand::kNone:
      return alone;
    case Operand::kRequired:
      return !alone;
    case Operand::kOptional:
      return true;
  }
  return false;
}

// The end of a REP count: the first blank outside quotes and parentheses.
size_t CountEnd(std::string_view text, size_t from) {
  bool quoted = false;
  int depth = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == ' ' && depth == 0) {
      return i;
    }
  }
  return text.size();
}

// Operands of the string, port and character lists: the statement in upper
// case, or under NASM syntax, where names keep their case, as written.
std::string_view ListOperands(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  return s.options.nasm_syntax ? b.Statement() : b.Upper();
}

// "REP STOS" x [y] value: the value into the register of the last letter,
// then the repeated store of size x.
bool RepStos(Session& s, std::string_view upper) {
  if (!upper.starts_with("REP STOS")) return false;
  const char x = At(upper, 8);
  std::optional<std::string_view> reg = StoreRegister(x);
  if (!reg) return false;
  size_t value_start = 9;
  if (!IsBlankOrQuote(At(upper, 9))) {
    reg = StoreRegister(At(upper, 9));
    if (!reg || !IsBlankOrQuote(At(upper, 10))) return false;
    value_start = 10;
  }
  const std::string value(SkipBlank(ListOperands(s).substr(value_start)));
  control::CompileMove(s, *reg, value);
  const char store[] = {'R', 'E', 'P', ' ', 'S', 'T', 'O', 'S', x};
  s.emitter.EmitLine({store, sizeof(store)});
  return true;
}

// "STOS" x [y] list: a store of size x per element, each non-empty element
// loaded into the register of the last letter first.
bool StosList(Session& s, std::string_view upper) {
  if (!upper.starts_with("STOS")) return false;
  const char x = At(upper, 4);
  std::optional<std::string_view> reg = StoreRegister(x);
  if (!reg) return false;
  size_t list_start = 5;
  if (!IsBlankOrQuote(At(upper, 5))) {
    reg = StoreRegister(At(upper, 5));
    if (!reg) return false;
    list_start = 6;
  }
  const std::string list(SkipBlank(ListOperands(s).substr(list_start)));
  const char store[] = {'S', 't', 'o', 'S', x};
  for (std::string_view item : SplitOutsideQuotes(list, ',')) {
    if (!item.empty()) control::CompileMove(s, *reg, item);
    s.emitter.EmitLine({store, sizeof(store)});
  }
  return true;
}

// "OUTB" list, "OUTW" list: an output per element; an empty last element
// (a comma at the end) writes nothing.
bool OutList(Session& s, std::string_view upper) {
  const std::string_view first = upper.substr(0, upper.find(' '));
  if (first.size() == upper.size()) return false;
  std::string_view reg;
  std::string_view out;
  if (first == "OUTB") {
    reg = "AL";
    out = "Out DX,AL";
  } else if (first == "OUTW") {
    reg = "AX";
    out = "Out DX,AX";
  } else {
    return false;
  }
  const std::string list(ListOperands(s).substr(5));
  const std::vector<std::string_view> items = SplitOutsideQuotes(list, ',');
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].empty()) {
      control::CompileMove(s, reg, items[i]);
    } else if (i + 1 == items.size()) {
      break;
    }
    s.emitter.EmitLine(out);
  }
  return true;
}

}  // namespace

std::optional<std::string_view> KeywordStatementText(const Session& s, std::string_view upper) {
  if (upper.empty() || upper.find(' ') != std::string_view::npos) return std::nullopt;
  return FindKeywordText(s.target.target_mode, upper);
}

statement::StepResult TranslateKeyword(Session& s) {
  const std::optional<std::string_view> text = KeywordStatementText(s, s.statement.block.Upper());
  if (!text) return statement::Verdict::kNotClaimed;
  s.emitter.EmitLine(*text);
  return statement::Verdict::kDone;
}

statement::StepResult TranslateCountedRep(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  size_t prefix = 0;
  std::string_view rep;
  std::string_view reg;
  if (upper.starts_with("REP32*")) {
    prefix = 6;
    rep = "REP32";
    reg = "ECX";
  } else if (upper.starts_with("REP*")) {
    prefix = 4;
    rep = "REP";
    reg = s.target.target_mode == output::TargetMode::kRealMode ? "CX" : "ECX";
  } else {
    return statement::Verdict::kNotClaimed;
  }
  const size_t end = CountEnd(b.Statement(), prefix);
  const bool nothing_follows = end == b.statement_length;
  const std::string count(b.Statement().substr(prefix, end - prefix));
  control::CompileMove(s, reg, count);
  // The statement only shrinks, so the rewrite always fits. "REP" alone is
  // an instruction of its own.
  statement::RewriteStatement(s, 0, end, rep);
  return nothing_follows && rep == "REP" ? statement::Verdict::kPassThrough
                                         : statement::Verdict::kRewritten;
}

statement::StepResult TranslateStringList(Session& s) {
  const std::string_view upper = s.statement.block.Upper();
  // "REP STOS", "STOS", "OUTB" and "OUTW".
  if (upper.empty() || (upper[0] != 'R' && upper[0] != 'S' && upper[0] != 'O')) {
    return statement::Verdict::kNotClaimed;
  }
  if (RepStos(s, upper) || StosList(s, upper) || OutList(s, upper))
    return statement::Verdict::kDone;
  return statement::Verdict::kNotClaimed;
}

statement::StepResult TranslateBuiltin(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (upper.starts_with("WRITECHR") && (upper.size() == 8 || IsBlankOrQuote(upper[8]))) {
    WriteChars(s, SkipBlank(ListOperands(s).substr(8)));
    return statement::Verdict::kDone;
  }
  if (upper == "INT 3") {
    s.reporter.ReportMessage(diag::msg::kInt3Found);
    return s.builtins.settings.drop_int3 ? statement::Verdict::kDone : statement::Verdict::kGoOn;
  }
  // Most statements name no built-in: the operand is copied only for one that
  // does. A keyword (no blank in it) is the first word when the statement
  // ends or has a blank behind it.
  if (upper.empty()) return statement::Verdict::kNotClaimed;
  const auto letter = static_cast<unsigned char>(upper[0]);
  for (size_t k = kBuiltinIndex.start[letter]; k < kBuiltinIndex.start[letter + 1]; ++k) {
    const Builtin& builtin = kBuiltins[kBuiltinIndex.order[k]];
    const size_t n = builtin.keyword.size();
    const bool alone = upper.size() == n;
    if ((alone || (upper.size() > n && upper[n] == ' ')) && upper.starts_with(builtin.keyword) &&
        Fits(builtin, alone)) {
      return builtin.handler(s, SplitWords(b), builtin.arg);
    }
  }
  return statement::Verdict::kNotClaimed;
}

}  // namespace qndx::translate
