#include "translate/dispatcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

#include "common/text.h"
#include "control/case_statement.h"
#include "control/file_statements.h"
#include "control/fpu_constant.h"
#include "control/if_else.h"
#include "control/loops.h"
#include "control/macros.h"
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

// Package selection does not exist yet, so no package is ever current.
constexpr uint16_t kCurrentPackage = 0;

// What a recogniser step decides about the statement.
enum class Outcome : uint8_t {
  kGoOn,           // not claimed: the next step follows
  kEndsLine,       // TranslateLine returns at once
  kDone,           // the statement is finished (step 61)
  kPassThrough,    // the statement is written as it stands, then step 61
  kRestContinues,  // StepContext::rest (> 0) starts the rest of the line: back to step 3
  kRestart,        // the line copy was changed: the statement starts again at step 3
  kJump,           // the step StepContext::jump follows
};

// The recogniser steps, in the order they are tried.
enum class StepId : uint8_t {
  kEndCase8,
  kCaseBranch9,
  kEndBranch10,
  kLocalLabel11,
  kSegmentPrefix12,
  kRedirection13,
  kLabel14,
  kSlashPosition15,
  kLibrarySplit16,
  kRep17,
  kWith18,
  kPushBlock19,
  kMacroDefinition20,
  kIfThen21,
  kWhileDo22,
  kRepeat23,
  kElse24a,
  kLoop24b,
  kFor24c,
  kSplit24d,
  kRewritesB25,
  kWithDone26,
  kProc27,
  kLibraryDone28,
  kRegisterGroup29,
  kBlockIf30,
  kBlockWhile31,
  kUses32,
  kEndp33,
  kReturnLabels34,
  kRewritesC35,
  kCase36,
  kSegmentAssignment37,
  kSetout38,
  kBang39,
  kCall40,
  kDotStatements41,
  kFile42,
  kWrite43,
  kUntil44,
  kPushPop45,
  kMacroCall46,
  kDoubleMoves47,
  kKeywords48,
  kRepCount49,
  kStringLists50,
  kBuiltins51,
  kDeclarations52,
  kPrefixOperators53,
  kOperators54,
  kOneOperand55,
  kFpuExpression56,
  kFpuConstant57,
  kDataInclude58,
  kEqu59,
  kPassThrough60,
  kCount,
};

struct StepContext {
  size_t rest = 0;
  StepId jump = StepId::kEndCase8;
};

using StepHandler = Outcome (*)(Session&, StepContext&);

// What a statement must hold, outside quotes, before a step can act on it;
// a cheap test on the statement's summary that spares the handler's call.
enum class Needs : uint8_t {
  kNothing,
  kColon,         // ":"
  kEquals,        // "="
  kProcWord,      // the letters of PROC
  kEndpWord,      // the letters of ENDP
  kRewritesB,     // what passes B rewrite
  kRewritesC,     // what passes C rewrite
  kOperator,      // "=", "<" or ">": every infix operator holds one
  kEquForm,       // "=" or the letters of EQU
  kLibraryDrops,  // not the statement: library mode drops the code
  kSplitMark,     // "/" or "-": the "//" or "->VAR " that splits a line
  kGroupMark,     // "#" and "(": a register group
  kCount,
};

struct Step {
  StepId id;
  // Tests the statement form on the twin and translates it; nullptr while
  // the statements of that form are not translated (they go on).
  StepHandler handler;
  // The upper-case first characters of the statements the handler can act
  // on; empty: any statement.
  std::string_view first = {};
  Needs needs = Needs::kNothing;
};

// A step whose translator reports whether it claimed the statement: the
// step's outcome when it did, else the next step.
template <auto kTranslate, Outcome kClaimed>
Outcome When(Session& s, StepContext&) {
  return kTranslate(s) ? kClaimed : Outcome::kGoOn;
}

// Step 15.
Outcome RecordSlashes(Session& s, StepContext&) {
  statement::RecordSlashPosition(s.statement.block);
  return Outcome::kGoOn;
}

// Step 16: code that library mode drops goes straight to the splitting.
Outcome SplitInLibrary(Session& s, StepContext& context) {
  if (!LibraryDropsCode(s)) return Outcome::kGoOn;
  context.jump = StepId::kSplit24d;
  return Outcome::kJump;
}

