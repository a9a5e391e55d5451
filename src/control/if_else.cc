/*
 * Translates IF, ELSE and ENDIF into conditional jumps and labels, and drops branches that the
 * condition decides at compile time. The recognisers test the current statement, cut out its parts
 * and pass them to the working functions. These share the stack of open IFs: BeginIf pushes a
 * level, Else replaces its pending label and EndIf pops it. The level's result tells Else and
 * EndIf whether its labels are needed. IfThenStatement wraps its statement in BeginIf and a nested
 * ENDIF, whereas IfThenJump opens no level.
 */
#include "control/if_else.h"

#include <algorithm>

#include "common/text.h"
#include "control/condition.h"
#include "control/condition_support.h"
#include "control/generated_names.h"
#include "control/open_structures.h"
#include "control/operand_rewrite.h"
#include "control/skip.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

namespace {

constexpr size_t npos = std::string_view::npos;

using IfStack = FixedStack<IfLevel, kMaxIf>;

}  // namespace

std::optional<ConditionResult> BeginIf(Session& s, std::string_view condition_text) {
  IfStack& ifs = s.structure.pass.ifs;
  // Tested before a number is drawn, so a refused IF leaves the label numbering as it was.
  if (ifs.full()) {
    s.reporter.ReportMessage(diag::msg::kTooManyIf);
    return std::nullopt;
  }
  const uint32_t number = NextStructLabel(s);
  // kCodeEmitted is provisional; the real result is known only after the condition has been
  // compiled.
  ifs.Push({number, ConditionResult::kCodeEmitted}, CurrentPlace(s));
  const uint32_t level = ifs.depth();
  const ConditionResult result =
      CompileCondition(s, condition_text, MakeStructLabel(s, number).text(), false, true);
  // The condition's own code keeps IF structures balanced; the level is
  // looked up again all the same.
  if (ifs.depth() == level) ifs.Top().result = result;
  // The condition is compiled to jump when false, so kAlwaysJumps means it can never hold, as in
  // IF 1 = 2, and the then part is dead.
  if (result == ConditionResult::kAlwaysJumps) EnterSkipMode(s);
  return result;
}

void IfThenJump(Session& s, std::string_view condition_text, std::string_view target_text) {
  TextBuffer target;
  CopyInto(target, RewriteOperandCopy(s, TrimBlanks(target_text)));
  // The last argument is false here and true in BeginIf: AX = 0 gives JE to the target here, but
  // JNE to the else label there.
  const ConditionResult result = CompileCondition(s, condition_text, target.data(), false, false);
  if (result == ConditionResult::kAlwaysJumps) s.emitter.ExpandTemplate("Jmp %1", target.data());
}

void IfThenStatement(Session& s, std::string_view condition_text, std::string_view statement) {
  if (statement.empty()) s.reporter.ReportMessage(diag::msg::kNothingAfterThencmd);
  TextBuffer condition_copy;
  TextBuffer statement_copy;
  // Callers pass views of the current statement, and the second text is still needed after BeginIf
  // has run, so both are copied first.
  const std::string_view condition = CopyInto(condition_copy, condition_text);
  const std::string_view text = CopyInto(statement_copy, statement);
  std::optional<ConditionResult> result;
  {
    const VirtualCharge area(s.vstack, kOneLineAreaSize);
    result = BeginIf(s, condition);
  }
  // An IF that could not be opened translates neither its statement nor an
  // ENDIF, which would close an enclosing IF.
  if (!result) return;
  if (*result == ConditionResult::kAlwaysJumps) {
    // The dead text is filtered, not dropped, because an ELSE in it can revive the rest: of A //
    // ELSE B, B is translated.
    if (const std::optional<std::string_view> kept = SkipFilter(s, text)) {
      s.statement.TranslateNested(s, *kept);
    }
  } else {
    const IndentShift deeper(s, 3);
    s.statement.TranslateNested(s, text);
  }
  // Skipping, which an ELSE within the statement can also start, must end with this line. The
  // ENDIF then pops the level that BeginIf pushed.
  LeaveSkipMode(s);
  s.statement.TranslateNested(s, "ENDIF");
}

