/*
 * Calls the statement translators one at a time, without the dispatcher, and checks what each
 * leaves behind: its return value, the rewritten current statement, the label records and the
 * session's settings. Statement() loads a text and returns the harness, so its session can be
 * handed straight to a translator. Session state lasts from one Statement() to the next, and
 * several tests depend on that order: a call before the PROC it enables, or a PROC before its
 * ENDP. Output is mostly expected to stay empty, because a statement that passes through is
 * written by the caller.
 */
#include "translate/procedures.h"

#include <gtest/gtest.h>

#include "labels/label_store.h"
#include "translate/procedures_test_harness.h"

namespace qndx::translate {
namespace {

using testing::Harness;
using testing::Lines;

// " NEAR" is added only where nothing follows PROC; "far" or a USES clause leaves the header
// alone. The name Proc1 must not be taken for the keyword, so PROC1 is what gets recorded.
TEST(Proc, HeaderDefinesTheProcedureAndOpensItsScope) {
  const struct {
    std::string_view statement;
    std::string_view passed;
    std::string_view name;
  } cases[] = {
      {"Main PROC", "Main PROC NEAR", "MAIN"},
      {"Draw proc far", "Draw proc far", "DRAW"},
      {"Proc1 PROC", "Proc1 PROC NEAR", "PROC1"},
      {"Put PROC USES AX", "Put PROC USES AX", "PUT"},
  };
  for (const auto& c : cases) {
    Harness h;
    EXPECT_EQ(TranslateProc(h.Statement(c.statement).s), statement::Verdict::kPassThrough) << c.statement;
    EXPECT_EQ(h.Current(), c.passed);
    EXPECT_EQ(h.LabelType(c.name), labels::kTypeProcDefined) << c.statement;
    EXPECT_EQ(h.s.operands.pass.scopes.depth(), 1u);
    // Passing through means the text stays in the current statement; writing it here as well would
    // put the header out twice.
    EXPECT_EQ(h.Output(), "");
  }
  // PROC counts only as a whole word outside quotes: a letter or an underscore after it makes it
  // part of another name.
  for (std::string_view statement : {"Mov AX,PROCS", "DB 'PROC'", "Call Proc_2"}) {
    Harness h;
    EXPECT_EQ(TranslateProc(h.Statement(statement).s), statement::Verdict::kNotClaimed) << statement;
  }
}

TEST(Proc, EndpClosesTheScope) {
  Harness h;
  TranslateProc(h.Statement("Main PROC").s);
  // The scope prefix keeps the spelling of the source, while the label record is found under MAIN.
  EXPECT_EQ(h.s.operands.pass.scopes.Prefix(), "Main_");
  EXPECT_TRUE(EndProcedure(h.Statement("Main ENDP").s));
  EXPECT_EQ(h.s.operands.pass.scopes.Prefix(), "_");
  // ENDP clears the emit flag outside library mode too, so the flag alone does not tell whether
  // code is dropped.
  EXPECT_FALSE(h.s.procedures.emit_enabled);
  EXPECT_FALSE(EndProcedure(h.Statement("Mov AX,ENDPOS").s));
}

TEST(Proc, LibraryModeEmitsOnlyUsedProcedures) {
  Harness h;
  h.s.file.name.library_mode = true;
  EXPECT_EQ(TranslateProc(h.Statement("Unused PROC").s), statement::Verdict::kDone);
  EXPECT_FALSE(h.s.procedures.emit_enabled);
  EXPECT_EQ(h.LabelType("UNUSED"), 0u);
  // The ENDP of a dropped procedure is still claimed, and no scope may stay open after it, or
  // later "^" names would get the wrong prefix.
  EXPECT_TRUE(EndProcedure(h.Statement("Unused ENDP").s));
  EXPECT_EQ(h.s.operands.pass.scopes.depth(), 0u);

  // The call has to come first: the used record it makes is what lets the PROC through and sets
  // the emit flag again.
  EXPECT_TRUE(MarkCalledProcedure(h.Statement("CALL Used").s));
  EXPECT_EQ(TranslateProc(h.Statement("Used PROC").s), statement::Verdict::kPassThrough);
  EXPECT_TRUE(h.s.procedures.emit_enabled);
  EXPECT_EQ(h.LabelType("USED"), labels::kTypeProcDefined);
  EXPECT_TRUE(EndProcedure(h.Statement("Used ENDP").s));
  EXPECT_FALSE(h.s.procedures.emit_enabled);
}

TEST(Calls, BangBecomesCallAndMarksTheProcedure) {
  Harness h;
  EXPECT_TRUE(RewriteBangCall(h.Statement("!Draw").s));
  EXPECT_EQ(h.Current(), "Call Draw");
  // Works on the statement as the rewrite left it, with no new load, so "Call Draw" must be
  // recognised in mixed case.
  EXPECT_TRUE(MarkCalledProcedure(h.s));
  EXPECT_EQ(h.LabelType("DRAW"), labels::kTypeProcUsed);
  // A later definition makes it defined, without a warning.
  h.s.labels.DefineLabel("Draw", labels::kTypeProcDefined, labels::kNoOffset, 0);
  EXPECT_EQ(h.LabelType("DRAW"), labels::kTypeProcDefined);
  // A call of a defined procedure keeps it defined.
  EXPECT_TRUE(MarkCalledProcedure(h.Statement("call draw").s));
  EXPECT_EQ(h.LabelType("DRAW"), labels::kTypeProcDefined);
  EXPECT_EQ(h.warnings(), 0u);

  // Neither form matches: one has no "!", the other has no space right after "Call".
  EXPECT_FALSE(RewriteBangCall(h.Statement("Call X").s));
  EXPECT_FALSE(MarkCalledProcedure(h.Statement("Calls X").s));
  EXPECT_EQ(h.Output(), "");
}

TEST(DotStatements, ProcedureRecords) {
  Harness h;
  EXPECT_TRUE(TranslateDotStatement(h.Statement(".COMPPROC Helper").s));
  EXPECT_TRUE(TranslateDotStatement(h.Statement(".defproc Other").s));
  EXPECT_EQ(h.LabelType("HELPER"), labels::kTypeProcUsed);
  EXPECT_EQ(h.LabelType("OTHER"), labels::kTypeProcDefined);
  // The names are recorded in upper case, also without case folding.
  h.s.labels.SetCaseFolding(false);
  EXPECT_TRUE(TranslateDotStatement(h.Statement(".COMPPROC mixed").s));
  EXPECT_EQ(h.LabelType("MIXED"), labels::kTypeProcUsed);
  // Unclaimed dot statements must go on to other handling. ".ALIGNED" shows that beginning with
  // ".ALIGN" is not enough.
  EXPECT_FALSE(TranslateDotStatement(h.Statement(".MODEL SMALL").s));
  EXPECT_FALSE(TranslateDotStatement(h.Statement(".ALIGNED").s));
  EXPECT_EQ(h.Output(), "");
}

TEST(DotStatements, AlignSettingIsCutTo16Characters) {
  Harness h;
  EXPECT_TRUE(TranslateDotStatement(h.Statement(".ALIGN=16").s));
  EXPECT_EQ(h.s.procedures.settings.alignment, "16");
  // Of the 20 characters the first 16 are kept, so the value ends in 6. The cut raises no failure:
  // the statement is still claimed.
  EXPECT_TRUE(TranslateDotStatement(h.Statement(".ALIGN=12345678901234567890").s));
  EXPECT_EQ(h.s.procedures.settings.alignment, "1234567890123456");
  EXPECT_EQ(h.Output(), "");
}

// A missing value becomes 4 and a missing fill becomes the configured align_filler; ".ALIGN , Nop"
// leaves out just the value. In the NASM form the mask gives the repeat count: 5 bytes into the
// section with 16, -5 & 15 is 11, and 5 + 11 reaches 16. That count is right for a one-byte fill.
TEST(DotStatements, AlignPerTarget) {
  enum class Target { kTasm, kTasmExe, kNasm };
  const struct {
    Target target;
    std::string_view statement;
    std::string_view filler;
    std::string out;
  } cases[] = {
      {Target::kTasm, ".ALIGN", "NOP", Lines({"While (($-START) MOD 4)", "NOP", "EndM"})},
      {Target::kTasm, ".ALIGN 16,DB 0", "NOP", Lines({"While (($-START) MOD 16)", "DB 0", "EndM"})},
      {Target::kTasm, ".ALIGN 2", "DB ?", Lines({"While (($-START) MOD 2)", "DB ?", "EndM"})},
      {Target::kTasm, ".ALIGN , Nop", "DB ?", Lines({"While (($-START) MOD 4)", "Nop", "EndM"})},
      {Target::kTasmExe, ".ALIGN 16", "NOP",
       Lines({"While (($-START_OF_SEG) MOD 16)", "NOP", "EndM"})},
      {Target::kNasm, ".ALIGN", "NOP", Lines({"TIMES (($$-$) & ((4)-1)) NOP"})},
      {Target::kNasm, ".align 16,DB 0", "NOP", Lines({"TIMES (($$-$) & ((16)-1)) DB 0"})},
      {Target::kNasm, ".ALIGN 8", "DB ?", Lines({"TIMES (($$-$) & ((8)-1)) DB ?"})},
  };
  for (const auto& c : cases) {
    Harness h;
    h.s.options.nasm_directives = c.target == Target::kNasm;
    // exe_kind decides which start symbol the While form measures from, START or START_OF_SEG.
    h.s.operands.settings.exe_kind = c.target == Target::kTasmExe ? 1 : 0;
    h.s.outputs.align_filler = c.filler;
    EXPECT_TRUE(TranslateDotStatement(h.Statement(c.statement).s)) << c.statement;
    EXPECT_EQ(h.Output(), c.out) << c.statement;
  }
}

TEST(Uses, NamesAreAppendedWithCommas) {
  Harness h;
  EXPECT_TRUE(TranslateUses(h.Statement("USES A").s));
  EXPECT_TRUE(TranslateUses(h.Statement("uses B,C").s));
  EXPECT_EQ(h.s.uses_list, "A,B,C");
  // Names already listed (also from the configuration) are not repeated.
  EXPECT_TRUE(TranslateUses(h.Statement("USES b,D,A").s));
  EXPECT_EQ(h.s.uses_list, "A,B,C,D");
  EXPECT_FALSE(TranslateUses(h.Statement("USESX").s));
  EXPECT_EQ(h.Output(), "");
}

TEST(Setout, AddsTheResultText) {
  Harness h;
  EXPECT_TRUE(TranslateSetout(h.Statement("SETOUT GetX = AX").s));
  // The "=" inside the parentheses belongs to the name; the one after them splits name from
  // result.
  EXPECT_TRUE(TranslateSetout(h.Statement("SETOUT Pick(a=b)=CX").s));
  const auto get_x = h.s.operands.functable.FindCall("GETX");
  ASSERT_TRUE(get_x);
  EXPECT_EQ(get_x->result, "AX");
  const auto pick = h.s.operands.functable.FindCall("PICK(A=B)");
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->result, "CX");
  // With folding off the name is stored as written, so it is looked up as "Lower" and not in upper
  // case.
  h.s.labels.SetCaseFolding(false);
  EXPECT_TRUE(TranslateSetout(h.Statement("SETOUT Lower=DX").s));
  EXPECT_TRUE(h.s.operands.functable.FindCall("Lower"));
  EXPECT_EQ(h.errors(), 0u);
}

// A faulty SETOUT is still claimed, so it cannot reach the output as code, and it adds nothing to
// the table. The "=" in "F(a=b)" does not count as the separator.
TEST(Setout, MissingEqualsIsAnError) {
  Harness h;
  EXPECT_TRUE(TranslateSetout(h.Statement("SETOUT GetX AX").s));
  EXPECT_TRUE(TranslateSetout(h.Statement("SETOUT F(a=b)").s));
  EXPECT_EQ(h.errors(), 2u);
  EXPECT_EQ(h.s.operands.functable.fill_level(), 0u);
  EXPECT_NE(h.host.console().find("Missing \"=\" in SETOUT"), std::string::npos);
}

}  // namespace
}  // namespace qndx::translate
