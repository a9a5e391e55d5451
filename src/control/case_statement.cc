/*
 * Translates CASE structures into compares, conditional jumps and _CASE labels. BeginCase pushes a
 * level with the evaluated expression and the end label; CaseBranch compiles a head against that
 * text, and EndBranchOf closes a branch. The awaiting_branch flag, shared by all levels, decides
 * whether a statement is read as a head or as ordinary code. TranslateEndCase has to be tried
 * before TranslateCaseBranch, and that before TranslateEndBranch, because an awaited head takes
 * any text but ELSE, even END or ENDCASE.
 */
#include "control/case_statement.h"

#include <vector>

#include "common/text.h"
#include "control/condition.h"
#include "control/condition_support.h"
#include "control/open_structures.h"
#include "control/operand_evaluator.h"
#include "control/operand_rewrite.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

namespace {

constexpr size_t npos = std::string_view::npos;

// The first ":" outside quotes, square brackets and parentheses.
size_t FindBranchColon(std::string_view text) {
  bool quoted = false;
  int brackets = 0;
  int parens = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A doubled quote toggles twice and so leaves the state as it was. In [ES:DI],(A:B),':': nop
    // the colons at 3, 10 and 15 are skipped and 17 is returned.
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    switch (c) {
      case '[':
        ++brackets;
        break;
      case ']':
        --brackets;
        break;
      case '(':
        ++parens;
        break;
      case ')':
        --parens;
        break;
      case ':':
        if (brackets <= 0 && parens <= 0) return i;
        break;
      default:
        break;
    }
  }
  return npos;
}

// A trailing blank and OF, in any case, are dropped.
std::string_view WithoutOf(std::string_view text) {
  // AL OF becomes AL; a bare OF is too short and stays an expression. Blanks behind OF would
  // defeat the match, as BeginCase trims only afterwards.
  if (text.size() >= 3 && text[text.size() - 3] == ' ' &&
      EqualsIgnoreCase(text.substr(text.size() - 2), "OF")) {
    text.remove_suffix(3);
  }
  return text;
}

// Both labels come from the level passed in, not from the current depth, so a branch can be closed
// after nested code has changed the depth.
void EndBranchOf(Session& s, CaseLevel& level) {
  level.branch_open = false;
  s.emitter.ExpandTemplate("Jmp %1", MakeCaseLabel(s, level.end_label).text());
  s.emitter.EmitLine(MakeCaseLabel(s, level.next_branch_label, ":").text());
  s.structure.pass.cases.awaiting_branch = true;
}

}  // namespace

GeneratedName MakeCaseLabel(const Session& s, uint32_t number, std::string_view tail) {
  return GeneratedName(s.options.base_name, "_CASE", number, tail);
}

void BeginCase(Session& s, std::string_view text) {
  CasePass& cases = s.structure.pass.cases;
  if (cases.depth == kMaxCase) {
    s.reporter.ReportMessage(diag::msg::kTooManyCase);
    return;
  }
  TextBuffer expression;
  CopyInto(expression, TrimBlanks(WithoutOf(text)));
  // Evaluated once, before a level is taken: CASE LODSB emits LODSB here and keeps AL, which the
  // branches then compare.
  const OperandValue value = EvaluateOperand(s, expression, {});
  const std::string_view tested = value.text();
  // The evaluation may translate statements of its own.
  if (cases.depth == kMaxCase) {
    s.reporter.ReportMessage(diag::msg::kTooManyCase);
    return;
  }
  if (tested.size() >= kCaseExpressionCapacity) {
    s.reporter.ReportMessage(diag::msg::kCaseExpressionTooLong);
    return;
  }
  CaseLevel& level = cases.levels[cases.depth++];
  // The slot may hold an earlier CASE of this pass, whose branch_open and label numbers must not
  // carry over.
  level = CaseLevel{};
  level.opened = CurrentPlace(s);
  CopyText(tested, level.expression.data(), level.expression.size());
  level.end_label = ++cases.label_counter;
  cases.awaiting_branch = true;
}

