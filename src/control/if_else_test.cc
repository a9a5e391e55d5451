/*
 * Compiles small sources and compares the generated assembler text, which fixes both the jumps
 * chosen and the label numbers. The cases cover block IFs, branches dropped at compile time,
 * one-line forms, ENDIF used as an operand, and structure errors. Further tests drive a harness or
 * the whole compiler to check the nesting limit, the state left between compilations, indentation,
 * and numbering over two passes.
 */
#include "control/if_else.h"

#include <gtest/gtest.h>

#include <string>

#include "control/condition_test_support.h"
#include "control/generated_names.h"
#include "control/skip.h"
#include "driver/driver.h"

namespace qndx::control {
namespace {

TEST(IfStatements, BlockIfAndElse) {
  // Numbers start at 0 in each case, and both IF and ELSE draw one. In the nested case the outer
  // IF has 0, the inner IF 1 and the inner ELSE 2, so QXC_IF0 is defined last.
  CheckAll({
      {"IF AX = 1\nInc BX\nENDIF", "Cmp AX,1\nJNE QXC_IF0\nInc BX\nQXC_IF0:"},
      {"IF AX = 1\nInc BX\nELSE\nDec BX\nENDIF",
       "Cmp AX,1\nJNE QXC_IF0\nInc BX\nJMP QXC_IF1\nQXC_IF0:\nDec BX\nQXC_IF1:"},
      // The condition comes from the upper-cased statement.
      {"if ax = 1 then\nnop\nendif", "Cmp AX,1\nJNE QXC_IF0\nnop\nQXC_IF0:"},
      {"IFS AX < 0\nnop\nENDIF", "Test AX,AX\nJGE QXC_IF0\nnop\nQXC_IF0:"},
      {"IFN AX = 0\nnop\nENDIF", "Test AX,AX\nJE  QXC_IF0\nnop\nQXC_IF0:"},
      // ELSE with statements on its line.
      {"IF AX = 1\nInc BX\nELSE Dec BX // Dec CX\nENDIF",
       "Cmp AX,1\nJNE QXC_IF0\nInc BX\nJMP QXC_IF1\nQXC_IF0:\nDec BX\nDec CX\nQXC_IF1:"},
      {"IF AX = 1 // Inc BX // ELSE // Dec BX // ENDIF // nop",
       "Cmp AX,1\nJNE QXC_IF0\nInc BX\nJMP QXC_IF1\nQXC_IF0:\nDec BX\nQXC_IF1:\nnop"},
      // Nesting.
      {"IF AX = 1\nIF BX = 2\nnop\nELSE\nhlt\nENDIF\nENDIF",
       "Cmp AX,1\nJNE QXC_IF0\nCmp BX,2\nJNE QXC_IF1\nnop\nJMP QXC_IF2\nQXC_IF1:\nhlt\n"
       "QXC_IF2:\nQXC_IF0:"},
  });
}

TEST(IfStatements, BranchesDecidedAtCompileTime) {
  // Lines such as A, B and C pass through unchanged, so the output shows directly which branch
  // survived.
  CheckAll({
      {"IF 1 = 2\nA\nELSE\nB\nENDIF\nC", "B\nC"},
      {"IF 2 = 2\nA\nELSE\nB\nENDIF\nC", "A\nC"},
      {"IF 1 = 2\nA\nENDIF\nC", "C"},
      // Nested IFs inside the skipped part count; one-line forms do not.
      {"IF 1 = 2\nIFN X\nA\nELSE\nA2\nENDIF\nB\nELSE\nC\nENDIF", "C"},
      {"IF 1 = 2\nIF X = 1 THEN L1\nIF Y THENCMD INC AX\nIF Y DO INC AX\nA\nELSE\nC\nENDIF", "C"},
      {"IF 1 = 2\nIF X = 1 THEN\nENDIF\nELSE\nC\nENDIF", "C"},
      {"IF 1 = 2\nIF X = 1 // nop\nENDIF\nELSE\nC\nENDIF", "C"},
      {"IF 1 = 2\nIF X // ENDIF\nELSE\nC\nENDIF", "C"},
      {"IF 1 = 2\nWHILE X DO IF Y // ENDIF\nELSE\nC\nENDIF", "C"},
      // A name ending in DO is no DO.
      {"IF 1 = 2\nIF UNDO = 1\nENDIF\nELSE\nC\nENDIF", "C"},
      // Labels, macro definitions and the one-line repetitions are skipped whole.
      {"IF 1 = 2\nL1: ENDIF\nC", "C"},
      {"IF 1 = 2\n#M ENDIF\nREP(3) ENDIF\nLOOP(2) ENDIF\nENDIF\nC", "C"},
      // A raw assembler section inside the skipped part.
      {"IF 1 = 2\n.ASM\nENDIF\nELSE\n.QDX\nENDIF\nC", "C"},
      {"IF 1 = 2\n.QDX OFF\nENDIF\n.Qdx on\nENDIF\nC", "C"},
      // Skipping that starts and ends within one line.
      {"IF 1 = 2 // A // ENDIF // B", "B"},
      {"IF 2 = 2 // A // ELSE // B // ENDIF // C", "A\nC"},
      {"IF 1 = 2\nA\nELSE//X\nENDIF", "X"},
      {"IF 1 = 2\nA\nELSE X // Y\nENDIF", "X\nY"},
      {"IF 1 = 2\nA // ENDIF // B", "B"},
      // The labels that were not needed still take their numbers.
      {"IF 1 = 2\nELSE\nENDIF\nIF AX = 0\nENDIF", "Test AX,AX\nJNE QXC_IF2\nQXC_IF2:"},
  });
}

TEST(IfStatements, OneLineForms) {
  // A THEN jump is taken when the condition holds (JE for AX = 0). THENCMD and DO need the
  // opposite jump (JNE), since it leads round the statement.
  CheckAll({
      {"IF AX = 0 THEN EXIT", "Test AX,AX\nJE  EXIT"},
      {"IF 1 = 1 THEN EXIT", "Jmp EXIT"},
      {"IF 1 = 2 THEN EXIT", ""},
      {"IF AX = 0 THEN exit_here", "Test AX,AX\nJE  exit_here"},
      {"IF CX = 0 THENCMD MOV AX,1 // MOV BX,2",
       "Test CX,CX\nJNE QXC_IF0\nMOV AX,1\nMOV BX,2\nQXC_IF0:"},
      {"IF CX = 0 DO INC AX", "Test CX,CX\nJNE QXC_IF0\nINC AX\nQXC_IF0:"},
      {"IF CX = 0 do inc ax // inc bx", "Test CX,CX\nJNE QXC_IF0\ninc ax\ninc bx\nQXC_IF0:"},
      // The condition of a one-line statement is taken as written.
      {"IF x = 0 THENCMD nop", "Cmp x,0\nJNE QXC_IF0\nnop\nQXC_IF0:"},
      {"IF 1 = 2 THENCMD INC AX\nB", "B"},
      {"IF 1 = 1 THENCMD INC AX\nB", "INC AX\nB"},
      {"IF 1 = 2 THENCMD A // ELSE B\nC", "B\nC"},
      {"IF X THENCMD", "Cmp X,0\nJE  QXC_IF0\nQXC_IF0:", 0, 1},
      // A DO after the "//" belongs to the next statement.
      {"IF AX = 0 // WHILE BX DO INC BX\nENDIF",
       "Test AX,AX\nJNE QXC_IF0\nQXC_IF1:\nTest BX,BX\nJE  QXC_IF2\nINC BX\nJmp QXC_IF1\n"
       "QXC_IF2:\nQXC_IF0:"},
  });
}

TEST(IfStatements, EndifAsAnOperand) {
  // As an operand, ENDIF stands for the pending label of the innermost open IF: 0 in the then
  // part, 1 after the ELSE. With no IF open it stays as written. IF ... THEN opens no level, so
  // its ENDIF means the enclosing IF.
  CheckAll({
      {"JZ ENDIF", "JZ ENDIF"},
      {"IF AX = 1\nJZ ENDIF\nELSE\nJZ ENDIF\nENDIF",
       "Cmp AX,1\nJNE QXC_IF0\nJZ QXC_IF0\nJMP QXC_IF1\nQXC_IF0:\nJZ QXC_IF1\nQXC_IF1:"},
      {"IF AX = 1\nIF BX = 2 THEN ENDIF\nENDIF",
       "Cmp AX,1\nJNE QXC_IF0\nCmp BX,2\nJE  QXC_IF0\nQXC_IF0:"},
  });
}

TEST(IfStatements, Errors) {
  // An ELSE or ENDIF without an IF costs one error and emits nothing itself; the statements around
  // it are still translated.
  CheckAll({
      {"ELSE INC AX", "INC AX", 1},
      {"ENDIF\nnop", "nop", 1},
      {"IF AX = 1\nENDIF\nENDIF", "Cmp AX,1\nJNE QXC_IF0\nQXC_IF0:", 1},
  });
}

TEST(IfStatements, SixtyFourOpenIfs) {
  std::string source;
  for (int i = 0; i < 65; ++i) source += "IF AX = 1\n";
  // A condition and body of its own let the checks below tell this refused IF from the block IFs.
  source += "IF AX = 2 THENCMD nop\n";
  for (int i = 0; i < 65; ++i) source += "ENDIF\n";
  SourceHarness h;
  const std::string out = h.Compile(source);
  // The 65th and the one-line IF are refused; the 65th ENDIF finds no IF.
  EXPECT_EQ(h.errors(), 3u);
  // The 64 accepted IFs have the numbers 0 to 63. The refused ones emit nothing, so the innermost
  // label directly follows its jump.
  EXPECT_NE(out.find("JNE QXC_IF63\nQXC_IF63:"), std::string::npos) << out;
  EXPECT_EQ(out.find("QXC_IF64"), std::string::npos) << out;
  // The refused one-line IF drops its statement and also its own ENDIF, which would otherwise
  // close the 64th IF and raise the error count to 4.
  EXPECT_EQ(out.find("nop"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("QXC_IF0:")) << out;
}

TEST(IfStatements, CurrentIfLabel) {
  SourceHarness h;
  EXPECT_EQ(CurrentIfLabel(h.s), std::nullopt);
  // The two IFs take 0 and 1 and the ELSE takes 2, which becomes the pending number of the inner
  // IF.
  h.Compile("IF AX = 1\nIF BX = 1\nELSE");
  EXPECT_EQ(CurrentIfLabel(h.s), 2u);
  // The harness keeps open IFs between calls: this ENDIF closes the inner one, and the outer one
  // still waits with 0.
  h.Compile("ENDIF");
  EXPECT_EQ(CurrentIfLabel(h.s), 0u);
}

TEST(IfStatements, PrettyIndentation) {
  SourceHarness h;
  // The expected text shows both shifts. Else moves its label back by 3, from column 6 to 3, and
  // the one-line IF moves its statement on by 3, from 2 to 5.
  h.s.settings.pretty_indent = true;
  // The first line of a pass gets no indentation.
  EXPECT_EQ(h.Compile("nop\n   IF AX = 1\n   nop\n   ELSE\n   nop\n   ENDIF\n IF AX THENCMD nop"),
            "nop\n      Cmp AX,1\n      JNE QXC_IF0\n      nop\n      JMP QXC_IF1\n   QXC_IF0:\n"
            "      nop\n      QXC_IF1:\n  Test AX,AX\n  JE  QXC_IF2\n     nop\n  QXC_IF2:");
}

TEST(IfStatements, BothPassesNumberLabelsAlike) {
  MemoryHost host;
  host.AddFile("P.QX3", "IF AX = 1\r\nnop\r\nENDIF\r\nIF 1 = 2\r\nnop\r\nENDIF\r\n");
  Session s(host);
  RunCompiler(s, {"/2", "P.QX3"});
  // A missing output file becomes an empty text, so the expectations fail instead of an access to
  // an empty optional.
  const std::string out = host.FileContent("P.ASM").value_or("");
  EXPECT_NE(out.find("JNE QXC_IF0;"), std::string::npos) << out;
  EXPECT_NE(out.find("QXC_IF0:;"), std::string::npos) << out;
  // The source uses only the numbers 0 and 1. QXC_IF2 would appear if the second pass went on
  // counting where the first had stopped.
  EXPECT_EQ(out.find("QXC_IF2"), std::string::npos) << out;
  EXPECT_EQ(out.find("nop;[P.QX3#5]"), std::string::npos) << out;
}

}  // namespace
}  // namespace qndx::control
