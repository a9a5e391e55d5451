#include "translate/dispatcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "common/text.h"
#include "control/case_statement.h"
#include "control/external_calls.h"
#include "control/file_statements.h"
#include "control/fpu_constant.h"
#include "control/if_else.h"
#include "control/loops.h"
#include "control/macros.h"
#include "control/operand_evaluator.h"
#include "control/register_group.h"
#include "control/skip.h"
#include "diag/messages.h"
#include "expr/fpu_expression.h"
#include "session/session.h"
#include "session/virtual_stack.h"
#include "statement/statement_text.h"
#include "translate/builtins.h"
#include "translate/data_declarations.h"
#include "translate/equ_constant.h"
#include "translate/keyword_table.h"
#include "translate/labels_scopes.h"
#include "translate/operator_statements.h"
#include "translate/procedures.h"
#include "translate/push_lists.h"
#include "translate/raw_include.h"
#include "translate/register_statements.h"
#include "translate/rewrites.h"

namespace qndx::translate {

namespace {

using statement::StepResult;
using statement::Verdict;

using Recogniser = StepResult (*)(Session&);

// What a statement must hold, outside quotes, before a step can act on it;
// a cheap test on the statement's summary that spares the recogniser's call.
enum class Needs : uint8_t {
  kNothing,
  kColon,         // ":"
  kEquals,        // "="
  kProcWord,      // the letters of PROC
  kEndpWord,      // the letters of ENDP
  kNameMarks,     // what the name mark rewrites rewrite
  kOperandForms,  // what the operand form rewrites rewrite
  kOperator,      // "=", "<" or ">": every infix operator holds one
  kEquForm,       // "=" or the letters of EQU
  kLibraryDrops,  // not the statement: library mode drops the code
  kSplitMark,     // "/" or "-": the "//" or "->VAR " that splits a line
  kGroupMark,     // "#" and "(": a register group
  kCaseBranch,    // not the statement: a CASE awaits its branch
  kMacros,        // not the statement: macros are defined
  kCount,
};

struct Step {
  // Names the step for the jumps between steps and for tests.
  std::string_view name;
  // Tests the statement form on the twin and translates it; nullptr for the
  // pass-through that ends the list.
  Recogniser recogniser;
  // The statement starts (upper case, "|"-separated) the recogniser can act
  // on; empty: any statement. Their first characters screen the statements.
  std::string_view starts = {};
  Needs needs = Needs::kNothing;
};

// A recogniser that reports whether it claimed the statement: the verdict
// when it did.
template <auto kTranslate, Verdict kClaimed>
StepResult When(Session& s) {
  return kTranslate(s) ? kClaimed : Verdict::kNotClaimed;
}

StepResult RecordSlashes(Session& s) {
  statement::RecordSlashPosition(s.statement.block);
  return Verdict::kGoOn;
}

// Code that library mode drops goes straight to the splitting.
StepResult SkipInLibrary(Session& s) {
  return LibraryDropsCode(s) ? Verdict::kSkipToSplit : Verdict::kNotClaimed;
}

StepResult SplitOff(Session& s) {
  switch (statement::SplitStatement(s.statement.block, s.reporter)) {
    case statement::SplitResult::kRestart:
      return Verdict::kRestart;
    case statement::SplitResult::kSlashMismatch:
      return Verdict::kDone;
    case statement::SplitResult::kLastStatement:
    case statement::SplitResult::kSplitOff:
      break;
  }
  return Verdict::kGoOn;
}

// A statement that a rewrite finished or dropped (too long, reported)
// writes nothing.
StepResult FromRewrite(RewriteResult result) {
  return result == RewriteResult::kContinue ? Verdict::kGoOn : Verdict::kDone;
}

StepResult NameMarks(Session& s) { return FromRewrite(RewriteNameMarks(s, s.statement.block)); }

StepResult OperandForms(Session& s) {
  statement::StatementBlock& b = s.statement.block;
  if (s.statement.screen_steps && !OperandFormsMayFind(b.Upper())) return Verdict::kGoOn;
  return FromRewrite(RewriteOperandForms(s, b));
}

// Library mode writes nothing for a dropped procedure; its ENDP still closes
// the procedure's scope.
StepResult DropInLibrary(Session& s) {
  if (!LibraryDropsCode(s)) return Verdict::kNotClaimed;
  EndProcedure(s);
  return Verdict::kDone;
}

// The single-keyword tests from here on use the measured first word.
StepResult Keywords(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  statement::MeasureFirstWord(s.statement.block);
  // A keyword is the whole statement.
  if (!b.first_word_alone || !MayBeKeyword(b.upper[0])) return Verdict::kNotClaimed;
  return TranslateKeyword(s);
}

// The first register group of the statement is loaded and removed; a group
// without its ")" stays.
StepResult RegisterGroup(Session& s) {
  const size_t at = FindPairOutsideQuotes(s.statement.block.Upper(), '#', '(');
  if (at != std::string_view::npos) control::LoadRegisterGroup(s, at + 2);
  return Verdict::kGoOn;
}

// ENDP is passed through; NASM has no procedure end, so under NASM syntax
// nothing is written.
StepResult Endp(Session& s) {
  if (!EndProcedure(s)) return Verdict::kNotClaimed;
  return s.options.nasm_syntax ? Verdict::kDone : Verdict::kPassThrough;
}

StepResult Bang(Session& s) {
  RewriteBangCall(s);
  return Verdict::kGoOn;
}

StepResult Call(Session& s) {
  MarkCalledProcedure(s);
  return Verdict::kGoOn;
}

StepResult File(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("FILE")) return Verdict::kNotClaimed;
  return control::FileStatement(s, b.Upper().substr(4), b.Statement().substr(4))
             ? Verdict::kDone
             : Verdict::kNotClaimed;
}

StepResult OneOperand(Session& s) {
  CompleteOneOperand(s);
  return Verdict::kGoOn;
}

// The constant belongs to the current package, and its name is written with
// the package's prefix as every other definition's.
StepResult EquConstant(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::optional<size_t> name_length =
      EnterEquConstant(s.labels, b.Statement(), b.Upper(), control::CurrentPackage(s));
  if (!name_length) return Verdict::kNotClaimed;
  const std::string_view name = b.Statement().substr(0, *name_length);
  const std::string qualified = QualifyDefinedName(s, name);
  if (qualified != name && !statement::RewriteStatement(s, 0, name.size(), qualified)) {
    return Verdict::kDone;  // too long: reported
  }
  return Verdict::kPassThrough;
}

bool IncludeData(Session& s) { return TranslateDataInclude(s, s.statement.block.Upper()); }

// The recogniser order, one row a recogniser. Forms are tested on the
// upper-case twin.
// clang-format off
constexpr Step kSteps[] = {
    {"end case", control::TranslateEndCase, "ENDCASE"},  // ends the line
    {"case branch", control::TranslateCaseBranch, {}, Needs::kCaseBranch},  // ends the line
    {"end branch", control::TranslateEndBranch, "END"},  // ends the line
    {"local label", DefineLocalLabel, "@"},  // "@:", "@" letter ":"; the rest continues
    {"segment prefix", WriteSegmentPrefix, kSegmentPrefixStarts, Needs::kColon},  // the rest continues
    {"redirection", When<TranslateRedirection, Verdict::kEndsLine>, "CONST:|TEXT:|VAR:", Needs::kColon},
    {"label", DefineStatementLabel, {}, Needs::kColon},  // name ":"; the rest continues
    {"slash position", RecordSlashes, "IF|WHILE"},  // read by IF THEN and WHILE DO alone
    {"library skip", SkipInLibrary, {}, Needs::kLibraryDrops},
    {"REP block", When<TranslateRep, Verdict::kEndsLine>, "REP("},
    {"WITH", OpenWith, "WITH "},  // ends the line or goes on
    {"PUSH block", When<TranslatePushBlock, Verdict::kEndsLine>, "PUSH("},
    {"macro definition", When<control::TranslateMacroDefinition, Verdict::kEndsLine>, "#"},
    {"IF THEN", control::TranslateIfThenStatement, "IF"},  // ends the line
    {"WHILE DO", control::TranslateWhileStatement, "WHILE"},  // ends the line
    {"REPEAT", control::TranslateRepeat, "REPEAT"},  // the rest continues
    {"ELSE", control::TranslateElse, "ELSE"},  // the rest continues
    {"LOOP", control::TranslateLoop, "LOOP"},  // ends the line
    {"FOR", control::TranslateFor, "FOR"},  // ends the line or goes on
    // Without a mark the statement is the line's last, as loading left it.
    {"split", SplitOff, {}, Needs::kSplitMark},
    {"name marks", NameMarks, {}, Needs::kNameMarks},
    {"split WITH", When<IsWithStatement, Verdict::kDone>, "WITH "},
    {"PROC", TranslateProc, {}, Needs::kProcWord},  // passed through
    {"library drop", DropInLibrary, {}, Needs::kLibraryDrops},
    {"register group", RegisterGroup, {}, Needs::kGroupMark},  // "#(": goes on
    {"block IF", control::TranslateIf, "IF"},
    {"block WHILE", control::TranslateWhile, "WHILE"},
    {"USES", When<TranslateUses, Verdict::kDone>, "USES "},
    {"ENDP", Endp, {}, Needs::kEndpWord},  // passed through
    {"return label", When<WriteReturnLabel, Verdict::kPassThrough>, "RET"},
    {"operand forms", OperandForms, {}, Needs::kOperandForms},
    {"CASE", control::TranslateCase, "CASE "},
    {"segment assignment", When<TranslateSegmentAssignment, Verdict::kDone>, "CS|DS|ES|FS|GS|SS", Needs::kEquals},
    {"SETOUT", When<TranslateSetout, Verdict::kDone>, "SETOUT "},
    {"bang call", Bang, "!"},  // becomes "Call "; goes on
    {"CALL", Call, "CALL "},  // the procedure is used; goes on
    {"dot statement", When<TranslateDotStatement, Verdict::kDone>, "."},
    {"FILE", File, "FILE"},
    {"WRITE text", When<TranslateWriteText, Verdict::kDone>, "WRITE"},
    {"UNTIL", control::TranslateUntil, "UNTIL"},
    {"PUSH POP", When<TranslatePushPop, Verdict::kDone>, "PUSH|POP"},
    {"macro call", When<control::TranslateMacroCall, Verdict::kDone>, {}, Needs::kMacros},
    {"double move", When<TranslateDoubleMove, Verdict::kDone>, kDoubleMoveStarts},
    {"keyword", Keywords},  // measures the first word
    {"counted REP", TranslateCountedRep, "REP"},  // rewritten: back to the name marks
    {"string list", TranslateStringList, kStringListStarts},
    {"ENDIF", control::TranslateEndIf, "ENDIF"},
    {"NEXT", control::TranslateNext, "NEXT"},
    {"ENDWHILE", control::TranslateEndWhile, "ENDWHILE"},
    {"ENDWITH", When<CloseWith, Verdict::kDone>, "ENDWITH"},
    {"built-in", TranslateBuiltin, kBuiltinStarts},  // INT 3 goes on, INTCALL is an operand
    {"declaration", When<TranslateDeclaration, Verdict::kDone>, kDeclarationStarts},
    {"prefix operator", When<TranslatePrefixOperator, Verdict::kDone>, kPrefixOperatorStarts},
    {"operator", When<TranslateOperatorStatement, Verdict::kDone>, {}, Needs::kOperator},
    {"one operand", OneOperand, kOneOperandStarts},  // goes on
    {"FPU expression", When<expr::FpuExpressionStatement, Verdict::kDone>, "FPU="},
    {"FPU constant", When<control::FpuConstantOperand, Verdict::kPassThrough>, "F"},
    {"data include", When<IncludeData, Verdict::kDone>, "INCLUDED|CODEINCLUDED"},
    {"EQU", EquConstant, {}, Needs::kEquForm},
    {"pass through", nullptr},  // RunSteps passes through what no step claimed
};
// clang-format on

// The index of the named step; the size of kSteps when there is none.
constexpr size_t StepIndex(std::string_view name) {
  size_t i = 0;
  while (i < std::size(kSteps) && kSteps[i].name != name) ++i;
  return i;
}

constexpr bool NamesUnique() {
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    if (StepIndex(kSteps[i].name) != i) return false;
  }
  return true;
}
static_assert(NamesUnique(), "each step needs a name of its own");