ElseEffect Else(Session& s) {
  IfStack& ifs = s.structure.pass.ifs;
  if (ifs.empty()) {
    s.reporter.ReportMessage(diag::msg::kElseWithoutIfDispatcher);
    return ElseEffect::kElsePart;
  }
  // Drawn even when the else part is dead: IF 2 = 2 with an ELSE uses up two numbers though
  // neither label is defined.
  const uint32_t end = NextStructLabel(s);
  IfLevel& top = ifs.Top();
  if (top.result != ConditionResult::kCodeEmitted) {
    // The then part was compiled unconditionally: the else part is dead.
    top.pending = end;
    EnterSkipMode(s);
    return ElseEffect::kSkipping;
  }
  // The jump comes first so that the then part does not run into the else part. The old pending
  // number must be read before end replaces it.
  JumpToStructLabel(s, "JMP ", end);
  const uint32_t else_label = top.pending;
  top.pending = end;
  const IndentShift shallower(s, -3);
  DefineStructLabel(s, else_label);
  return ElseEffect::kElsePart;
}

void EndIf(Session& s) {
  IfStack& ifs = s.structure.pass.ifs;
  if (ifs.empty()) {
    s.reporter.ReportMessage(diag::msg::kFreeEndifWithoutIf);
    return;
  }
  const IfLevel level = ifs.Pop();
  // Without emitted condition code no jump leads to the label. With it, pending is the else label,
  // or the end label if an ELSE came between.
  if (level.result == ConditionResult::kCodeEmitted) DefineStructLabel(s, level.pending);
}

statement::StepResult TranslateIfThenStatement(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (!StartsWithIfKeyword(upper) || !(b.summary.HasAll("DO") || b.summary.HasAll("THENCMD"))) {
    return {};
  }
  const std::string_view head = upper.substr(0, b.slash_position);
  const size_t thencmd = FindWordOutsideQuotes(head, "THENCMD");
  const size_t do_word = FindWordOutsideQuotes(head, "DO");
  // npos is the largest value, so the minimum is the earlier word, or npos when neither was found.
  const size_t word = std::min(thencmd, do_word);
  if (word == npos) return {};
  const size_t length = word == thencmd ? 7 : 2;
  const std::string_view statement = b.Statement();
  // In IF CX = 0 THENCMD NOP the word stands at 10, so the condition is the 8 characters from 2
  // and the statement starts behind 17.
  IfThenStatement(s, statement.substr(2, word - 2), TrimBlanks(statement.substr(word + length)));
  return {statement::Verdict::kEndsLine};
}

statement::StepResult TranslateElse(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (!upper.starts_with("ELSE") || (upper.size() > 4 && upper[4] != ' ' && upper[4] != '/')) {
    return {};
  }
  if (Else(s) == ElseEffect::kElsePart) return {statement::Verdict::kRestContinues, 4};
  // The rest of the line belongs to the dead else part, which may end on it.
  const std::optional<std::string_view> kept = SkipFilter(s, b.Statement().substr(4));
  if (!kept) return {statement::Verdict::kEndsLine};
  // The difference is an offset only because the kept text is a view into this same statement.
  return {statement::Verdict::kRestContinues, static_cast<size_t>(kept->data() - b.statement)};
}

statement::StepResult TranslateIf(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (!StartsWithIfKeyword(upper)) return {};
  // This text search also finds the THEN in THENCMD. TranslateIfThenStatement must therefore be
  // tried first, or the statement would be taken for a jump to a label starting with CMD.
  const size_t then = b.summary.HasAll("THEN") ? FindTextOutsideQuotes(upper, "THEN") : npos;
  const std::string_view condition = ConditionSource(s, b);
  if (then == npos) {
    BeginIf(s, condition.substr(2));
  } else if (then + 4 == upper.size()) {
    BeginIf(s, condition.substr(2, then - 2));
  } else {
    // The target is cut from the statement as written, so a label such as exit_here keeps its
    // case.
    IfThenJump(s, condition.substr(2, then - 2), b.Statement().substr(then + 4));
  }
  return {statement::Verdict::kDone};
}

statement::StepResult TranslateEndIf(Session& s) {
  if (s.statement.block.Upper() != "ENDIF") return {};
  EndIf(s);
  return {statement::Verdict::kDone};
}

}  // namespace qndx::control
