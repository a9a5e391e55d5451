#include "control/case_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "control/condition_test_support.h"

namespace qndx::control {
namespace {

TEST(CaseStatement, Forms) {
  CheckAll({
      // Values and a closed range; the branch's statement, then the jump
      // to the end.
      {"CASE AL OF\n1,5..7: INC BX\nENDCASE",
       "Cmp AL,1\nJE  QXC_IF0\nCmp AL,5\nJB  QXC_CASE2\nCmp AL,7\nJA  QXC_CASE2\nQXC_IF0:\n"
       "INC BX\nJmp QXC_CASE1\nQXC_CASE2:\nQXC_CASE1:"},
      // A range that is not the last element jumps around itself.
      {"CASE AX\n3..4,9: nop\nENDCASE",
       "Cmp AX,3\nJB  QXC_IF1\nCmp AX,4\nJBE QXC_IF0\nQXC_IF1:\nCmp AX,9\nJNE QXC_CASE2\n"
       "QXC_IF0:\nnop\nJmp QXC_CASE1\nQXC_CASE2:\nQXC_CASE1:"},
      // Open bounds; ".." alone matches every value.
      {"CASE AL\n..9: nop\n10..: inc ax\n..: hlt\nENDCASE",
       "Cmp AL,9\nJA  QXC_CASE2\nQXC_IF0:\nnop\nJmp QXC_CASE1\nQXC_CASE2:\n"
       "Cmp AL,10\nJB  QXC_CASE3\nQXC_IF1:\ninc ax\nJmp QXC_CASE1\nQXC_CASE3:\n"
       "QXC_IF2:\nhlt\nJmp QXC_CASE1\nQXC_CASE4:\nQXC_CASE1:"},
      // A multi-line branch closed by END, ELSE up to ENDCASE.
      {"case bl of\n0:\ninc ax\ninc cx\nend\nelse\ndec ax\nendcase",
       "Test bl,bl\nJNE QXC_CASE2\nQXC_IF0:\ninc ax\ninc cx\nJmp QXC_CASE1\nQXC_CASE2:\ndec ax\n"
       "QXC_CASE1:"},
      // Jump branches leave a branch head expected.
      {"CASE AL\n'A'..'Z':>UPPER\n'0','1':>DIGIT\nENDCASE",
       "Cmp AL,'A'\nJB  QXC_IF0\nCmp AL,'Z'\nJBE UPPER\nQXC_IF0:\nCmp AL,'0'\nJE  DIGIT\n"
       "Cmp AL,'1'\nJE  DIGIT\nQXC_CASE1:"},
      // The branch statement takes the rest of the line.
      {"CASE CX\n1: inc ax // inc bx\nENDCASE",
       "Cmp CX,1\nJNE QXC_CASE2\nQXC_IF0:\ninc ax\ninc bx\nJmp QXC_CASE1\nQXC_CASE2:\nQXC_CASE1:"},
      // ELSE at once: every statement up to ENDCASE is unconditional.
      {"CASE AX\nELSE\ninc bx\nENDCASE", "inc bx\nQXC_CASE1:"},
      // The expression is evaluated once; branches test its value.
      {"CASE LODSB OF\n1: nop\n2: hlt\nENDCASE",
       "LODSB\nCmp AL,1\nJNE QXC_CASE2\nQXC_IF0:\nnop\nJmp QXC_CASE1\nQXC_CASE2:\n"
       "Cmp AL,2\nJNE QXC_CASE3\nQXC_IF1:\nhlt\nJmp QXC_CASE1\nQXC_CASE3:\nQXC_CASE1:"},
      // A colon inside brackets, parentheses or quotes is no branch colon.
      {"CASE AL\n[ES:DI],(A:B),':': nop\nENDCASE",
       "Cmp AL,[ES:DI]\nJE  QXC_IF0\nCmp AL,(A:B)\nJE  QXC_IF0\nCmp AL,':'\nJNE QXC_CASE2\n"
       "QXC_IF0:\nnop\nJmp QXC_CASE1\nQXC_CASE2:\nQXC_CASE1:"},
      // END with no CASE open is the assembler's END.
      {"END", "END"},
  });
}

TEST(CaseStatement, Nesting) {
  CheckAll({
      {"CASE AL\n1:\nCASE BL\n2: nop\nELSE\nhlt\nENDCASE\nEND\nENDCASE",
       "Cmp AL,1\nJNE QXC_CASE2\nQXC_IF0:\nCmp BL,2\nJNE QXC_CASE4\nQXC_IF1:\nnop\n"
       "Jmp QXC_CASE3\nQXC_CASE4:\nhlt\nQXC_CASE3:\nJmp QXC_CASE1\nQXC_CASE2:\nQXC_CASE1:"},
  });
  // Fifteen CASE structures may be open; the sixteenth is refused and its
  // branch heads are ordinary statements.
  std::string source;
  for (int i = 0; i < 16; ++i) source += "CASE AX\nELSE\n";
  source += "nop\n";
  for (int i = 0; i < 16; ++i) source += "ENDCASE\n";
  SourceHarness h;
  const std::string out = h.Compile(source);
  // "Too many CASE!", its ELSE without IF, and the sixteenth ENDCASE.
  EXPECT_EQ(h.errors(), 3u);
  EXPECT_NE(out.find("QXC_CASE15:"), std::string::npos);
  EXPECT_EQ(out.find("QXC_CASE16"), std::string::npos);
  EXPECT_EQ(OpenCaseCount(h.s), 0u);
}

TEST(CaseStatement, Diagnostics) {
  CheckAll({
      // A head without a colon is dropped and a head is still expected;
      // END where a head is expected is such a head.
      {"CASE AL\nINC BX\nEND\n1: nop\nENDCASE",
       "Cmp AL,1\nJNE QXC_CASE2\nQXC_IF0:\nnop\nJmp QXC_CASE1\nQXC_CASE2:\nQXC_CASE1:", 2},
      {"ENDCASE", "", 1},
      // Constant selectors: the match is an unconditional jump with a
      // warning, a mismatch emits nothing.
      {"CASE 3\n3: nop\n4: hlt\nENDCASE",
       "QXC_IF0:\nnop\nJmp QXC_CASE1\nQXC_CASE2:\nJmp QXC_CASE3\nQXC_IF1:\nhlt\nJmp QXC_CASE1\n"
       "QXC_CASE3:\nQXC_CASE1:",
       0, 1},
  });
  // The expression slot holds 127 characters.
  const std::string fits(127, 'X');
  SourceHarness ok;
  ok.Compile("CASE " + fits + "\nELSE\nENDCASE");
  EXPECT_EQ(ok.errors(), 0u);
  SourceHarness too_long;
  too_long.Compile("CASE " + fits + "Y\nENDCASE");
  EXPECT_EQ(too_long.errors(), 2u);  // the expression, then ENDCASE without CASE
}

TEST(CaseStatement, LabelCountersArePerPass) {
  SourceHarness h;
  h.Compile("CASE AX\n1: nop\nENDCASE");
  EXPECT_EQ(h.s.structure.pass.cases.label_counter, 2u);
  h.s.structure.ResetPass();
  EXPECT_EQ(h.s.structure.pass.cases.label_counter, 0u);
  EXPECT_FALSE(h.s.structure.pass.cases.awaiting_branch);
}

}  // namespace
}  // namespace qndx::control