// The steps that statements start at or jump to.
constexpr size_t kFirstStep = 0;
constexpr size_t kLabelStep = StepIndex("label");
constexpr size_t kSplitStep = StepIndex("split");
constexpr size_t kNameMarksStep = StepIndex("name marks");
constexpr size_t kPrefixOperatorsStep = StepIndex("prefix operator");
static_assert(std::max({kLabelStep, kSplitStep, kNameMarksStep, kPrefixOperatorsStep}) <
                  std::size(kSteps),
              "a step that statements start at or jump to is missing");

constexpr size_t CountRecognisers() {
  size_t n = 0;
  for (const Step& step : kSteps) n += step.recogniser != nullptr;
  return n;
}

// The leading characters of a statement that screen the steps by their
// starts.
constexpr size_t kScreenedChars = 3;

// kSteps without the pass-through, so that the statement loop visits only
// steps that can act, and for each statement only those whose leading
// characters and needs it meets.
struct ActiveSteps {
  std::array<Recogniser, CountRecognisers()> recognisers{};
  // For each step, the first active one at or after it.
  std::array<uint8_t, std::size(kSteps) + 1> first_from{};
  // The active steps (as bits) that a character allows at each of the
  // leading positions: a start that character there, or a start shorter than
  // that. Past a statement's end the position reads as NUL, which allows
  // every step but at the first position.
  std::array<std::array<uint64_t, 256>, kScreenedChars> by_char{};
  // The active steps (as bits) with each kind of needs.
  std::array<uint64_t, static_cast<size_t>(Needs::kCount)> by_needs{};
};
static_assert(CountRecognisers() <= 64, "the active steps must fit in a 64-bit set");