void CaseBranch(Session& s, std::string_view statement) {
  CasePass& cases = s.structure.pass.cases;
  const size_t colon = FindBranchColon(statement);
  if (colon == npos) {
    s.reporter.ReportMessage(diag::msg::kCaseColonRequired);
    return;
  }
  // EndBranchOf sets the flag even if the branch's statement closed its own CASE, so a head can be
  // awaited at depth 0; it is dropped without code.
  if (cases.depth == 0) {
    cases.awaiting_branch = false;
    return;
  }
  CaseLevel& level = cases.levels[cases.depth - 1];
  TextBuffer values_buffer;
  TextBuffer rest_buffer;
  const std::string_view values =
      CopyInto(values_buffer, RewriteOperandCopy(s, TrimBlanks(statement.substr(0, colon))));
  const std::string_view rest = CopyInto(rest_buffer, statement.substr(colon + 1));
  const bool jump_branch = rest.starts_with('>');

  std::optional<GeneratedName> match;
  std::string_view target;
  // A jump branch takes no labels of its own: its tests go straight to the target, and a mismatch
  // falls through to the next head.
  if (jump_branch) {
    target = TrimBlanks(rest.substr(1));
  } else {
    level.next_branch_label = ++cases.label_counter;
    match.emplace(NewStructLabel(s));
    target = match->text();
  }
  cases.awaiting_branch = false;

  const GeneratedName next_branch = MakeCaseLabel(s, level.next_branch_label);
  const std::string_view tested(level.expression.data());
  const std::vector<std::string_view> elements = SplitOutsideQuotes(values, ',');
  for (size_t i = 0; i < elements.size(); ++i) {
    const bool last = i + 1 == elements.size();
    // Only the last element is inverted, so a match falls into the body and a mismatch leaves the
    // branch. For 1,5..7 the value 1 reaches the match label with JE; then JB after the compare
    // with 5 and JA after the compare with 7 go to the next branch. The three false arguments make
    // the bounds inclusive and the comparisons unsigned.
    if (last && !jump_branch) {
      CompileMembershipTest(s, tested, elements[i], true, next_branch.text(), false, false, false);
    } else {
      CompileMembershipTest(s, tested, elements[i], false, target, false, false, false);
    }
  }
  if (jump_branch) {
    cases.awaiting_branch = true;
    return;
  }
  DefineLabel(s, target);
  const std::string_view body = TrimBlanks(rest);
  if (body.empty()) {
    level.branch_open = true;
    level.branch_opened = CurrentPlace(s);
    return;
  }
  {
    const IndentShift deeper(s, 3);
    s.statement.TranslateNested(s, body);
  }
  // The branch's own level, whatever its statement opened or closed.
  EndBranchOf(s, level);
}

void EndBranch(Session& s) {
  CasePass& cases = s.structure.pass.cases;
  if (cases.depth == 0) return;
  EndBranchOf(s, cases.levels[cases.depth - 1]);
}

void EndCase(Session& s) {
  CasePass& cases = s.structure.pass.cases;
  // Right after a nested CASE too, because the outer one is then inside a branch body; if that is
  // a one-line branch, EndBranchOf sets the flag again.
  cases.awaiting_branch = false;
  if (cases.depth == 0) {
    s.reporter.ReportMessage(diag::msg::kEndcaseWithoutCase);
    return;
  }
  const CaseLevel& level = cases.levels[--cases.depth];
  s.emitter.EmitLine(MakeCaseLabel(s, level.end_label, ":").text());
}

uint32_t OpenCaseCount(const Session& s) { return s.structure.pass.cases.depth; }

statement::StepResult TranslateEndCase(Session& s) {
  if (s.statement.block.Upper() != "ENDCASE") return {};
  EndCase(s);
  return {statement::Verdict::kEndsLine};
}

bool CaseBranchAwaited(const Session& s) { return s.structure.pass.cases.awaiting_branch; }

statement::StepResult TranslateCaseBranch(Session& s) {
  CasePass& cases = s.structure.pass.cases;
  if (!cases.awaiting_branch) return {};
  const statement::StatementBlock& b = s.statement.block;
  if (b.Upper() == "ELSE") {
    // ELSE emits nothing: failed tests already arrive here, by falling through or at the label
    // that EndBranchOf defined.
    cases.awaiting_branch = false;
    // The ELSE branch runs to the ENDCASE.
    if (cases.depth > 0) cases.levels[cases.depth - 1].branch_open = false;
  } else {
    TextBuffer statement;
    CaseBranch(s, CopyInto(statement, b.Statement()));
  }
  return {statement::Verdict::kEndsLine};
}

statement::StepResult TranslateEndBranch(Session& s) {
  // END with no CASE open is assembler text (the end of the module).
  if (s.structure.pass.cases.depth == 0 || s.statement.block.Upper() != "END") return {};
  EndBranch(s);
  return {statement::Verdict::kEndsLine};
}

statement::StepResult TranslateCase(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("CASE ")) return {};
  TextBuffer text;
  BeginCase(s, CopyInto(text, b.Statement().substr(5)));
  return {statement::Verdict::kDone};
}

}  // namespace qndx::control
