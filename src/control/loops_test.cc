/*
 * Compiles short loop sources through the test harness and compares the whole assembler text that
 * comes out, so label numbers, jump choice and line order are all pinned. Most cases are table
 * rows of source and expected output, with an error count and target mode where they matter. The
 * limit tests drive a SourceHarness directly, because they also look at the error count and at how
 * many structures are left open. Labels count from QXC_IF0 again for each case.
 */
#include "control/loops.h"

#include <gtest/gtest.h>

#include <string>

#include "control/condition_test_support.h"

namespace qndx::control {
namespace {

constexpr auto kPmode = output::TargetMode::kPmode;

// The jump mirrors the modifier letters: E includes the end value, S compares signed, F moves the
// test to the top with the jump inverted. "FOR I=0 TO 10" runs the body for 0 to 9, since JB fails
// at 10, while FORE uses JBE and also runs it for 10. A step of 1 becomes Inc or Dec, any other
// step Add or Sub. With F the exit label is numbered before the top label, so QXC_IF0 stands at
// the end.
TEST(ForLoops, VariableLoops) {
  CheckAll({
      {"FOR I=0 TO 10\nnop\nNEXT", "Mov I,0\nQXC_IF0:\nnop\nInc I\nCmp I,10\nJB QXC_IF0"},
      {"FORE I=0 TO 10\nNEXT", "Mov I,0\nQXC_IF0:\nInc I\nCmp I,10\nJBE QXC_IF0"},
      {"FORS I=0 TO 10\nNEXT", "Mov I,0\nQXC_IF0:\nInc I\nCmp I,10\nJL QXC_IF0"},
      {"FORSE I=0 TO 10\nNEXT", "Mov I,0\nQXC_IF0:\nInc I\nCmp I,10\nJLE QXC_IF0"},
      {"FOR I=10 DOWNTO 0 STEP 2\nNEXT", "Mov I,10\nQXC_IF0:\nSub I,2\nCmp I,0\nJA QXC_IF0"},
      {"FORE I=10 DOWNTO 1\nNEXT", "Mov I,10\nQXC_IF0:\nDec I\nCmp I,1\nJAE QXC_IF0"},
      {"FORS I := -5 TO 5 STEP 5\nNEXT", "Mov I,-5\nQXC_IF0:\nAdd I,5\nCmp I,5\nJL QXC_IF0"},
      {"for si=0 to [n]\nnext", "Xor si,si\nQXC_IF0:\nInc si\nCmp si,[n]\nJB QXC_IF0"},
      // First test: the compare moves to the top.
      {"FORF I=5 TO 5\nnop\nNEXT",
       "Mov I,5\nQXC_IF1:\nCmp I,5\nJae QXC_IF0\nnop\nInc I\nJmp QXC_IF1\nQXC_IF0:"},
      {"FORFSE I=9 DOWNTO 0\nNEXT",
       "Mov I,9\nQXC_IF1:\nCmp I,0\nJl QXC_IF0\nDec I\nJmp QXC_IF1\nQXC_IF0:"},
      // Saving the variable around the body.
      {"FORP I=0 TO 3\nnop\nNEXT",
       "Mov I,0\nQXC_IF0:\nPush I\nnop\nPOP I\nInc I\nCmp I,3\nJB QXC_IF0"},
      // A one-line FOR.
      {"FOR I=0 TO 9 DO INC AX // INC BX",
       "Mov I,0\nQXC_IF0:\nINC AX\nINC BX\nInc I\nCmp I,9\nJB QXC_IF0"},
      {"FOR I=0 TO 9 DO\nnop\nNEXT", "Mov I,0\nQXC_IF0:\nnop\nInc I\nCmp I,9\nJB QXC_IF0"},
      // The rest of the line belongs to the last clause.
      {"FOR I=0 TO 10 // nop\nNEXT", "Mov I,0\nQXC_IF0:\nInc I\nCmp I,10\nnop\nJB QXC_IF0"},
      // Words in quotes are no clauses.
      {"FOR AL=' TO ' TO ' DO X'\nNEXT",
       "Mov AL,' TO '\nQXC_IF0:\nInc AL\nCmp AL,' DO X'\nJB QXC_IF0"},
      {"FOR AL=' STEP ' DOWNTO ' TO ' STEP ' DOWNTO '\nNEXT",
       "Mov AL,' STEP '\nQXC_IF0:\nSub AL,' DOWNTO '\nCmp AL,' TO '\nJA QXC_IF0"},
      // Without an end value there is no jump back.
      {"FOR I=1\nNEXT", "Mov I,1\nQXC_IF0:"},
      // A FOR that a closing text opens takes the entry of the loop it
      // closes, and a later FOR the same entry again.
      {"FOR I=0 TO 10//FOR J=1 TO 3\nnop\nNEXT\nNEXT\nFOR K=0 TO 2\nNEXT",
       "Mov I,0\nQXC_IF0:\nnop\nInc I\nCmp I,10\nMov J,1\nQXC_IF1:\nInc J\nCmp J,3\nJB "
       "QXC_IF0\nJB QXC_IF1\nMov K,0\nQXC_IF2:\nInc K\nCmp K,2\nJB QXC_IF2"},
  });
}

// The Pop lines of FORP and FORLP close entries of their own on the stack of
// PUSH lists: a bare POP after such loops still pops the list pushed before.
TEST(ForLoops, SavingLoopsKeepPushListsPaired) {
  CheckAll({
      {"PUSH AX\nFORLP(2)\nNEXT\nPOP",
       "PUSH AX\nMov CX,2\nQXC_IF0:\nPush CX\nPOP CX\nDec CX\nJNZ QXC_IF0\nPOP AX"},
      {"PUSH SI,DI\nFORPLP(2) I=0\nPUSH BX\nPOP\nNEXT\nFORP J=0 TO 1 DO nop\nPOP",
       "PUSH SI\nPUSH DI\nMov I,0\nMov CX,2\nQXC_IF0:\nPush I\nPush CX\nPUSH BX\nPOP BX\n"
       "POP CX\nPOP I\nDec CX\nJNZ QXC_IF0\nMov J,0\nQXC_IF1:\nPush J\nnop\nPOP J\nInc J\n"
       "Cmp J,1\nJB QXC_IF1\nPOP DI\nPOP SI"},
  });
}

// S closes with LOOP instead of Dec and JNZ, and F tests the count for zero first; without that
// test a count of 0 would wrap and run the body 65536 times in CX. Each 3 toggles the 32-bit
// counter, so "33" is back at CX. In 16-bit code LOOP needs the 67h address-size prefix to count
// in ECX, which PMODE output must not have.
TEST(ForLoops, CounterLoops) {
  CheckAll({
      {"FORL(100)\nnop\nNEXT", "Mov CX,100\nQXC_IF0:\nnop\nDec CX\nJNZ QXC_IF0"},
      {"FORLS(100)\nNEXT", "Mov CX,100\nQXC_IF0:\nLOOP QXC_IF0"},
      {"FORLF(N)\nNEXT",
       "Mov CX,N\nOr CX,CX\n JZ QXC_IF0\nQXC_IF1:\nDec CX\nJNZ QXC_IF1\nQXC_IF0:"},
      {"FORLFS(N)\nNEXT", "Mov CX,N\nJCXZ QXC_IF0\nQXC_IF1:\nLOOP QXC_IF1\nQXC_IF0:"},
      {"FORL3(N)\nNEXT", "Mov ECX,N\nQXC_IF0:\nDec ECX\nJNZ QXC_IF0"},
      {"FORL3S(N)\nNEXT", "Mov ECX,N\nQXC_IF0:\ndb 67h\nLOOP QXC_IF0"},
      {"FORL33(N)\nNEXT", "Mov CX,N\nQXC_IF0:\nDec CX\nJNZ QXC_IF0"},
      {"FORLF3S(N)\nNEXT", "Mov ECX,N\nJECXZ QXC_IF0\nQXC_IF1:\ndb 67h\nLOOP QXC_IF1\nQXC_IF0:"},
      {"FORLP(5)\nnop\nNEXT", "Mov CX,5\nQXC_IF0:\nPush CX\nnop\nPOP CX\nDec CX\nJNZ QXC_IF0"},
      {"FORPLP(5) I=0\nNEXT",
       "Mov I,0\nMov CX,5\nQXC_IF0:\nPush I\nPush CX\nPOP CX\nPOP I\nDec CX\nJNZ QXC_IF0"},
      {"FORL((N+1)*2)\nNEXT", "Mov CX,(N+1)*2\nQXC_IF0:\nDec CX\nJNZ QXC_IF0"},
      // PMODE counts in ECX.
      {"FORL(5)\nNEXT", "Mov ECX,5\nQXC_IF0:\nDec ECX\nJNZ QXC_IF0", 0, 0, kPmode},
      {"FORLS(5)\nNEXT", "Mov ECX,5\nQXC_IF0:\nLOOP QXC_IF0", 0, 0, kPmode},
      {"FORL3S(5)\nNEXT", "Mov ECX,5\nQXC_IF0:\nLOOP QXC_IF0", 0, 1, kPmode},
  });
}

// The padding stands between loading the counter and the top label, so it is run once and not on
// every round. The digit selects the boundary, 6 giving 16 and 2 giving 2, and a bare A gives 4.
// PMODE writes ALIGN where the other mode fills with NOPs counted from START.
TEST(ForLoops, Alignment) {
  CheckAll({
      {"FORA6 I=0 TO 9\nNEXT",
       "Mov I,0\nWhile (($-START) MOD 16)\nNOP\nEndM\nQXC_IF0:\nInc I\nCmp I,9\nJB QXC_IF0"},
      {"FORA6 I=0 TO 9\nNEXT", "Mov I,0\nALIGN 16\nQXC_IF0:\nInc I\nCmp I,9\nJB QXC_IF0", 0, 0,
       kPmode},
      {"FORA2L(3)\nNEXT", "Mov CX,3\nALIGN 2\nQXC_IF0:\nDec CX\nJNZ QXC_IF0"},
      // A followed by another letter: the default alignment, and the letter.
      {"FORAL(3)\nNEXT",
       "Mov CX,3\nWhile (($-START) MOD 4)\nNOP\nEndM\nQXC_IF0:\nDec CX\nJNZ "
       "QXC_IF0"},
      {"FORAL(3)\nNEXT", "Mov ECX,3\nALIGN 4\nQXC_IF0:\nDec ECX\nJNZ QXC_IF0", 0, 0, kPmode},
  });
}

// Words that merely begin with FOR must pass through unchanged and without an error, whereas a
// NEXT with no open loop is one error and writes nothing.
TEST(ForLoops, NotAForAndLimits) {
  CheckAll({
      {"FORMAT", "FORMAT"},
      {"FORWARD X", "FORWARD X"},
      {"NEXT", "", 1},
  });
  {
    std::string source;
    // Counts 0 to 11 make twelve loops, one more than can be open, so only the last is refused.
    for (int i = 0; i < 12; ++i) source += "FORL(" + std::to_string(i) + ")\n";
    SourceHarness h;
    const std::string out = h.Compile(source);
    EXPECT_EQ(h.errors(), 1u);
    // The twelfth FOR is handed back and written as it stands.
    EXPECT_TRUE(out.ends_with("Mov CX,11\nQXC_IF11:\nFORL(11)")) << out;
    // The refused FOR must not have taken an entry.
    EXPECT_EQ(h.s.structure.pass.fors.depth(), 11u);
  }
  {
    SourceHarness h;
    // The end value is cut from 260 digits to 246, which with the six characters of "Cmp I," makes
    // a line of 252. The one error must not cost the loop its closing jump.
    const std::string out = h.Compile("FOR I=0 TO " + std::string(260, '9') + "\nNEXT");
    EXPECT_EQ(h.errors(), 1u);
    EXPECT_TRUE(out.ends_with("Cmp I," + std::string(246, '9') + "\nJB QXC_IF0")) << out;
  }
  {
    // A closing text too long to keep: NEXT closes the loop with nothing,
    // and the next FOR is whole.
    SourceHarness h;
    // The name would occur in the POP, the Inc and the Cmp, so the closing text needs over 600
    // characters. The Push at the top is already written by then and stays in the output.
    const std::string v(200, 'V');
    const std::string out =
        h.Compile("FORP " + v + "=0 TO 1 STEP 1\nnop\nNEXT\nFOR I=0 TO 3\nNEXT");
    EXPECT_EQ(h.errors(), 1u);
    EXPECT_TRUE(out.ends_with("Push " + v + "\nnop\nMov I,0\nQXC_IF1:\nInc I\nCmp I,3\nJB QXC_IF1"))
        << out;
    // NEXT has to remove the entry even though it had no text to write; otherwise the second NEXT
    // would close the wrong loop.
    EXPECT_TRUE(h.s.structure.pass.fors.empty());
  }
}

// The condition is compiled as its inverse, jumping to the exit label when it fails, so "AX < 10"
// gives JAE, or JGE with S. A constant condition is decided at once: "1 = 2" leaves a plain jump
// out and "1 = 1" no test, though the exit label is still written. DO with nothing behind it opens
// a block that needs ENDWHILE.
TEST(WhileLoops, BlockAndOneLine) {
  CheckAll({
      {"WHILE AX < 10\nInc AX\nENDWHILE",
       "QXC_IF0:\nCmp AX,10\nJAE QXC_IF1\nInc AX\nJmp QXC_IF0\nQXC_IF1:"},
      {"WHILE AX < 10 DO\nInc AX\nENDWHILE",
       "QXC_IF0:\nCmp AX,10\nJAE QXC_IF1\nInc AX\nJmp QXC_IF0\nQXC_IF1:"},
      {"WHILES AX < 10\nENDWHILE", "QXC_IF0:\nCmp AX,10\nJGE QXC_IF1\nJmp QXC_IF0\nQXC_IF1:"},
      {"WHILE 1 = 2\nENDWHILE", "QXC_IF0:\nJmp QXC_IF1\nJmp QXC_IF0\nQXC_IF1:"},
      {"WHILE 1 = 1\nENDWHILE", "QXC_IF0:\nJmp QXC_IF0\nQXC_IF1:"},
      {"WHILE AX < 10 DO INC AX",
       "QXC_IF0:\nCmp AX,10\nJAE QXC_IF1\nINC AX\nJmp QXC_IF0\nQXC_IF1:"},
      {"WHILE AX < 10 DOCMD inc ax // inc bx",
       "QXC_IF0:\nCmp AX,10\nJAE QXC_IF1\ninc ax\ninc bx\nJmp QXC_IF0\nQXC_IF1:"},
      {"WHILE AX = 1 AND BX = 2 DO nop",
       "QXC_IF0:\nCmp AX,1\nJNE QXC_IF1\nCmp BX,2\nJNE QXC_IF1\nnop\nJmp QXC_IF0\nQXC_IF1:"},
      // Nested one-line loops keep their own labels.
      {"WHILE AX DO WHILE BX DO nop",
       "QXC_IF0:\nTest AX,AX\nJE  QXC_IF1\nQXC_IF2:\nTest BX,BX\nJE  QXC_IF3\nnop\nJmp QXC_IF2\n"
       "QXC_IF3:\nJmp QXC_IF0\nQXC_IF1:"},
      // A DO behind the "//" belongs to the later statement.
      {"WHILE AX // FOR I=0 TO 2 DO nop\nENDWHILE",
       "QXC_IF0:\nTest AX,AX\nJE  QXC_IF1\nMov I,0\nQXC_IF2:\nnop\nInc I\nCmp I,2\nJB "
       "QXC_IF2\nJmp QXC_IF0\nQXC_IF1:"},
      {"WHILEX AX", "WHILEX AX"},
      {"ENDWHILE", "", 1},
  });
  // Of 33 nested loops the last is one too many; it costs one error and leaves the 32 open ones
  // alone.
  std::string source;
  for (int i = 0; i < 33; ++i) source += "WHILE AX\n";
  SourceHarness h;
  h.Compile(source);
  EXPECT_EQ(h.errors(), 1u);
  EXPECT_EQ(h.s.structure.pass.whiles.depth(), 32u);
}

// The jump back is taken while the condition is false, so "AX = 0" ends in JNE, and the letter N
// turns that round to JE. "UNTIL 1 = 2" can't come true and jumps back unconditionally, while
// "UNTIL 1 = 1" writes no jump.
TEST(RepeatLoops, RepeatUntil) {
  CheckAll({
      {"REPEAT\nInc AX\nUNTIL AX = 0", "QXC_IF0:\nInc AX\nTest AX,AX\nJNE QXC_IF0"},
      {"REPEAT Inc AX // Inc BX\nUNTIL 1 = 2", "QXC_IF0:\nInc AX\nInc BX\nJmp QXC_IF0"},
      {"REPEAT//nop\nUNTIL 1 = 1", "QXC_IF0:\nnop"},
      {"REPEAT\nUNTILS ax < 0", "QXC_IF0:\nTest ax,ax\nJGE QXC_IF0"},
      {"REPEAT\nUNTILN AX = 0", "QXC_IF0:\nTest AX,AX\nJE  QXC_IF0"},
      {"UNTIL AX = 0", "", 1},
      {"REPEATS", "REPEATS"},
  });
  // The 33rd REPEAT is refused and gets no label, but the text behind it is still compiled. That
  // is why two nop lines follow QXC_IF31.
  std::string source;
  for (int i = 0; i < 33; ++i) source += "REPEAT nop\n";
  SourceHarness h;
  const std::string out = h.Compile(source);
  EXPECT_EQ(h.errors(), 1u);
  EXPECT_TRUE(out.ends_with("QXC_IF31:\nnop\nnop")) << out;
}

// F adds the JCXZ that skips a count of zero, and takes the exit label before the top label. All
// statements joined by "//" belong to the body, so LOOP comes after the last of them.
TEST(OneLineLoop, CountedStatement) {
  CheckAll({
      {"LOOPF(CX1) STOSB", "Mov CX,CX1\nJCXZ QXC_IF0\nQXC_IF1:\nSTOSB\nLOOP QXC_IF1\nQXC_IF0:"},
      {"LOOP(5) STOSB // STOSW", "Mov CX,5\nQXC_IF0:\nSTOSB\nSTOSW\nLOOP QXC_IF0"},
      {"loopf(3) nop", "Mov CX,3\nJCXZ QXC_IF0\nQXC_IF1:\nnop\nLOOP QXC_IF1\nQXC_IF0:"},
      // Nested one-line loops keep their own labels.
      {"LOOPF(2) LOOPF(3) NOP",
       "Mov CX,2\nJCXZ QXC_IF0\nQXC_IF1:\nMov CX,3\nJCXZ QXC_IF2\nQXC_IF3:\nNOP\nLOOP QXC_IF3\n"
       "QXC_IF2:\nLOOP QXC_IF1\nQXC_IF0:"},
      {"LOOP X", "LOOP X"},
      {"LOOPNZ X", "LOOPNZ X"},
  });
  // A LOOP without a statement to repeat gives a console message that is not counted as an error.
  // Where a count is given, its Mov has already been written when the statement turns out to be
  // absent, and an unclosed parenthesis still yields the count 5.
  struct Unsupported {
    const char* source;
    const char* out;
  } unsupported[] = {{"LOOP", ""}, {"LOOPF", ""}, {"LOOP(5)", "Mov CX,5"}, {"LOOP(5", "Mov CX,5"}};
  for (const Unsupported& u : unsupported) {
    SourceHarness h;
    EXPECT_EQ(h.Compile(u.source), u.out) << u.source;
    EXPECT_NE(h.host.console().find("NOT YET SUPPORTED!"), std::string::npos) << u.source;
    EXPECT_EQ(h.errors(), 0u);
  }
}

// All structure kinds draw from one label counter: FOR takes 0, WHILE 1 and 2, IF 3 and REPEAT 4.
// In the dead IF, NEXT and ENDWHILE must be skipped together with their openers, or they would be
// reported as unmatched.
TEST(Loops, StructuresNestAcrossKinds) {
  CheckAll({
      {"FOR I=1 TO 3\nWHILE AX\nIF BX = 1\nREPEAT\nUNTIL CX = 0\nENDIF\nENDWHILE\nNEXT",
       "Mov I,1\nQXC_IF0:\nQXC_IF1:\nTest AX,AX\nJE  QXC_IF2\nCmp BX,1\nJNE QXC_IF3\nQXC_IF4:\n"
       "Test CX,CX\nJNE QXC_IF4\nQXC_IF3:\nJmp QXC_IF1\nQXC_IF2:\nInc I\nCmp I,3\nJB QXC_IF0"},
      // A dead IF drops the loops inside it whole.
      {"IF 1 = 2\nFOR I=1 TO 3\nNEXT\nWHILE AX\nENDWHILE\nENDIF\nnop", "nop"},
  });
}

}  // namespace
}  // namespace qndx::control