constexpr ActiveSteps MakeActiveSteps() {
  ActiveSteps active;
  size_t n = CountRecognisers();
  active.first_from[std::size(kSteps)] = static_cast<uint8_t>(n);
  for (size_t i = std::size(kSteps); i-- > 0;) {
    const Step& step = kSteps[i];
    if (step.recogniser != nullptr) {
      active.recognisers[--n] = step.recogniser;
      const uint64_t bit = uint64_t{1} << n;
      for (size_t pos = 1; pos < kScreenedChars; ++pos) active.by_char[pos][0] |= bit;
      if (step.starts.empty()) {
        for (auto& position : active.by_char) {
          for (uint64_t& steps : position) steps |= bit;
        }
      }
      // The leading characters of each start.
      for (size_t begin = 0; begin < step.starts.size();) {
        size_t end = begin;
        while (end < step.starts.size() && step.starts[end] != '|') ++end;
        for (size_t pos = 0; pos < kScreenedChars; ++pos) {
          if (begin + pos < end) {
            active.by_char[pos][static_cast<unsigned char>(step.starts[begin + pos])] |= bit;
          } else {
            for (uint64_t& steps : active.by_char[pos]) steps |= bit;
          }
        }
        begin = end + 1;
      }
      active.by_needs[static_cast<size_t>(step.needs)] |= bit;
    }
    active.first_from[i] = static_cast<uint8_t>(n);
  }
  return active;
}

