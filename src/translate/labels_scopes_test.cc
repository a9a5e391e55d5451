/*
 * Checks the label, segment prefix, WITH and return steps one at a time. A Harness sets the
 * current statement, the step is called directly, and the test compares the returned result with
 * the text written, the label types recorded or the scope prefix. Calls on one Harness share
 * counters, scopes and output, so their order matters; table-driven cases build a new Harness in
 * the loop to start from zero.
 */
#include "translate/labels_scopes.h"

#include <gtest/gtest.h>

#include "control/operand_rewrite.h"
#include "labels/label_store.h"
#include "translate/procedures_test_harness.h"

namespace qndx::translate {
namespace {

// The offset of the rest of the line that a definition leaves, or nothing
// when the statement is not one.
std::optional<size_t> Rest(statement::StepResult r) {
  if (!r.claimed()) return std::nullopt;
  // The expectation does not stop the helper, so a wrong verdict is reported and the offset is
  // still compared.
  EXPECT_EQ(r.verdict, statement::Verdict::kRestContinues);
  return r.rest;
}

using testing::Harness;
using testing::Lines;

TEST(LocalLabels, DefinitionsShareTheCountersOfTheReferences) {
  Harness h;
  EXPECT_EQ(Rest(DefineLocalLabel(h.Statement("@: Nop").s)), 2u);
  // A reference written before the definitions names the first of them.
  EXPECT_EQ(Rest(DefineLocalLabel(h.Statement("@:").s)), 2u);
  // "@a:" and "@A:" share one counter, and the written letter is upper case either way.
  EXPECT_EQ(Rest(DefineLocalLabel(h.Statement("@a:").s)), 3u);
  EXPECT_EQ(Rest(DefineLocalLabel(h.Statement("@A: Inc AX").s)), 3u);
  EXPECT_EQ(h.Output(), Lines({"QXC_LOC_1:", "QXC_LOC_2:", "QXC_LOCA1:", "QXC_LOCA2:"}));
  EXPECT_EQ(control::RewriteOperandCopy(h.s, "@"), "QXC_LOC_2");
  // "@-1" counts back from the latest definition: 2 - 1 = 1.
  EXPECT_EQ(control::RewriteOperandCopy(h.s, "@-1"), "QXC_LOC_1");
  EXPECT_EQ(control::RewriteOperandCopy(h.s, "@a"), "QXC_LOCA2");
  EXPECT_EQ(h.errors() + h.warnings(), 0u);
}

TEST(LocalLabels, BaseNameComesFromTheOptions) {
  Harness h;
  h.s.options.base_name = "PKG";
  // "@z:" also reaches the last lettered slot, 'Z' - 'A' = 25.
  EXPECT_EQ(Rest(DefineLocalLabel(h.Statement("@z:").s)), 3u);
  EXPECT_EQ(h.Output(), Lines({"PKG_LOCZ1:"}));
}

TEST(LocalLabels, MalformedDefinitionsAreReportedAndGoOn) {
  // A digit or "-" right after "@" is an error; after a letter it is a warning. Two letters, a
  // second "@" or a missing colon pass without a report.
  const struct {
    std::string_view statement;
    uint32_t errors;
    uint32_t warnings;
  } cases[] = {
      {"@1:", 1, 0},  {"@-:", 1, 0}, {"@a1:", 0, 1}, {"@b-", 0, 1},
      {"@ab:", 0, 0}, {"@@:", 0, 0}, {"@", 0, 0},    {"@a", 0, 0},
  };
  for (const auto& c : cases) {
    Harness h;
    EXPECT_FALSE(Rest(DefineLocalLabel(h.Statement(c.statement).s))) << c.statement;
    EXPECT_EQ(h.errors(), c.errors) << c.statement;
    EXPECT_EQ(h.warnings(), c.warnings) << c.statement;
    EXPECT_EQ(h.Output(), "") << c.statement;
  }
}

TEST(SegmentPrefixLines, WriteThePrefixByte) {
  const struct {
    std::string_view statement;
    std::string_view line;
  } cases[] = {
      {"CS: MovSB", "DB 2EH;CS:"}, {"ds:LodSB", "DB 3EH;DS:"}, {"ES: MovSB", "DB 26H;ES:"},
      {"Fs:", "DB 64H;FS:"},       {"gS: Nop", "DB 65H;GS:"},  {"SS: Nop", "DB 36H;SS:"},
  };
  for (const auto& c : cases) {
    Harness h;
    // The offset is 3 with or without a blank behind the colon, so a blank stays in the rest.
    EXPECT_EQ(Rest(WriteSegmentPrefix(h.Statement(c.statement).s)), 3u) << c.statement;
    EXPECT_EQ(h.Output(), Lines({c.line})) << c.statement;
  }
  // The first two fail on the fourth character, "XS:" and "DX:" are not among the prefixes, and
  // the last two are too short.
  for (std::string_view statement : {"ES:[DI]", "DS:=5", "XS: Nop", "DX: Nop", "ES", "E:"}) {
    Harness h;
    EXPECT_FALSE(Rest(WriteSegmentPrefix(h.Statement(statement).s))) << statement;
    EXPECT_EQ(h.Output(), "") << statement;
  }
}

TEST(LabelDefinitions, OrdinaryLabels) {
  Harness h;
  EXPECT_EQ(Rest(DefineStatementLabel(h.Statement("Lbl: Mov AX,1").s)), 4u);
  EXPECT_EQ(h.LabelType("LBL"), labels::kTypeCodeLabel);
  EXPECT_EQ(Rest(DefineStatementLabel(h.Statement("QXC_IF3:").s)), 8u);
  // A generated name is written to the output but not recorded, so its type reads as 0.
  EXPECT_EQ(h.LabelType("QXC_IF3"), 0u);
  EXPECT_EQ(h.Output(), Lines({"Lbl:", "QXC_IF3:"}));
}

TEST(LabelDefinitions, NotDefinitions) {
  // "Lbl :" fails because the blank ends the name before the colon, "a.b:" because of the dot. The
  // last four begin with prefix words, which match in either case.
  for (std::string_view statement :
       {"Lbl:=5", "Tab:[BX]", "Mov AX,BX", ":x", "Lbl", "Lbl :", "a.b:", "ES: Nop", "Const: X DW 1",
        "TEXT: 'a'", "VAR: X DB 1"}) {
    Harness h;
    EXPECT_FALSE(Rest(DefineStatementLabel(h.Statement(statement).s))) << statement;
    EXPECT_EQ(h.Output(), "") << statement;
  }
}

TEST(LabelDefinitions, ProcedureLabels) {
  Harness h;
  EXPECT_EQ(Rest(DefineStatementLabel(h.Statement("Draw:: Mov AX,1").s)), 6u);
  EXPECT_EQ(h.LabelType("DRAW"), labels::kTypeProcDefined);
  EXPECT_EQ(h.s.operands.pass.scopes.Prefix(), "Draw_");
  // "^" is the scope prefix.
  EXPECT_EQ(Rest(DefineStatementLabel(h.Statement("^Loop: Dec CX").s)), 6u);
  // The scope opened by Draw is part of the recorded name, so the lookup needs DRAW_LOOP.
  EXPECT_EQ(h.LabelType("DRAW_LOOP"), labels::kTypeCodeLabel);
  EXPECT_EQ(Rest(DefineStatementLabel(h.Statement("Fast:. Ret").s)), 6u);
  EXPECT_EQ(h.LabelType("FAST"), labels::kTypeProcDefined);
  EXPECT_EQ(h.s.operands.pass.scopes.Prefix(), "Draw_");
  EXPECT_EQ(h.Output(), Lines({"Draw:", "Draw_Loop:", "Fast:"}));
}

TEST(LabelDefinitions, CalledProcedureBecomesDefined) {
  Harness h;
  // Stands for a call met before the definition. Defining the procedure must then change the type
  // without a warning.
  h.s.labels.DefineLabel("PLOT", labels::kTypeProcUsed, labels::kNoOffset, 0);
  EXPECT_TRUE(Rest(DefineStatementLabel(h.Statement("Plot::").s)));
  EXPECT_EQ(h.LabelType("PLOT"), labels::kTypeProcDefined);
  EXPECT_EQ(h.warnings(), 0u);
}

TEST(LabelDefinitions, TildeTextInTheName) {
  Harness h;
  CopyText("Pre", h.s.operands.pass.tilde_text.data(), h.s.operands.pass.tilde_text.size());
  EXPECT_TRUE(Rest(DefineStatementLabel(h.Statement("~X:").s)));
  EXPECT_EQ(h.Output(), Lines({"PreX:"}));
  EXPECT_EQ(h.LabelType("PREX"), labels::kTypeCodeLabel);
}

TEST(LabelDefinitions, LibraryModeRecordsWithoutWriting) {
  Harness h;
  h.s.file.name.library_mode = true;
  // With emission off, an ordinary label is still recorded although its line is dropped.
  h.s.procedures.emit_enabled = false;
  EXPECT_TRUE(Rest(DefineStatementLabel(h.Statement("Skipped: Nop").s)));
  EXPECT_EQ(h.LabelType("SKIPPED"), labels::kTypeCodeLabel);
  // An unused procedure stays dropped and unrecorded; its scope opens.
  EXPECT_TRUE(Rest(DefineStatementLabel(h.Statement("Unused::").s)));
  EXPECT_EQ(h.LabelType("UNUSED"), 0u);
  EXPECT_EQ(h.s.operands.pass.scopes.Prefix(), "Unused_");
  // A used one switches emission on and is written.
  h.s.labels.DefineLabel("USED", labels::kTypeProcUsed, labels::kNoOffset, 0);
  EXPECT_TRUE(Rest(DefineStatementLabel(h.Statement("Used::").s)));
  // The switch happens during the definition, early enough for the label line of Used itself to be
  // written.
  EXPECT_TRUE(h.s.procedures.emit_enabled);
  EXPECT_EQ(h.LabelType("USED"), labels::kTypeProcDefined);
  EXPECT_EQ(h.Output(), Lines({"Used:"}));
}

TEST(With, OpensAScopeUntilEndwith) {
  Harness h;
  EXPECT_EQ(OpenWith(h.Statement("WITH Screen").s), statement::Verdict::kEndsLine);
  EXPECT_EQ(h.s.operands.pass.scopes.Prefix(), "Screen_");
  EXPECT_TRUE(IsWithStatement(h.s));
  // "^" in the name is the enclosing scope.
  EXPECT_EQ(OpenWith(h.Statement("with ^Row").s), statement::Verdict::kEndsLine);
  // The rewritten name already carries the outer scope, so the prefix is that name with "_" added,
  // not both scopes joined again.
  EXPECT_EQ(h.s.operands.pass.scopes.Prefix(), "Screen_Row_");
  EXPECT_TRUE(CloseWith(h.Statement("ENDWITH").s));
  EXPECT_EQ(h.s.operands.pass.scopes.Prefix(), "Screen_");
  EXPECT_TRUE(CloseWith(h.Statement("EndWith").s));
  EXPECT_EQ(h.s.operands.pass.scopes.depth(), 0u);
  EXPECT_FALSE(CloseWith(h.Statement("ENDWITH X").s));
  EXPECT_EQ(h.Output(), "");
}

TEST(With, StatementFormsTranslateInsideTheScope) {
  for (std::string_view line : {"WITH Screen DO Nop // Inc AX", "WITH Screen do Nop // Inc AX",
                                "WITH Screen Nop // Inc AX"}) {
    Harness h;
    EXPECT_EQ(OpenWith(h.Statement(line).s), statement::Verdict::kEndsLine) << line;
    // Depth 0 shows that the scope was popped once the nested statements, "//" parts included,
    // were done.
    EXPECT_EQ(h.s.operands.pass.scopes.depth(), 0u) << line;
    EXPECT_EQ(h.Output(), Lines({"Nop", "Inc AX"})) << line;
  }
}

TEST(With, SlashesGoOnInsideTheScope) {
  Harness h;
  EXPECT_EQ(OpenWith(h.Statement("WITH Screen//Mov AX,^X").s), statement::Verdict::kGoOn);
  EXPECT_EQ(h.s.operands.pass.scopes.Prefix(), "Screen_");
  EXPECT_EQ(h.Output(), "");
  // WITH must be followed by a blank, so a longer word is not taken for it.
  EXPECT_EQ(OpenWith(h.Statement("WITHOUT x").s), statement::Verdict::kNotClaimed);
}

TEST(ReturnLabels, DefineTheLabelAndBecomeRet) {
  const struct {
    std::string_view statement;
    std::string out;
    std::string_view passed;
    std::string_view reference;
  } cases[] = {
      {"RET", Lines({"QXC_RET1:"}), "RET", "QXC_RET1"},
      {"ret", Lines({"QXC_RET1:"}), "ret", "QXC_RET1"},
      {"RETC", Lines({"QXC_RETC1:", "Clc"}), "RET", "QXC_RETC1"},
      {"rets", Lines({"QXC_RETS1:", "Stc"}), "RET", "QXC_RETS1"},
  };
  for (const auto& c : cases) {
    Harness h;
    EXPECT_TRUE(WriteReturnLabel(h.Statement(c.statement).s)) << c.statement;
    // RET keeps the spelling of the source because nothing is rewritten; RETC and RETS become
    // "RET" in capitals.
    EXPECT_EQ(h.Current(), c.passed) << c.statement;
    EXPECT_EQ(h.Output(), c.out) << c.statement;
    // A jump to RET, RETC or RETS names the latest such statement.
    std::string jump = "Jc ";
    jump += c.statement;
    EXPECT_EQ(control::RewriteOperandCopy(h.s, jump), "Jc " + std::string(c.reference));
  }
  for (std::string_view statement : {"RET 4", "RETF", "RETN"}) {
    Harness h;
    // The whole statement is compared, so an operand or a longer mnemonic leaves it unclaimed.
    EXPECT_FALSE(WriteReturnLabel(h.Statement(statement).s)) << statement;
    EXPECT_EQ(h.Current(), statement);
  }
}

TEST(ReturnLabels, CountersRunPerKind) {
  Harness h;
  for (std::string_view statement : {"RET", "RETC", "RET", "RETC", "RETS"}) {
    WriteReturnLabel(h.Statement(statement).s);
  }
  // RET and RETC both reach 2 while RETS starts at 1; one shared counter would have numbered the
  // labels 1 to 5.
  EXPECT_EQ(h.Output(), Lines({"QXC_RET1:", "QXC_RETC1:", "Clc", "QXC_RET2:", "QXC_RETC2:", "Clc",
                               "QXC_RETS1:", "Stc"}));
}

}  // namespace
}  // namespace qndx::translate