// Step 24d.
Outcome SplitOff(Session& s, StepContext&) {
  switch (statement::SplitStatement(s.statement.block, s.reporter)) {
    case statement::SplitResult::kRestart:
      return Outcome::kRestart;
    case statement::SplitResult::kSlashMismatch:
      return Outcome::kDone;
    case statement::SplitResult::kLastStatement:
    case statement::SplitResult::kSplitOff:
      break;
  }
  return Outcome::kGoOn;
}

// What a text rewrite decided, as a step outcome: a statement that is
// finished or dropped (too long, reported) writes nothing.
Outcome FromRewrite(RewriteResult result) {
  return result == RewriteResult::kContinue ? Outcome::kGoOn : Outcome::kDone;
}

// Step 25: rewrite passes B (with the checkpoint).
Outcome RewritesB(Session& s, StepContext&) {
  return FromRewrite(RewritePassesB(s, s.statement.block));
}

// Step 35: rewrite passes C.
Outcome RewritesC(Session& s, StepContext&) {
  return FromRewrite(RewritePassesC(s, s.statement.block));
}

// Step 28: library mode writes nothing for a dropped procedure; its ENDP
// still closes the procedure's scope.
Outcome DropInLibrary(Session& s, StepContext&) {
  if (!LibraryDropsCode(s)) return Outcome::kGoOn;
  EndProcedure(s);
  return Outcome::kDone;
}

// Step 48, first part: the single-keyword tests of steps 48 to 52 use the
// measured first word.
Outcome MeasureWord(Session& s, StepContext&) {
  statement::MeasureFirstWord(s.statement.block);
  return Outcome::kGoOn;
}

// Steps 45 and 48 to 51: what a built-in recogniser decided.
Outcome FromBuiltin(BuiltinResult result, StepContext& context) {
  switch (result) {
    case BuiltinResult::kNotClaimed:
    case BuiltinResult::kGoOn:
      return Outcome::kGoOn;
    case BuiltinResult::kDone:
      return Outcome::kDone;
    case BuiltinResult::kPassThrough:
      return Outcome::kPassThrough;
    case BuiltinResult::kRewritten:
      context.jump = StepId::kRewritesB25;
      return Outcome::kJump;
    case BuiltinResult::kOperand:
      context.jump = StepId::kPrefixOperators53;
      return Outcome::kJump;
  }
  return Outcome::kGoOn;
}

// Step 48.
Outcome Keywords(Session& s, StepContext& context) {
  MeasureWord(s, context);
  if (!MayBeKeyword(s.statement.block.upper[0])) return Outcome::kGoOn;
  return FromBuiltin(TranslateKeyword(s), context);
}

// Step 49.
Outcome CountedRep(Session& s, StepContext& context) {
  return FromBuiltin(TranslateCountedRep(s), context);
}

// Step 50.
Outcome StringLists(Session& s, StepContext& context) {
  return FromBuiltin(TranslateStringList(s), context);
}

// Step 51 (ENDIF, NEXT and ENDWHILE join their built-ins here; they begin
// with E or N).
Outcome Builtins(Session& s, StepContext& context) {
  const char first = s.statement.block.upper[0];
  if (first == 'E' || first == 'N') {
    if (control::TranslateEndIf(s).result == control::StepResult::kDone) return Outcome::kDone;
    if (control::TranslateLoopEnd(s).result == control::StepResult::kDone) return Outcome::kDone;
    if (CloseWith(s)) return Outcome::kDone;
  }
  return FromBuiltin(TranslateBuiltin(s), context);
}

// Steps 11, 12 and 14: a definition at the start; the rest continues.
Outcome RestContinues(std::optional<size_t> rest, StepContext& context) {
  if (!rest) return Outcome::kGoOn;
  context.rest = *rest;
  return Outcome::kRestContinues;
}

Outcome LocalLabel(Session& s, StepContext& context) {
  return RestContinues(DefineLocalLabel(s), context);
}

Outcome SegmentPrefix(Session& s, StepContext& context) {
  return RestContinues(WriteSegmentPrefix(s), context);
}