constexpr ActiveSteps kActive = MakeActiveSteps();

constexpr uint64_t kProcLetters = TextSummary::MaskOf("PROC");
constexpr uint64_t kEndpLetters = TextSummary::MaskOf("ENDP");
constexpr uint64_t kEquLetters = TextSummary::MaskOf("EQU");

// The active steps whose needs a statement with this summary meets; long:
// it reaches the checkpoint length; drops: library mode drops the code;
// package: a package is current, whose names the name mark rewrites qualify;
// branch: a CASE awaits its branch; macros: macros are defined.
uint64_t StepsWithNeedsMet(const TextSummary& summary, bool long_statement, bool drops,
                           bool package, bool branch, bool macros) {
  const auto with = [&](Needs needs, bool met) {
    return met ? kActive.by_needs[static_cast<size_t>(needs)] : 0;
  };
  return kActive.by_needs[static_cast<size_t>(Needs::kNothing)] |
         with(Needs::kColon, summary.Has(':')) | with(Needs::kEquals, summary.Has('=')) |
         with(Needs::kProcWord, summary.HasAllOf(kProcLetters)) |
         with(Needs::kEndpWord, summary.HasAllOf(kEndpLetters)) |
         with(Needs::kNameMarks,
              package ||
                  NameMarksMayChange(summary, long_statement ? statement::kCheckpointLength : 0)) |
         with(Needs::kOperandForms, OperandFormsMayChange(summary)) |
         with(Needs::kOperator, summary.Has('=') || summary.Has('<') || summary.Has('>')) |
         with(Needs::kEquForm, summary.Has('=') || summary.HasAllOf(kEquLetters)) |
         // Library mode changes only in steps that end the statement.
         with(Needs::kLibraryDrops, drops) |
         with(Needs::kSplitMark, summary.Has('/') || summary.Has('-')) |
         with(Needs::kGroupMark, summary.Has('#') && summary.Has('(')) |
         // Only the end of a CASE runs before the branch step, and it ends
         // the statement when it changes what the CASE awaits.
         with(Needs::kCaseBranch, branch) |
         // Only a macro definition defines one, and it ends its statement;
         // a statement that goes on after nested ones is screened anew.
         with(Needs::kMacros, macros);
}

