#include "control/operand_rewrite.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/text.h"
#include "control/test_session.h"

namespace qndx::control {
namespace {

class OperandRewriteTest : public ::testing::Test, public TestSession {
 protected:
  OperandRewriteTest() {
    PassNames& p = s.operands.pass;
    p.return_counters = {0, 2, 5};
    p.anonymous_locals = 4;
    p.lettered_locals[0] = 2;  // A
    s.source.usage_mark_counter = 3;
  }
  std::string Rewrite(std::string_view in) {
    std::array<char, kLineCapacity> buffer;
    CopyText(in, buffer.data(), buffer.size());
    RewriteOperand(s, buffer);
    return buffer.data();
  }
};

TEST_F(OperandRewriteTest, Replacements) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"^X", "_X"},
      {"'^'+^", "'^'+_"},
      {"~BX", "BX"},  // empty tilde text
      {"A ~ B", "A B"},
      {"\xAE", "QXC_SEU3"},
      {"WPT[BX+2]", "WORD PTR [BX+2]"},
      {"TPT[X]", "TBYTE PTR [X]"},
      {"DPT X", "DWORD PTR X"},
      {"bpt[si]+qpt[di]", "BYTE PTR [si]+QWORD PTR [di]"},
      // The first "PT[" decides; no letter stops every later prefix.
      {"XPT[SI]+WPT[DI]", "XPT[SI]+WPT[DI]"},
      {"'WPT[SI]'", "'WPT[SI]'"},
      {"OFS X", "OFFSET X"},
      {"ofs x+OFS y", "OFFSET x+OFFSET y"},
      {"'OFS'", "'OFS'"},
      {"OFSX,_OFS", "OFSX,_OFS"},
      {"SH L1", "SHORT L1"},
      {"RET", "QXC_RET1"},  // counter 0 is written as 1
      {"RETC", "QXC_RETC2"},
      {"x rets", "x QXC_RETS5"},
      {"RETX", "RETX"},
      {"@", "QXC_LOC_4"},
      {"@1", "QXC_LOC_5"},
      {"@-1", "QXC_LOC_3"},
      {"@--2", "QXC_LOC_6"},
      {"@0Ah", "QXC_LOC_14"},
      {"@a", "QXC_LOCA2"},
      {"@A2", "QXC_LOCA4"},
      // Anything may follow; only the first reference is rewritten.
      {"@@", "QXC_LOC_4@"},
      {"@x+@", "QXC_LOCX0+@"},
      {"'@'", "'@'"},
      {"ENDIF", "ENDIF"},  // no IF open
      {"JMP ENDIF", "JMP ENDIF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rewrite(c.in), c.out) << c.in;
    // The screen that lets plain operands skip the rewrite passes every
    // text that changes.
    if (std::string_view(c.in) != c.out) {
      EXPECT_TRUE(OperandRewriteMayApply(s, TextSummary(c.in))) << c.in;
    }
  }
  EXPECT_EQ(errors(), 0u);
  // Plain operands, and texts with some but not all of a rewrite's letters.
  for (const char* plain : {"AX", "0", "[SI+2]", "T", "FH", "OF", "'^~@'"}) {
    EXPECT_FALSE(OperandRewriteMayApply(s, TextSummary(plain))) << plain;
  }
}

TEST_F(OperandRewriteTest, StateDependentForms) {
  s.operands.pass.scopes.Push("Draw");
  CopyText("SI+", s.operands.pass.tilde_text.data(), kTildeCapacity);
  EXPECT_EQ(Rewrite("^X,~BX"), "Draw_X,SI+BX");
  s.operands.pass.scopes.Pop();
  EXPECT_EQ(Rewrite("^X"), "_X");

  s.options.nasm_syntax = true;
  EXPECT_EQ(Rewrite("WPT[BX+2]"), "WORD [BX+2]");
  EXPECT_EQ(Rewrite("DPT X"), "DWORD X");

  s.options.base_name = "PROG";
  EXPECT_EQ(Rewrite("@"), "PROG_LOC_4");

  // A later kind sees what an earlier one inserted.
  CopyText("OFS @", s.operands.pass.tilde_text.data(), kTildeCapacity);
  EXPECT_EQ(Rewrite("~"), "OFFSET PROG_LOC_4");
}

TEST_F(OperandRewriteTest, GrowthPastTheBoundIsRefused) {
  s.operands.pass.scopes.Push("Scope");
  const std::string long_text = std::string(500, 'x') + "^^^";
  std::array<char, kLineCapacity> buffer;
  CopyText(long_text, buffer.data(), buffer.size());
  EXPECT_FALSE(RewriteOperand(s, buffer));
  EXPECT_EQ(std::string(buffer.data()), long_text);
  EXPECT_EQ(errors(), 1u);

  // A small buffer bounds the text too.
  std::array<char, 8> small{};
  CopyText("OFS X", small.data(), small.size());
  EXPECT_FALSE(RewriteOperand(s, small));
  EXPECT_STREQ(small.data(), "OFS X");
}

TEST_F(OperandRewriteTest, CopyLeavesTheOriginal) {
  const std::string original = "SH @";
  EXPECT_EQ(RewriteOperandCopy(s, original), "SHORT QXC_LOC_4");
  EXPECT_EQ(original, "SH @");
}

}  // namespace
}  // namespace qndx::control
