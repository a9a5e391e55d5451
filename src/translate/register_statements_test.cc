/*
 * Runs the translators on single statements and compares the written text, and for faulty input
 * the error count and the console message. Every case builds its own harness, so indent, label
 * counter and errors do not carry over from one to the next. The expected text is exact, down to
 * the letter case of operands and to blanks that are merely passed through.
 */
#include "translate/register_statements.h"

#include <gtest/gtest.h>

#include "translate/procedures_test_harness.h"

namespace qndx::translate {
namespace {

using testing::Harness;
using testing::Lines;

// Expected text of a template that holds two instructions: only the second carries the source tag,
// and it starts with one blank.
std::string Joined(std::string_view first, std::string_view second) {
  return std::string(first) + "\r\n " + std::string(second) + std::string(testing::kTag) + "\r\n";
}

TEST(RepCount, NumbersFromOneTo65535) {
  // length covers all that was read, signs and the hex suffix included, because TranslateRep uses
  // it to find the rest of the line. "--5" counts as 5, its two signs cancelling, while "A0h"
  // fails for want of a leading digit.
  const struct {
    std::string_view text;
    std::optional<uint32_t> count;
    size_t length;
  } cases[] = {
      {"3) Nop", 3, 1},
      {"0Ah)", 10, 3},
      {"0ffffh)", 65535, 6},
      {"--5)", 5, 3},
      {"65535)", 65535, 5},
      {"0)", std::nullopt, 0},
      {"-5)", std::nullopt, 0},
      {"65536)", std::nullopt, 0},
      {"70000)", std::nullopt, 0},
      {"10000h)", std::nullopt, 0},
      // Past 32 bits: must not wrap round to a small count.
      {"4294967297)", std::nullopt, 0},
      {"-4294967295)", std::nullopt, 0},
      {"100000000001h)", std::nullopt, 0},
      {"x)", std::nullopt, 0},
      {"A0h)", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const std::optional<RepCount> count = ReadRepCount(c.text);
    // Stops the test on a mismatch, so that the values below exist when they are read.
    ASSERT_EQ(count.has_value(), c.count.has_value()) << c.text;
    // Rows without a count have no length to compare; their 0 only fills the table.
    if (!count) continue;
    EXPECT_EQ(count->count, *c.count) << c.text;
    EXPECT_EQ(count->length, c.length) << c.text;
  }
}

TEST(Rep, TranslatesTheRestOfTheLineCountTimes) {
  Harness h;
  EXPECT_TRUE(TranslateRep(h.Statement("REP(2) Inc AX // Inc BX").s));
  // The rest of the line is repeated as a whole, so the two instructions alternate instead of each
  // appearing twice in a row.
  EXPECT_EQ(h.Output(), Lines({"Inc AX", "Inc BX", "Inc AX", "Inc BX"}));
  EXPECT_EQ(h.s.vstack.used(), 0u);
}

TEST(Rep, WrongCountsWriteNothing) {
  for (std::string_view line : {"REP(0) Nop", "REP(70000) Nop", "rep(x) Nop", "REP(-1) Nop"}) {
    Harness h;
    // A wrong count is still claimed, so the line is not offered to other translators after the
    // error.
    EXPECT_TRUE(TranslateRep(h.Statement(line).s)) << line;
    EXPECT_EQ(h.Output(), "") << line;
    EXPECT_EQ(h.errors(), 1u) << line;
  }
  Harness h;
  // Without "(" this is the processor's own repeat prefix and must be left alone.
  EXPECT_FALSE(TranslateRep(h.Statement("REP MovSB").s));
}

TEST(Rep, PrettyIndentRaisesTheRestOfTheLine) {
  Harness h;
  h.s.settings.pretty_indent = true;
  h.s.writer.set_indent_width(2);
  // Also shows that no blank is needed behind ")". The width goes from 2 to 5 and stays there
  // after the call.
  EXPECT_TRUE(TranslateRep(h.Statement("REP(1)Nop").s));
  EXPECT_EQ(h.s.writer.indent_width(), 5);
}

TEST(PushBlock, PushesTranslatesAndPopsInReverse) {
  Harness h;
  EXPECT_TRUE(TranslatePushBlock(h.Statement("PUSH(AX,BX) Inc CX // Dec DX").s));
  // Both statements behind the list lie between the pushes and the pops, not just the first.
  EXPECT_EQ(h.Output(), Lines({"PUSH AX", "PUSH BX", "Inc CX", "Dec DX", "POP BX", "POP AX"}));
  // The saved statement block has been taken off the virtual stack again.
  EXPECT_EQ(h.s.vstack.used(), 0u);
  // The statement block is restored.
  EXPECT_EQ(h.Current(), "PUSH(AX,BX) Inc CX // Dec DX");
}

TEST(PushBlock, ListIsRewrittenAsAnOperand) {
  Harness h;
  // With the scope open, ^X becomes Draw_X, and AS stands for three pushes. The pops must undo the
  // rewritten list in exact reverse order, which shows that both sides work from the same
  // expansion.
  h.s.operands.pass.scopes.Push("Draw");
  EXPECT_TRUE(TranslatePushBlock(h.Statement("PUSH(^X,AS) Nop").s));
  EXPECT_EQ(h.Output(), Lines({"PUSH Draw_X", "PUSHA", "PUSH ES", "PUSH DS", "Nop", "POP DS",
                               "POP ES", "POPA", "POP Draw_X"}));
}

TEST(PushBlock, LineLabelMarkDefinesANewLabelInsideTheBlock) {
  Harness h;
  // The mark is put only into the source line; the statement itself has none. The label therefore
  // proves that the source line is what gets searched.
  CopyText("PUSH(AX) Jmp \xAE", h.s.file.line_text, sizeof(h.s.file.line_text));
  // Starting at 4 makes the label end in 5, as the counter is raised before the name is made.
  h.s.source.usage_mark_counter = 4;
  EXPECT_TRUE(TranslatePushBlock(h.Statement("PUSH(AX) Nop").s));
  EXPECT_EQ(h.Output(), Lines({"PUSH AX", "QXC_SEU5:", "Nop", "POP AX"}));
  EXPECT_EQ(h.s.source.usage_mark_counter, 5u);
}

TEST(PushBlock, LineLabelMarkInsideQuotesIsText) {
  Harness h;
  CopyText("PUSH(AX) Mov AL,'\xAE'", h.s.file.line_text, sizeof(h.s.file.line_text));
  EXPECT_TRUE(TranslatePushBlock(h.Statement("PUSH(AX) Nop").s));
  EXPECT_EQ(h.Output(), Lines({"PUSH AX", "Nop", "POP AX"}));
  // A quoted mark must not use up a label number either.
  EXPECT_EQ(h.s.source.usage_mark_counter, 0u);
}

TEST(PushBlock, MissingCloseIsAnError) {
  Harness h;
  EXPECT_TRUE(TranslatePushBlock(h.Statement("PUSH(AX Nop").s));
  // No push may be left behind when the closing parenthesis is missing.
  EXPECT_EQ(h.Output(), "");
  EXPECT_EQ(h.errors(), 1u);
  EXPECT_NE(h.host.console().find("Found \"PUSH(\" without \")\""), std::string::npos);
}

TEST(SegmentAssignment, GoesThroughTheStack) {
  // The lower-case row keeps its letters in the output, and "SS= Seg Stack" loses just the one
  // blank behind "=".
  const struct {
    std::string_view statement;
    std::string out;
  } cases[] = {
      {"DS=CS", Lines({"Push CS", "Pop DS"})},
      {"es=ax", Lines({"Push ax", "Pop es"})},
      {"SS= Seg Stack", Lines({"Push Seg Stack", "Pop SS"})},
      {"GS=[BX]", Lines({"Push [BX]", "Pop GS"})},
  };
  for (const auto& c : cases) {
    Harness h;
    EXPECT_TRUE(TranslateSegmentAssignment(h.Statement(c.statement).s)) << c.statement;
    EXPECT_EQ(h.Output(), c.out) << c.statement;
  }
  // Refused in turn for an unknown register, a blank before "=", a missing value and a name of
  // three letters.
  for (std::string_view statement : {"XS=CS", "DS = CS", "DS=", "DSX=1"}) {
    Harness h;
    EXPECT_FALSE(TranslateSegmentAssignment(h.Statement(statement).s)) << statement;
  }
}

TEST(DoubleMoves, Forms) {
  // Where a segment override such as ES: is in the memory operand, its colon must not be taken for
  // the pair's. The LDDM and SDDM rows cover both ways of reaching the high word: "+2" inside a
  // bracket and "[2]" behind a plain name.
  const struct {
    std::string_view statement;
    std::string out;
  } cases[] = {
      {"LDDI DX:AX,12345678h",
       Lines({"Mov Word Ptr AX,(12345678h) AND 0FFFFh", "Mov Word Ptr DX,(12345678h) SHR 16"})},
      {"LDD DX:AX,[BX]", Lines({"Push Dword Ptr [BX]", "Pop Word Ptr AX", "Pop Word Ptr DX"})},
      {"ldd Hi:Lo,ES:[SI]",
       Lines({"Push Dword Ptr ES:[SI]", "Pop Word Ptr Lo", "Pop Word Ptr Hi"})},
      {"SDD [DI],DX:AX", Lines({"Push Word Ptr DX", "Push Word Ptr AX", "Pop Dword Ptr [DI]"})},
      {"SDD ES:Var,DX:AX", Lines({"Push Word Ptr DX", "Push Word Ptr AX", "Pop Dword Ptr ES:Var"})},
      {"LDDM DX:AX,[BX]", Lines({"Mov AX,Word Ptr [BX]", "Mov DX,Word Ptr [BX+2]"})},
      {"LDDM DX:AX,Var", Lines({"Mov AX,Word Ptr Var", "Mov DX,Word Ptr Var[2]"})},
      {"SDDM [DI],DX:AX", Lines({"Mov Word Ptr [DI],AX", "Mov Word Ptr [DI+2],DX"})},
      {"SDDM Var,DX:AX", Lines({"Mov Word Ptr Var,AX", "Mov Word Ptr Var[2],DX"})},
      // The pair splits outside brackets.
      {"LDD Tab[BX:2]:Lo,Src",
       Lines({"Push Dword Ptr Src", "Pop Word Ptr Lo", "Pop Word Ptr Tab[BX:2]"})},
      {"RMOV Var1,Var2", Lines({"Mov AX,Var2", "Mov Var1,AX"})},
      {"RMOV Var1:=Var2", Lines({"Mov AX,Var2", "Mov Var1,AX"})},
      {"RMOV(BX) Var1,Var2", Lines({"Mov BX,Var2", "Mov  Var1,BX"})},
      {"rmov(ES)Dst,Src", Lines({"Mov ES,Src", "Mov Dst,ES"})},
      {"SMOV ES,DS", Joined("Push DS", "Pop ES")},
      {"SMOV Var1:=Var2", Joined("Push Var2", "Pop Var1")},
  };
  for (const auto& c : cases) {
    Harness h;
    EXPECT_TRUE(TranslateDoubleMove(h.Statement(c.statement).s)) << c.statement;
    EXPECT_EQ(h.Output(), c.out) << c.statement;
    // Correct text alone is not enough: a valid form must not report anything on the side.
    EXPECT_EQ(h.errors(), 0u) << c.statement;
  }
}

TEST(DoubleMoves, MissingSeparatorsAreReportedAndDropped) {
  // A double move needs both separators: "LDD DX,AX" lacks the colon and "LDD DX:AX" the comma.
  // The LDDI and LDDM rows share the LDD message, and SDDM shares that of SDD.
  const struct {
    std::string_view statement;
    std::string_view text;
  } cases[] = {
      {"LDD DX,AX", "ERROR: Illegal usage of LDD"},
      {"LDD DX:AX", "ERROR: Illegal usage of LDD"},
      {"LDDI DX:AX", "ERROR: Illegal usage of LDD"},
      {"LDDM DXAX,[BX]", "ERROR: Illegal usage of LDD"},
      {"SDD [DI],AX", "ERROR: Illegal usage of SDD"},
      {"SDDM [DI]", "ERROR: Illegal usage of SDD"},
      {"RMOV Var1 Var2", "ERROR: Missing \",\" after RMOV!"},
      {"RMOV(BX Var1,Var2", "ERROR: Missing \")\" after RMOV!"},
      {"SMOV ES DS", "ERROR: Missing \",\" after SMOV!"},
  };
  for (const auto& c : cases) {
    Harness h;
    EXPECT_TRUE(TranslateDoubleMove(h.Statement(c.statement).s)) << c.statement;
    // The operands are checked before the first template, so no half of a move is written.
    EXPECT_EQ(h.Output(), "") << c.statement;
    EXPECT_EQ(h.errors(), 1u) << c.statement;
    EXPECT_NE(h.host.console().find(c.text), std::string::npos) << c.statement;
  }
  // "LDDX" and "RMOVE" begin like known keywords but have another letter where the blank should
  // be, so they must be passed on.
  for (std::string_view statement : {"LDDX A:B,C", "Mov AX,BX", "RMOVE A,B"}) {
    Harness h;
    EXPECT_FALSE(TranslateDoubleMove(h.Statement(statement).s)) << statement;
  }
}

}  // namespace
}  // namespace qndx::translate