// The active steps that the screens leave for a statement of the given
// upper-case twin (NUL-terminated) and summary; drops: library mode drops
// the code.
uint64_t ScreenedSteps(Session& s, const char* upper, size_t length, const TextSummary& summary,
                       bool drops) {
  const bool long_statement = length >= statement::kCheckpointLength;
  const uint64_t key = summary.bits();
  const bool package = s.packages.current() != 0;
  const bool branch = control::CaseBranchAwaited(s);
  const bool macros = s.macros.definitions != 0;
  const auto facts = static_cast<uint8_t>(long_statement | (drops << 1) | (package << 2) |
                                          (branch << 3) | (macros << 4));
  // Two places for each key: a new key takes the first, moving what was
  // there to the second, so that two keys that meet there both stay.
  auto& memo = s.statement.needs_memo;
  static_assert(std::tuple_size_v<std::remove_reference_t<decltype(memo)>> == 256,
                "the hash below picks one of 128 pairs");
  const size_t at = (((key ^ facts) * 0x9E3779B97F4A7C15u) >> 57) * 2;
  const auto holds = [&](size_t i) { return memo[i].summary == key && memo[i].facts == facts; };
  uint64_t steps;
  if (holds(at)) {
    steps = memo[at].steps;
  } else if (holds(at + 1)) {
    steps = memo[at + 1].steps;
  } else {
    steps = StepsWithNeedsMet(summary, long_statement, drops, package, branch, macros);
    memo[at + 1] = memo[at];
    memo[at] = {key, facts, steps};
  }
  for (size_t pos = 0; pos < kScreenedChars; ++pos) {
    const char c = pos < length || pos == 0 ? upper[pos] : '\0';
    steps &= kActive.by_char[pos][static_cast<unsigned char>(c)];
  }
  return steps;
}