Outcome Label(Session& s, StepContext& context) {
  return RestContinues(DefineStatementLabel(s), context);
}

// Step 18.
Outcome With(Session& s, StepContext&) {
  return OpenWith(s) == WithResult::kEndsLine ? Outcome::kEndsLine : Outcome::kGoOn;
}

// Step 27.
Outcome Proc(Session& s, StepContext&) {
  switch (TranslateProc(s)) {
    case ProcResult::kNotProc:
      break;
    case ProcResult::kPassThrough:
      return Outcome::kPassThrough;
    case ProcResult::kDropped:
      return Outcome::kDone;
  }
  return Outcome::kGoOn;
}

// Step 29: the first register group of the statement is loaded and
// removed; a group without its ")" stays.
Outcome RegisterGroup(Session& s, StepContext&) {
  const size_t at = FindPairOutsideQuotes(s.statement.block.Upper(), '#', '(');
  if (at != std::string_view::npos) control::LoadRegisterGroup(s, at + 2);
  return Outcome::kGoOn;
}

// Step 33: ENDP is passed through; NASM has no procedure end, so under
// NASM syntax nothing is written.
Outcome Endp(Session& s, StepContext&) {
  if (!EndProcedure(s)) return Outcome::kGoOn;
  return s.options.nasm_syntax ? Outcome::kDone : Outcome::kPassThrough;
}

// Step 39.
Outcome Bang(Session& s, StepContext&) {
  RewriteBangCall(s);
  return Outcome::kGoOn;
}

// Step 40.
Outcome Call(Session& s, StepContext&) {
  MarkCalledProcedure(s);
  return Outcome::kGoOn;
}

// Step 42.
Outcome File(Session& s, StepContext&) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("FILE")) return Outcome::kGoOn;
  return control::FileStatement(s, b.Upper().substr(4), b.Statement().substr(4)) ? Outcome::kDone
                                                                                 : Outcome::kGoOn;
}

// Step 55.
Outcome OneOperand(Session& s, StepContext&) {
  CompleteOneOperand(s);
  return Outcome::kGoOn;
}

// Step 59.
Outcome EquConstant(Session& s, StepContext&) {
  const statement::StatementBlock& b = s.statement.block;
  return EnterEquConstant(s.labels, b.Statement(), b.Upper(), kCurrentPackage)
             ? Outcome::kPassThrough
             : Outcome::kGoOn;
}

// Step 58.
bool IncludeData(Session& s) { return TranslateDataInclude(s, s.statement.block.Upper()); }

// Steps 21 to 24c, 30, 31 and 44: what a control-structure recogniser decided.
Outcome FromStructure(control::StructureStep step, StepContext& context) {
  switch (step.result) {
    case control::StepResult::kNotClaimed:
      return Outcome::kGoOn;
    case control::StepResult::kEndsLine:
      return Outcome::kEndsLine;
    case control::StepResult::kDone:
      return Outcome::kDone;
    case control::StepResult::kRestContinues:
      context.rest = step.rest;
      return Outcome::kRestContinues;
  }
  return Outcome::kGoOn;
}

Outcome IfThen(Session& s, StepContext& c) {
  return FromStructure(control::TranslateIfThenStatement(s), c);
}
Outcome WhileDo(Session& s, StepContext& c) {
  return FromStructure(control::TranslateWhileStatement(s), c);
}
Outcome Repeat(Session& s, StepContext& c) { return FromStructure(control::TranslateRepeat(s), c); }
Outcome Else(Session& s, StepContext& c) { return FromStructure(control::TranslateElse(s), c); }
Outcome Loop(Session& s, StepContext& c) { return FromStructure(control::TranslateLoop(s), c); }
Outcome For(Session& s, StepContext& c) { return FromStructure(control::TranslateFor(s), c); }
Outcome BlockIf(Session& s, StepContext& c) { return FromStructure(control::TranslateIf(s), c); }
Outcome BlockWhile(Session& s, StepContext& c) {
  return FromStructure(control::TranslateWhile(s), c);
}
Outcome UntilStep(Session& s, StepContext& c) {
  return FromStructure(control::TranslateUntil(s), c);
}
Outcome EndCase(Session& s, StepContext& c) {
  return FromStructure(control::TranslateEndCase(s), c);
}
Outcome CaseBranch(Session& s, StepContext& c) {
  return FromStructure(control::TranslateCaseBranch(s), c);
}
Outcome EndBranch(Session& s, StepContext& c) {
  return FromStructure(control::TranslateEndBranch(s), c);
}
Outcome Case(Session& s, StepContext& c) { return FromStructure(control::TranslateCase(s), c); }