// The active steps that may act on the statement as it stands.
uint64_t CandidateSteps(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!s.statement.screen_steps) return ~uint64_t{0};
  return ScreenedSteps(s, b.upper, b.statement_length, b.summary, LibraryDropsCode(s));
}

// Tries the recognisers until one finishes the statement. While library
// mode drops code, the structure, label and redirection steps before the
// label definitions are skipped.
StepResult RunSteps(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  uint32_t revision = b.revision;
  uint32_t nested = s.statement.nested_translations;
  const bool drops = LibraryDropsCode(s);
  uint64_t candidates = s.statement.screen_steps
                            ? ScreenedSteps(s, b.upper, b.statement_length, b.summary, drops)
                            : ~uint64_t{0};
  size_t index = kActive.first_from[drops ? kLabelStep : kFirstStep];
  while (index < kActive.recognisers.size()) {
    const uint64_t pending = candidates & (~uint64_t{0} << index);
    if (pending == 0) break;
    index = static_cast<size_t>(std::countr_zero(pending));
    const StepResult result = kActive.recognisers[index++](s);
    // Most steps pass the statement on as it is.
    if (result.verdict != Verdict::kNotClaimed && result.verdict != Verdict::kGoOn) {
      switch (result.verdict) {
        case Verdict::kNotClaimed:
        case Verdict::kGoOn:
          break;
        case Verdict::kRewritten:
          index = kActive.first_from[kNameMarksStep];
          break;
        case Verdict::kOperand:
          index = kActive.first_from[kPrefixOperatorsStep];
          break;
        case Verdict::kSkipToSplit:
          index = kActive.first_from[kSplitStep];
          break;
        case Verdict::kEndsLine:
        case Verdict::kDone:
        case Verdict::kPassThrough:
        case Verdict::kRestContinues:
        case Verdict::kRestart:
          return result;
      }
    }
    // A step that changed the statement, or translated statements of its
    // own (which may define a macro), changes what may act on it.
    if (b.revision != revision || s.statement.nested_translations != nested) {
      revision = b.revision;
      nested = s.statement.nested_translations;
      candidates = CandidateSteps(s);
    }
  }
  return Verdict::kPassThrough;
}

// Translates the statement at the statement start.
// rest_length: the rest of the line's length when it is known (a line from
// the file processor holds no NUL), else npos.
StepResult TranslateStatement(Session& s, size_t rest_length) {
  statement::StatementBlock& b = s.statement.block;
  // The checkpoint on the rest of the line: a view of 512 bytes or more
  // without a NUL in its first 512.
  const std::string_view rest = rest_length == std::string_view::npos
                                    ? statement::RestOfLine(b)
                                    : std::string_view(b.line + b.statement_start, rest_length);
  if (kLineCapacity - b.statement_start >= statement::kCheckpointLength &&
      rest.size() >= statement::kCheckpointLength) {
    s.reporter.ReportCheckpoint(2);
  }
  statement::LoadStatement(b, rest);
  b.next_statement = statement::kNoNextStatement;
  // A branch decided at compile time is being skipped. A text that follows
  // the ELSE or ENDIF ending it is translated as the line.
  if (control::SkipModeActive(s)) {
    const std::optional<std::string_view> kept = control::SkipFilter(s, b.Statement());
    if (!kept) return Verdict::kEndsLine;
    statement::LoadLine(b, *kept);
    return Verdict::kRestart;
  }
  // Option /MASM: segment overrides move in front of the brackets.
  if (s.options.masm_mode && RewriteSegmentOverrides(s, b) == RewriteResult::kDropped) {
    return Verdict::kDone;
  }
  statement::RefreshUpper(b);
  return RunSteps(s);
}

// Writes the statement with the pending comment and the line tag.
void PassThrough(Session& s, std::string_view statement) {
  statement::SourceLine& line = s.statement.source;
  if (!line.has_comment()) {
    if (!statement.empty()) s.writer.WriteLine(statement, line.tag());
    return;
  }
  s.writer.WriteText(statement);
  s.writer.WriteText(line.comment());
  line.DropComment();
  s.writer.EndLine(line.tag());
}