// The recogniser order. Forms are tested on the upper-case twin.
constexpr Step kSteps[] = {
    {StepId::kEndCase8, EndCase, "E"},       // "ENDCASE" alone: EndCase; ends the line
    {StepId::kCaseBranch9, CaseBranch},      // AwaitingCaseBranch: CaseBranch; ends the line
    {StepId::kEndBranch10, EndBranch, "E"},  // "END" alone: EndBranch; ends the line
    // "@:", "@" letter ":"; the rest continues
    {StepId::kLocalLabel11, LocalLabel, "@"},
    // "ES:" prefix byte; the rest continues
    {StepId::kSegmentPrefix12, SegmentPrefix, "CDEFGS", Needs::kColon},
    // "CONST:", "TEXT:", "VAR:": the rest of the line into that file; ends the line
    {StepId::kRedirection13, When<TranslateRedirection, Outcome::kEndsLine>, "CTV", Needs::kColon},
    // name ":": label definition; the rest continues
    {StepId::kLabel14, Label, {}, Needs::kColon},
    {StepId::kSlashPosition15, RecordSlashes},
    {StepId::kLibrarySplit16, SplitInLibrary, {}, Needs::kLibraryDrops},
    // "REP(": repetition; ends the line
    {StepId::kRep17, When<TranslateRep, Outcome::kEndsLine>, "R"},
    // "WITH ": scope; ends the line or goes on
    {StepId::kWith18, With, "W"},
    // "PUSH(": save and restore; ends the line
    {StepId::kPushBlock19, When<TranslatePushBlock, Outcome::kEndsLine>, "P"},
    // "#": DefineMacro; ends the line
    {StepId::kMacroDefinition20, When<control::TranslateMacroDefinition, Outcome::kEndsLine>, "#"},
    {StepId::kIfThen21, IfThen, "I"},    // IF ... DO/THENCMD: IfThenStatement; ends the line
    {StepId::kWhileDo22, WhileDo, "W"},  // WHILE ... DO: WhileStatement; ends the line
    {StepId::kRepeat23, Repeat, "R"},    // "REPEAT": BeginRepeat; the rest continues
    {StepId::kElse24a, Else, "E"},       // "ELSE": Else; the rest continues
    {StepId::kLoop24b, Loop, "L"},       // "LOOP": LoopStatement; ends the line
    {StepId::kFor24c, For, "F"},         // "FOR": BeginFor; ends the line or goes on
    // Without a mark the statement is the line's last, as loading left it.
    {StepId::kSplit24d, SplitOff, {}, Needs::kSplitMark},
    {StepId::kRewritesB25, RewritesB, {}, Needs::kRewritesB},
    {StepId::kWithDone26, When<IsWithStatement, Outcome::kDone>, "W"},  // "WITH ": done
    {StepId::kProc27, Proc, {}, Needs::kProcWord},  // PROC: procedure header; passed through
    {StepId::kLibraryDone28, DropInLibrary, {}, Needs::kLibraryDrops},
    // "#(": LoadRegisterGroup; goes on
    {StepId::kRegisterGroup29, RegisterGroup, {}, Needs::kGroupMark},
    {StepId::kBlockIf30, BlockIf, "I"},        // BeginIf, IfThenJump; done
    {StepId::kBlockWhile31, BlockWhile, "W"},  // BeginWhile; done
    // "USES ": package list; done
    {StepId::kUses32, When<TranslateUses, Outcome::kDone>, "U"},
    // ENDP: end of procedure; passed through
    {StepId::kEndp33, Endp, {}, Needs::kEndpWord},
    // RET, RETC, RETS alone; passed through
    {StepId::kReturnLabels34, When<WriteReturnLabel, Outcome::kPassThrough>, "R"},
    {StepId::kRewritesC35, RewritesC, {}, Needs::kRewritesC},  // rewrite passes C
    {StepId::kCase36, Case, "C"},                              // "CASE ": BeginCase; done
    // "DS=": done
    {StepId::kSegmentAssignment37, When<TranslateSegmentAssignment, Outcome::kDone>, "CDEFGS",
     Needs::kEquals},
    {StepId::kSetout38, When<TranslateSetout, Outcome::kDone>, "S"},  // "SETOUT ": done
    {StepId::kBang39, Bang, "!"},  // "!": becomes "Call "; goes on
    {StepId::kCall40, Call, "C"},  // "CALL ": procedure used; goes on
    // ".COMPPROC ", ".DEFPROC ", ".ALIGN"; done
    {StepId::kDotStatements41, When<TranslateDotStatement, Outcome::kDone>, "."},
    {StepId::kFile42, File, "F"},  // "FILE": FileStatement; done or goes on
    // WRITE, WRITELN with a text: text output; done
    {StepId::kWrite43, When<TranslateWriteText, Outcome::kDone>, "W"},
    {StepId::kUntil44, UntilStep, "U"},  // UNTIL: Until; done
    // PUSH, POP lists; done
    {StepId::kPushPop45, When<TranslatePushPop, Outcome::kDone>, "P"},
    // macro name: ExpandMacro; done
    {StepId::kMacroCall46, When<control::TranslateMacroCall, Outcome::kDone>},
    // LDD, SDD, RMOV, ...; done
    {StepId::kDoubleMoves47, When<TranslateDoubleMove, Outcome::kDone>, "LSR"},
    {StepId::kKeywords48, Keywords},               // measures the first word; keyword table; done
    {StepId::kRepCount49, CountedRep, "R"},        // "REP*": rewritten, back to step 25
    {StepId::kStringLists50, StringLists, "ORS"},  // "REP STOS", "STOS", "OUTB", "OUTW"; done
    // built-in statements, ENDIF, NEXT, ENDWHILE, ENDWITH; done (INT 3, INTCALL go on)
    {StepId::kBuiltins51, Builtins, "ABCDEGIMNRUW"},
    // VAR, CONST, BYTE, WORD, DWORD; done
    {StepId::kDeclarations52, When<TranslateDeclaration, Outcome::kDone>, "BCDVW"},
    // "--", "=>", ">>", "<<", "++"; done
    {StepId::kPrefixOperators53, When<TranslatePrefixOperator, Outcome::kDone>, "+-<=>"},
    // ":=", "+=", "->", ...; done
    {StepId::kOperators54, When<TranslateOperatorStatement, Outcome::kDone>, {}, Needs::kOperator},
    // XOR, ADD, SUB, OR, TEST and shifts without a second operand; goes on
    {StepId::kOneOperand55, OneOperand, "AORSTX"},
    // "FPU=": CompileFpuExpression; done
    {StepId::kFpuExpression56, When<expr::FpuExpressionStatement, Outcome::kDone>, "F"},
    // "F": FpuConstantOperand; passed through or goes on
    {StepId::kFpuConstant57, When<control::FpuConstantOperand, Outcome::kPassThrough>, "F"},
    // INCLUDEDx, CODEINCLUDEDx; done
    {StepId::kDataInclude58, When<IncludeData, Outcome::kDone>, "CI"},
    {StepId::kEqu59, EquConstant, {}, Needs::kEquForm},
    {StepId::kPassThrough60, nullptr},  // RunSteps passes through what no step claimed
};