// ---------------------------------------------------------------------------
// Plain lines: statements that pass through as they stand or apply a prefix
// operator to an operand that stands for itself, translated without the
// statement block.

enum class PlainForm : uint8_t { kOther, kAsItStands, kPrefixOperator };

constexpr size_t ActiveIndex(std::string_view name) { return kActive.first_from[StepIndex(name)]; }

constexpr size_t kCaseBranchStep = ActiveIndex("case branch");
constexpr size_t kSlashPositionStep = ActiveIndex("slash position");
constexpr size_t kActiveSplitStep = ActiveIndex("split");
constexpr size_t kMacroCallStep = ActiveIndex("macro call");
constexpr size_t kKeywordStep = ActiveIndex("keyword");
constexpr size_t kPrefixOperatorStep = ActiveIndex("prefix operator");

// What the steps make of a statement of a plain line (normalised, without
// "/", its twin NUL-terminated). rest: the summary of the line from the
// statement on, which is what the steps in front of the split see.
PlainForm PlainFormOf(Session& s, std::string_view statement, std::string_view upper,
                      const TextSummary& summary, const TextSummary& rest) {
  const uint64_t before_split = ~(~uint64_t{0} << kActiveSplitStep);
  const uint64_t own = ScreenedSteps(s, upper.data(), upper.size(), summary, false);
  const uint64_t whole = rest.bits() == summary.bits()
                             ? own
                             : ScreenedSteps(s, upper.data(), upper.size(), rest, false);
  uint64_t steps = (whole & before_split) | (own & ~before_split);
  for (; steps != 0; steps &= steps - 1) {
    switch (static_cast<size_t>(std::countr_zero(steps))) {
      case kCaseBranchStep:
        if (control::CaseBranchAwaited(s)) return PlainForm::kOther;
        break;
      case kSlashPositionStep:
      case kActiveSplitStep:  // nothing to split at: no "//", no "->"
        break;
      case kMacroCallStep:
        if (control::FindMacroCall(s, statement, upper)) return PlainForm::kOther;
        break;
      case kKeywordStep:
        if (MayBeKeyword(upper[0]) && KeywordStatementText(s, upper)) return PlainForm::kOther;
        break;
      case kPrefixOperatorStep:
        if (const std::optional<std::string_view> operand = PrefixOperatorOperand(statement)) {
          return control::StandsForItself(s, *operand, TextSummary(*operand))
                     ? PlainForm::kPrefixOperator
                     : PlainForm::kOther;
        }
        break;
      default:
        return PlainForm::kOther;
    }
  }
  return PlainForm::kAsItStands;
}

constexpr size_t kMaxPlainStatements = 8;

}  // namespace

void TranslateLine(Session& s, std::string_view line, bool normalised) {
  s.statement.translate_nested = &TranslateNested;
  s.statement.translate_plain = &TranslatePlainLine;
  statement::StatementBlock& b = s.statement.block;
  statement::CheckTerminated(s, line, 1);
  const size_t copied = statement::LoadLine(b, line, normalised);
  size_t rest_length = normalised ? copied : std::string_view::npos;
  if (s.options.trace_lines) {
    s.reporter.ReportMessage(diag::msg::kTraceMark);
    s.host.ConsoleWrite(statement::RestOfLine(b));
  }
  for (;;) {
    const StepResult result = TranslateStatement(s, rest_length);
    rest_length = std::string_view::npos;
    switch (result.verdict) {
      case Verdict::kEndsLine:
        return;
      case Verdict::kRestContinues:
        // A claim that consumed nothing would come back here for ever.
        if (result.rest == 0 || result.rest > b.statement_length) break;
        statement::ContinueWithRest(b, result.rest);
        continue;
      case Verdict::kRestart:
        continue;
      case Verdict::kPassThrough:
        PassThrough(s, b.Statement());
        break;
      case Verdict::kNotClaimed:
      case Verdict::kGoOn:
      case Verdict::kDone:
      case Verdict::kRewritten:
      case Verdict::kOperand:
      case Verdict::kSkipToSplit:
        break;
    }
    // The lines that follow the statement (post-increments).
    std::string& post = s.statement.post_statement;
    if (!post.empty()) {
      s.writer.WriteText(post);
      post.clear();
    }
    if (b.next_statement == statement::kNoNextStatement) return;
    b.statement_start = b.next_statement;
  }
}

std::vector<RecogniserRow> RecogniserRows() {
  std::vector<RecogniserRow> rows;
  for (const Step& step : kSteps) rows.push_back({step.name, step.starts});
  return rows;
}

void TranslateNested(Session& s, std::string_view text) {
  ++s.statement.nested_translations;
  const SavedBlock<statement::StatementBlock> saved(s.vstack, s.statement.block,
                                                    statement::kStatementStateBlockSize);
  TranslateLine(s, text);
}

bool TranslatePlainLine(Session& s, std::string_view text) {
  // What TranslateLine and TranslateStatement do around the steps must come
  // to nothing, and the saved block must fit.
  if (!s.statement.screen_steps || s.options.trace_lines || s.options.masm_mode || text.empty() ||
      text.size() >= statement::kCheckpointLength || !s.statement.post_statement.empty() ||
      control::SkipModeActive(s) || LibraryDropsCode(s) ||
      s.vstack.used() + VirtualStack::Rounded(statement::kStatementStateBlockSize) >
          kVirtualStackSize) {
    return false;
  }
  struct Plain {
    std::string_view statement;
    std::string_view upper;
    TextSummary summary;
    PlainForm form;
  };
  std::array<Plain, kMaxPlainStatements> plain;
  // The statements, normalised, one after another, and their twins at the
  // same offsets, each NUL-terminated: no longer than the text with a NUL
  // for each "//".
  std::array<char, kLineCapacity> statements;
  std::array<char, kLineCapacity> uppers;
  size_t count = 0;
  size_t at = 0;
  const auto add = [&](std::string_view piece) {
    if (count == plain.size()) return false;
    const NormalisedTwin twin = NormaliseUnquoted(piece, &statements[at], &uppers[at]);
    if (twin.length == 0) return false;
    plain[count++] = {{&statements[at], twin.length}, {&uppers[at], twin.length}, twin.summary, {}};
    at += twin.length + 1;
    return true;
  };
  // Without quotes, tabs, NULs, "->" and "/" but in "//", the line splits at
  // each "//", and each statement normalises on its own as it does in the
  // line.
  static constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : {'\'', '\t', '\0', '/', '-'}) stops[c] = true;
    return stops;
  }();
  const size_t n = text.size();
  size_t begin = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (!kStops[static_cast<unsigned char>(c)]) continue;
    const char next = i + 1 < n ? text[i + 1] : '\0';
    if (c == '/') {
      if (next != '/' || !add(text.substr(begin, i - begin))) return false;
      begin = ++i + 1;
    } else if (c != '-' || next == '>') {
      return false;
    }
  }
  if (!add(text.substr(begin))) return false;
  static const TextSummary kSlashes("//");
  TextSummary rest;
  for (size_t i = count; i-- > 0;) {
    rest = i + 1 < count ? plain[i].summary | kSlashes | rest : plain[i].summary;
    plain[i].form = PlainFormOf(s, plain[i].statement, plain[i].upper, plain[i].summary, rest);
    if (plain[i].form == PlainForm::kOther) return false;
  }
  for (size_t i = 0; i < count; ++i) {
    if (plain[i].form == PlainForm::kPrefixOperator) {
      TranslatePrefixStatement(s, plain[i].statement);
    } else {
      PassThrough(s, plain[i].statement);
    }
  }
  return true;
}

}  // namespace qndx::translate