constexpr size_t Index(StepId id) { return static_cast<size_t>(id); }

constexpr bool StepsInOrder() {
  if (std::size(kSteps) != Index(StepId::kCount)) return false;
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    if (Index(kSteps[i].id) != i) return false;
  }
  return true;
}
static_assert(StepsInOrder(), "kSteps must list every step once, in StepId order");

constexpr size_t CountHandlers() {
  size_t n = 0;
  for (const Step& step : kSteps) n += step.handler != nullptr;
  return n;
}

// kSteps without the steps that have no handler, so that the statement loop
// visits only steps that can act, and for each statement only those whose
// first character and needs it meets.
struct ActiveSteps {
  std::array<StepHandler, CountHandlers()> handlers{};
  // For each step, the first active one at or after it.
  std::array<uint8_t, Index(StepId::kCount) + 1> first_from{};
  // The active steps (as bits) that a first character allows.
  std::array<uint64_t, 256> by_first{};
  // The active steps (as bits) with each kind of needs.
  std::array<uint64_t, static_cast<size_t>(Needs::kCount)> by_needs{};
};
static_assert(CountHandlers() <= 64, "the active steps must fit in a 64-bit set");

constexpr ActiveSteps MakeActiveSteps() {
  ActiveSteps active;
  size_t n = CountHandlers();
  active.first_from[Index(StepId::kCount)] = static_cast<uint8_t>(n);
  for (size_t i = std::size(kSteps); i-- > 0;) {
    const Step& step = kSteps[i];
    if (step.handler != nullptr) {
      active.handlers[--n] = step.handler;
      const uint64_t bit = uint64_t{1} << n;
      for (size_t c = 0; c < 256; ++c) {
        if (step.first.empty() || step.first.find(static_cast<char>(c)) != std::string_view::npos) {
          active.by_first[c] |= bit;
        }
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
// package: a package is current, whose names passes B qualify.
uint64_t StepsWithNeedsMet(const TextSummary& summary, bool long_statement, bool drops,
                           bool package) {
  const auto with = [&](Needs needs, bool met) {
    return met ? kActive.by_needs[static_cast<size_t>(needs)] : 0;
  };
  return kActive.by_needs[static_cast<size_t>(Needs::kNothing)] |
         with(Needs::kColon, summary.Has(':')) | with(Needs::kEquals, summary.Has('=')) |
         with(Needs::kProcWord, summary.HasAllOf(kProcLetters)) |
         with(Needs::kEndpWord, summary.HasAllOf(kEndpLetters)) |
         with(Needs::kRewritesB,
              package ||
                  PassesBMayRewrite(summary, long_statement ? statement::kCheckpointLength : 0)) |
         with(Needs::kRewritesC, PassesCMayRewrite(summary)) |
         with(Needs::kOperator, summary.Has('=') || summary.Has('<') || summary.Has('>')) |
         with(Needs::kEquForm, summary.Has('=') || summary.HasAllOf(kEquLetters)) |
         // Library mode changes only in steps that end the statement.
         with(Needs::kLibraryDrops, drops) |
         with(Needs::kSplitMark, summary.Has('/') || summary.Has('-')) |
         with(Needs::kGroupMark, summary.Has('#') && summary.Has('('));
}

// The active steps that may act on the statement as it stands.
uint64_t CandidateSteps(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!s.statement.screen_steps) return ~uint64_t{0};
  const bool long_statement = b.statement_length >= statement::kCheckpointLength;
  const bool drops = LibraryDropsCode(s);
  const uint64_t key = b.summary.bits();
  const bool package = s.packages.current() != 0;
  const auto facts = static_cast<uint8_t>(long_statement | (drops << 1) | (package << 2));
  auto& memo = s.statement.needs_memo[((key ^ facts) * 0x9E3779B97F4A7C15u) >> 58];
  if (memo.summary != key || memo.facts != facts) {
    memo = {key, facts, StepsWithNeedsMet(b.summary, long_statement, drops, package)};
  }
  return kActive.by_first[static_cast<unsigned char>(b.upper[0])] & memo.steps;
}

Outcome RunSteps(Session& s, StepId from, StepContext& context) {
  const statement::StatementBlock& b = s.statement.block;
  uint32_t revision = b.revision;
  uint64_t candidates = CandidateSteps(s);
  size_t index = kActive.first_from[Index(from)];
  while (index < kActive.handlers.size()) {
    // A step that changed the statement changes what may act on it.
    if (b.revision != revision) {
      revision = b.revision;
      candidates = CandidateSteps(s);
    }
    const uint64_t pending = candidates & (~uint64_t{0} << index);
    if (pending == 0) break;
    index = static_cast<size_t>(std::countr_zero(pending));
    const Outcome outcome = kActive.handlers[index++](s, context);
    if (outcome == Outcome::kGoOn) continue;
    if (outcome == Outcome::kJump) {
      index = kActive.first_from[Index(context.jump)];
      continue;
    }
    return outcome;
  }
  return Outcome::kPassThrough;
}

// Steps 3 to 60 for the statement at the statement start.
// rest_length: the rest of the line's length when it is known (a line from
// the file processor holds no NUL), else npos.
Outcome TranslateStatement(Session& s, StepContext& context, size_t rest_length) {
  statement::StatementBlock& b = s.statement.block;
  // The checkpoint on the rest of the line: a view of 512 bytes or more
  // without a NUL in its first 512.
  const std::string_view rest = rest_length == std::string_view::npos
                                    ? statement::RestOfLine(b)
                                    : std::string_view(b.line + b.statement_start, rest_length);
  if (statement::kStatementCapacity - b.statement_start >= statement::kCheckpointLength &&
      rest.size() >= statement::kCheckpointLength) {
    s.reporter.ReportCheckpoint(2);
  }
  statement::LoadStatement(b, rest);
  b.next_statement = statement::kNoNextStatement;
  // Step 4: a branch decided at compile time is being skipped. A text that
  // follows the ELSE or ENDIF ending it is translated as the line.
  if (control::SkipModeActive(s)) {
    const std::optional<std::string_view> kept = control::SkipFilter(s, b.Statement());
    if (!kept) return Outcome::kEndsLine;
    statement::LoadLine(b, *kept);
    return Outcome::kRestart;
  }
  // Step 5: rewrite A (option /MASM).
  if (s.options.masm_mode && RewriteSegmentOverrides(s, b) == RewriteResult::kDropped) {
    return Outcome::kDone;
  }
  statement::RefreshUpper(b);
  // Step 7: while library mode drops code, steps 8 to 13 are skipped.
  return RunSteps(s, LibraryDropsCode(s) ? StepId::kLabel14 : StepId::kEndCase8, context);
}

// Writes the statement with the pending comment and the line tag.
void PassThrough(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  statement::SourceLine& line = s.statement.source;
  if (line.comment().empty()) {
    if (b.statement_length > 0) s.writer.WriteLine(b.Statement(), line.tag());
    return;
  }
  s.writer.WriteText(b.Statement());
  s.writer.WriteText(line.comment());
  line.DropComment();
  s.writer.EndLine(line.tag());
}

}  // namespace

void TranslateLine(Session& s, std::string_view line, bool normalised) {
  s.statement.translate_nested = &TranslateNested;
  statement::StatementBlock& b = s.statement.block;
  statement::CheckTerminated(s, line, 1);
  const size_t copied = statement::LoadLine(b, line, normalised);
  size_t rest_length = normalised ? copied : std::string_view::npos;
  if (s.options.trace_lines) {
    s.reporter.ReportMessage(diag::msg::kTraceMark);
    s.host.ConsoleWrite(statement::RestOfLine(b));
  }
  for (;;) {
    StepContext context;
    const Outcome outcome = TranslateStatement(s, context, rest_length);
    rest_length = std::string_view::npos;
    switch (outcome) {
      case Outcome::kEndsLine:
        return;
      case Outcome::kRestContinues:
        // A claim that consumed nothing would come back here for ever.
        if (context.rest == 0 || context.rest > b.statement_length) break;
        statement::ContinueWithRest(b, context.rest);
        continue;
      case Outcome::kRestart:
        continue;
      case Outcome::kPassThrough:
        PassThrough(s);
        break;
      case Outcome::kGoOn:
      case Outcome::kDone:
      case Outcome::kJump:
        break;
    }
    // Step 61.
    std::string& post = s.statement.post_statement;
    if (!post.empty()) {
      s.writer.WriteText(post);
      post.clear();
    }
    if (b.next_statement == statement::kNoNextStatement) return;
    b.statement_start = b.next_statement;
  }
}

void TranslateNested(Session& s, std::string_view text) {
  const SavedBlock<statement::StatementBlock> saved(s.vstack, s.statement.block,
                                                    statement::kStatementStateBlockSize);
  TranslateLine(s, text);
}

}  // namespace qndx::translate
