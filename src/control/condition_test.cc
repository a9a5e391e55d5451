/*
 * Compiles conditions from text and compares the exact assembler lines, the returned result and
 * the diagnostic counts. Table rows go through Check and Compile, which give each row a fresh
 * session, so label numbers start at QXC_IF0 and no operand is remembered from the row before.
 * Tests about state that lasts between calls, such as remembered operands, constants or stack use,
 * keep one session over several calls instead. The last test runs whole statements and separate
 * copies of their text in two sessions and expects the same output from both.
 */
#include "control/condition.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/run_stop.h"
#include "control/condition_support.h"
#include "control/condition_test_support.h"
#include "control/if_else.h"
#include "control/loops.h"
#include "control/test_session.h"
#include "translate/dispatcher.h"

namespace qndx::control {
namespace {

using R = ConditionResult;

// One table row. With negate set, the jump to T is taken when the condition is false, which is how
// an IF reaches its else part. The expected lines are joined by "\n" without a last one. Warnings
// and errors default to zero, so a row that leaves them out still asserts that nothing was
// reported.
struct Case {
  const char* text;  // as after the IF keyword: letters or a blank first
  bool negate;
  const char* out;
  R result;
  uint32_t warnings = 0;
  uint32_t errors = 0;
};

// Compiles text to target T on a fresh session.
struct Compiled {
  std::string out;
  R result;
  uint32_t warnings;
  uint32_t errors;
};

// The target mode must be set before the condition is compiled, as the keyboard tests give
// different code for each mode. The label "T" is only text here; no line defines it.
Compiled Compile(std::string_view text, bool negate,
                 output::TargetMode mode = output::TargetMode::kRealMode) {
  TestSession t;
  t.s.target.target_mode = mode;
  const R result = CompileCondition(t.s, text, "T", false, negate);
  return {OutputLines(t.Output()), result, t.s.reporter.warning_count(), t.errors()};
}

// EXPECT rather than ASSERT lets the remaining rows of a table run after a mismatch. The text is
// printed with negate because many conditions appear twice, once for each direction.
void Check(const Case& c) {
  const Compiled got = Compile(c.text, c.negate);
  EXPECT_EQ(got.out, c.out) << c.text << " negate=" << c.negate;
  EXPECT_EQ(got.result, c.result) << c.text << " negate=" << c.negate;
  EXPECT_EQ(got.warnings, c.warnings) << c.text;
  EXPECT_EQ(got.errors, c.errors) << c.text;
}

// A charge whose block was taken away behind its back releases nothing
// below the bottom and reports the imbalance instead of throwing from its
// destructor while the run is already stopping.
TEST(VirtualCharge, ImbalanceIsReportedNotThrown) {
  TestSession t;
  try {
    // The charge is still alive when Pop takes its block, so its destructor finds nothing to
    // release. It runs while RunStop is unwinding, where a second exception leaving a destructor
    // would end the program.
    const VirtualCharge charge(t.s.vstack, 9);
    t.s.vstack.Pop(9);
    throw RunStop{3};
  } catch (const RunStop& stop) {
    // The exit code shows that the first exception arrived unchanged.
    EXPECT_EQ(stop.exit_code, 3);
  }
  EXPECT_EQ(t.s.vstack.used(), 0u);
  EXPECT_EQ(t.errors(), 1u);
  {
    // After the imbalance the stack still has to work: a charge of 9 counts as Rounded(9) while it
    // lives and is gone at the end of the block.
    const VirtualCharge charge(t.s.vstack, 9);
    EXPECT_EQ(t.s.vstack.used(), VirtualStack::Rounded(9));
  }
  EXPECT_EQ(t.s.vstack.used(), 0u);
}

// Negated gives the opposite condition, Exchanged the one that holds after the operands change
// places: a < b is the same as b > a, while its negation is a >= b. Both must carry the kSigned
// modifier through, or a signed compare would end in an unsigned jump; Negated must keep kBitTest
// as well.
TEST(ConditionFlags, NegationAndExchange) {
  namespace cf = condition;
  EXPECT_EQ(cf::Negated(cf::kNegative), cf::kNotNegative);
  EXPECT_EQ(cf::Negated(cf::kBelow), cf::kAboveOrEqual);
  EXPECT_EQ(cf::Negated(cf::kAbove | cf::kSigned), cf::kBelowOrEqual | cf::kSigned);
  EXPECT_EQ(cf::Negated(cf::kNotEqual | cf::kBitTest), cf::kEqual | cf::kBitTest);
  EXPECT_EQ(cf::Exchanged(cf::kBelow), cf::kAbove);
  EXPECT_EQ(cf::Exchanged(cf::kBelowOrEqual | cf::kSigned), cf::kAboveOrEqual | cf::kSigned);
  // These conditions do not depend on operand order, so an exchange must leave them alone.
  for (const uint8_t same : {cf::kNegative, cf::kNotEqual, cf::kEqual, cf::kNotNegative}) {
    EXPECT_EQ(cf::Exchanged(same), same);
  }
  // The code table: one-letter codes are followed by a blank.
  std::string table;
  // Sixteen codes of two characters each give a string of 32. The second eight have L, G, LE and
  // GE where the first eight have B, A, BE and AE, so the order of the flag values is part of what
  // is checked.
  for (uint8_t f = 0; f < 16; ++f) table += cf::JumpCode(f);
  EXPECT_EQ(table, "S B A NEE BEAENSS L G NEE LEGENS");
}

// A register compared with zero becomes Test, while memory and unknown names get Cmp with 0.
// Letters in front of the blank modify the condition: S selects signed jumps, and N reverses the
// direction once more, so "NS AX < 5" with negate set jumps on the plain condition, JL.
TEST(CompileCondition, Comparisons) {
  // Trace of " 5 < AX" with negate: the constant moves right, which turns < into > and gives Cmp
  // AX,5; the negation of > is <=, hence JBE, and the exchange costs one warning. Jump codes of
  // one letter are padded, so "JE  T" has two blanks and "JNE T" has one.
  const Case cases[] = {
      {" AX = 0", true, "Test AX,AX\nJNE T", R::kCodeEmitted},
      {" [BX] = 0", true, "Cmp [BX],0\nJNE T", R::kCodeEmitted},
      {" AX = 1", false, "Cmp AX,1\nJE  T", R::kCodeEmitted},
      {" AX == 1", true, "Cmp AX,1\nJNE T", R::kCodeEmitted},
      {" AX <> 1", true, "Cmp AX,1\nJE  T", R::kCodeEmitted},
      {" AX != 1", true, "Cmp AX,1\nJE  T", R::kCodeEmitted},
      {" AX < 1", true, "Cmp AX,1\nJAE T", R::kCodeEmitted},
      {" AX > 1", true, "Cmp AX,1\nJBE T", R::kCodeEmitted},
      {" AX <= 1", true, "Cmp AX,1\nJA  T", R::kCodeEmitted},
      {" AX =< 1", true, "Cmp AX,1\nJA  T", R::kCodeEmitted},
      {" AX \xF3 1", true, "Cmp AX,1\nJA  T", R::kCodeEmitted},
      {" AX >= 1", true, "Cmp AX,1\nJB  T", R::kCodeEmitted},
      {" AX => 1", true, "Cmp AX,1\nJB  T", R::kCodeEmitted},
      {" AX \xF2 1", true, "Cmp AX,1\nJB  T", R::kCodeEmitted},
      {" AX <-1", false, "Cmp AX,-1\nJB  T", R::kCodeEmitted},
      {" AL = '<'", false, "Cmp AL,'<'\nJE  T", R::kCodeEmitted},
      // S and N letters: signed, negated.
      {"S AX < 5", true, "Cmp AX,5\nJGE T", R::kCodeEmitted},
      {"N AX = 1", true, "Cmp AX,1\nJE  T", R::kCodeEmitted},
      {"NS AX < 5", true, "Cmp AX,5\nJL  T", R::kCodeEmitted},
      {"SN AX < 5", true, "Cmp AX,5\nJL  T", R::kCodeEmitted},
      // A constant on the left is moved to the right.
      {" 5 < AX", true, "Cmp AX,5\nJBE T", R::kCodeEmitted, 1},
      {" 5 < [X]", false, "Cmp [X],5\nJA  T", R::kCodeEmitted, 1},
      // Unsigned compares with zero that are decided by the flags anyway.
      {" AX >= 0", true, "Test AX,AX\nJB  T", R::kCodeEmitted, 1},
      {" AX < 0", false, "Test AX,AX\nJB  T", R::kCodeEmitted, 1},
      {" AX < 0", true, "Test AX,AX\nJAE T", R::kCodeEmitted, 1},
      {"S AX >= 0", true, "Test AX,AX\nJL  T", R::kCodeEmitted},
      {" [X] >= 0", false, "Cmp [X],0\nJAE T", R::kCodeEmitted, 1},
      // Register names are never numbers.
      {" AH = 0", true, "Test AH,AH\nJNE T", R::kCodeEmitted},
      {" BEH = 0", true, "Cmp BEH,0\nJNE T", R::kCodeEmitted},
      {" ST = 0", true, "Test ST,ST\nJNE T", R::kCodeEmitted},
      {" 0FFH = AL", false, "Cmp AL,0FFH\nJE  T", R::kCodeEmitted, 1},
      // Bit tests; their operands commute.
      {" AL & 80H", true, "Test AL,80H\nJE  T", R::kCodeEmitted},
      {" AL & 80H", false, "Test AL,80H\nJNE T", R::kCodeEmitted},
      {" 80H & AL", false, "Test AL,80H\nJNE T", R::kCodeEmitted},
      // Sign tests.
      {" X:S", true, "Cmp X,0\nJNS T", R::kCodeEmitted},
      {" X:NS", true, "Cmp X,0\nJS  T", R::kCodeEmitted},
      {" AX:s", false, "Test AX,AX\nJS  T", R::kCodeEmitted},
      {"S [SI]:NS", false, "Cmp [SI],0\nJNS T", R::kCodeEmitted},
      // A bare operand is true when not zero.
      {" AX", true, "Test AX,AX\nJE  T", R::kCodeEmitted},
      {" NOT NOT AX", true, "Test AX,AX\nJE  T", R::kCodeEmitted},
      {" NOT [BX]", true, "Cmp [BX],0\nJNE T", R::kCodeEmitted},
      {" LODSB = 0", true, "LODSB\nTest AL,AL\nJNE T", R::kCodeEmitted},
  };
  for (const Case& c : cases) Check(c);
}

// When both sides are constants no line is written, and the result alone tells the caller whether
// the jump would be taken. " 3 = 4" is false, so with negate it is kAlwaysJumps and without it
// kNeverJumps. Compares are unsigned unless S is given: -1 counts as 4294967295, so " -1 < 1" is
// false and "S -1 < 1" is true. An empty condition gives kNeverJumps with negate set, even after a
// lone N.
TEST(CompileCondition, ConstantsAreDecided) {
  const Case cases[] = {
      {" 3 = 3", true, "", R::kNeverJumps},
      {" 3 = 4", true, "", R::kAlwaysJumps},
      {" 3 = 4", false, "", R::kNeverJumps},
      {" -1 < 1", false, "", R::kNeverJumps},  // unsigned: 0FFFFFFFFh
      {"S -1 < 1", false, "", R::kAlwaysJumps},
      {" 0FFH > 10", false, "", R::kAlwaysJumps},
      {" 6 & 2", false, "", R::kAlwaysJumps},
      {" 6 & 1", false, "", R::kNeverJumps},
      {" -5:S", false, "", R::kAlwaysJumps},
      {" 5:NS", true, "", R::kNeverJumps},
      {" 7", false, "", R::kAlwaysJumps},
      {" 0", false, "", R::kNeverJumps},
      {" 1 < 2 < 3", false, "", R::kAlwaysJumps},
      {" 1 < 2 < 3", true, "", R::kNeverJumps},
      {" 3 < 2 < 5", false, "", R::kNeverJumps},
      // Nothing after the keyword.
      {"", true, "", R::kNeverJumps},
      {" ", true, "", R::kNeverJumps},
      {"N", true, "", R::kNeverJumps},
  };
  for (const Case& c : cases) Check(c);
}

TEST(CompileCondition, ConstantNamesFromTheLabelDatabase) {
  TestSession t;
  translate::TranslateLine(t.s, "LIMIT EQU 5");
  // The EQU line may write output of its own; this prefix is cut off before the compare below.
  const std::string before = t.Output();
  EXPECT_EQ(CompileCondition(t.s, " LIMIT = 5", "T", false, true), R::kNeverJumps);
  EXPECT_EQ(CompileCondition(t.s, " LIMIT > 7", "T", false, false), R::kNeverJumps);
  EXPECT_EQ(CompileCondition(t.s, " AX = LIMIT", "T", false, false), R::kCodeEmitted);
  // Only the third condition may have written anything. It keeps the name LIMIT in the Cmp instead
  // of its value, although the two before it were decided with that value.
  EXPECT_EQ(OutputLines(t.Output().substr(before.size())), "Cmp AX,LIMIT\nJE  T");
}

// Conditions on flags write a jump without a compare, so they rely on flags set earlier. Named
// flags are negated by name, " FLAG C" giving JNC, while a relation such as " FLAG >=" uses the
// padded codes of a compare. JCXZ has no opposite, so its negation needs a skip label: JCXZ goes
// to QXC_IF0, over the Jmp to T.
TEST(CompileCondition, FlagNamesKeyboardAndCxz) {
  const Case cases[] = {
      {" FLAG C", true, "JNC T", R::kCodeEmitted},
      {" FLAG NC", true, "JC T", R::kCodeEmitted},
      {" FLAGNAE", true, "JAE T", R::kCodeEmitted},
      {" FLAG PO", false, "JPO T", R::kCodeEmitted},
      {" JZ", true, "JNZ T", R::kCodeEmitted},
      // Parity: no assembler knows JNPE or JNPO.
      {" JPE", true, "JPO T", R::kCodeEmitted},
      {" FLAG PO", true, "JPE T", R::kCodeEmitted},
      {" FLAG NPE", false, "JPO T", R::kCodeEmitted},
      {" JNPO", true, "JPO T", R::kCodeEmitted},
      {" JNLE", false, "JNLE T", R::kCodeEmitted},
      // Not a flag name: an operand.
      {" JUMPS", true, "Cmp JUMPS,0\nJE  T", R::kCodeEmitted},
      {" FLAGX", true, "Cmp FLAGX,0\nJE  T", R::kCodeEmitted},
      // The flags of an earlier compare.
      {" FLAG >=", true, "JB  T", R::kCodeEmitted},
      {" FLAG >=", false, "JAE T", R::kCodeEmitted},
      {"S FLAG<", true, "JGE T", R::kCodeEmitted},
      {" CXZ", false, "JCXZ T", R::kCodeEmitted},
      // No negated JCXZ exists: the test jumps over a Jmp.
      {" CXZ", true, "JCXZ QXC_IF0\nJmp T\nQXC_IF0:", R::kCodeEmitted},
      {" KEYPRESSED", true, "Mov AH,1\n Int 16h\nJZ T", R::kCodeEmitted},
      {" KEYPRESSEDP", false, "Push AX\n Mov AH,1\n Int 16h\n Pop AX\nJNZ T", R::kCodeEmitted},
  };
  for (const Case& c : cases) Check(c);
  // Check compiles for real mode only, so the protected-mode forms of the keyboard test are
  // compared directly. The form with P saves and restores AX around the call; Pop leaves the flags
  // alone, so the jump can still test them.
  EXPECT_EQ(Compile(" KEYPRESSED", false, output::TargetMode::kPmode).out,
            "Mov v86r_AH,1\n Mov AL,16h\n Int 33h\nJNZ T");
  EXPECT_EQ(Compile(" KEYPRESSEDP", true, output::TargetMode::kPmodeW).out,
            "Push AX\n Mov AH,1\n Mov AL,16h\n Int 33h\n Pop AX\nJZ T");
}

// Each part is compiled with a target and a direction of its own. For " AX = 1 OR BX = 2" with
// negate, T may be reached only if both parts fail: the first jumps over the rest to QXC_IF0 when
// it holds, and the last jumps to T when it fails. In a mixed condition the outer operator takes
// its label first, which is why the negated "AND ... OR" row defines QXC_IF1 before QXC_IF0.
TEST(CompileCondition, CompoundConditions) {
  // Constant parts vanish when they stand first, but code already written stays. " 1 = 2 AND AX =
  // 1" gives no output at all, while " AX = 1 AND 1 = 2" keeps its compare and a jump to the label
  // right behind it. A true constant after emitted code becomes a plain Jmp, and the result is
  // kCodeEmitted.
  const Case cases[] = {
      // A negated AND needs no skip label; a plain one does.
      {" AX > 1 AND BX > 1", true, "Cmp AX,1\nJBE T\nCmp BX,1\nJBE T", R::kCodeEmitted},
      {"N AX > 1 AND BX > 1", true,
       "Cmp AX,1\nJBE QXC_IF0\nCmp BX,1\nJA  T\nQXC_IF0:", R::kCodeEmitted},
      {" AX = 1 OR BX = 2", false, "Cmp AX,1\nJE  T\nCmp BX,2\nJE  T", R::kCodeEmitted},
      {" AX = 1 OR BX = 2", true,
       "Cmp AX,1\nJE  QXC_IF0\nCmp BX,2\nJNE T\nQXC_IF0:", R::kCodeEmitted},
      {" AX = 1 and BX = 2 and CX = 3", false,
       "Cmp AX,1\nJNE QXC_IF0\nCmp BX,2\nJNE QXC_IF0\nCmp CX,3\nJE  T\nQXC_IF0:", R::kCodeEmitted},
      // AND binds more strongly than OR, negated or not.
      {" AX = 1 AND BX = 2 OR CX = 3", false,
       "Cmp AX,1\nJNE QXC_IF0\nCmp BX,2\nJE  T\nQXC_IF0:\nCmp CX,3\nJE  T", R::kCodeEmitted},
      {" AX = 1 AND BX = 2 OR CX = 3", true,
       "Cmp AX,1\nJNE QXC_IF1\nCmp BX,2\nJE  QXC_IF0\nQXC_IF1:\nCmp CX,3\nJNE T\nQXC_IF0:",
       R::kCodeEmitted},
      {" AX = 1 OR BX = 2 AND CX = 3", false,
       "Cmp AX,1\nJE  T\nCmp BX,2\nJNE QXC_IF0\nCmp CX,3\nJE  T\nQXC_IF0:", R::kCodeEmitted},
      {" AX = 1 OR BX = 2 AND CX = 3", true,
       "Cmp AX,1\nJE  QXC_IF0\nCmp BX,2\nJNE T\nCmp CX,3\nJNE T\nQXC_IF0:", R::kCodeEmitted},
      // Parentheses.
      {" (AX = 1)", true, "Cmp AX,1\nJNE T", R::kCodeEmitted},
      {" NOT(AX = 1)", true, "Cmp AX,1\nJE  T", R::kCodeEmitted},
      {" not (AX = 1)", true, "Cmp AX,1\nJE  T", R::kCodeEmitted},
      {" (AX = 1 OR BX = 2) AND CX = 3", true,
       "Cmp AX,1\nJE  QXC_IF0\nCmp BX,2\nJNE T\nQXC_IF0:\nCmp CX,3\nJNE T", R::kCodeEmitted},
      {" NOT (AX = 1 AND BX = 2)", true,
       "Cmp AX,1\nJNE QXC_IF0\nCmp BX,2\nJE  T\nQXC_IF0:", R::kCodeEmitted},
      // Text behind the group: the parentheses belong to the operand.
      {" (X+1)*2 = 4", true, "Cmp (X+1)*2,4\nJNE T", R::kCodeEmitted},
      {" NOTE(1) = 4", true, "Cmp NOTE(1),4\nJNE T", R::kCodeEmitted},
      {" AL = ' AND ' OR AL = 'x'", false, "Cmp AL,' AND '\nJE  T\nCmp AL,'x'\nJE  T",
       R::kCodeEmitted},
      // Parts decided at compile time.
      {" AX = 1 OR 1 = 1", false, "Cmp AX,1\nJE  T\nJmp T", R::kCodeEmitted},
      {" 1 = 1 OR AX = 1", false, "", R::kAlwaysJumps},
      {" 1 = 1 OR AX = 1", true, "", R::kNeverJumps},
      {" 1 = 2 AND AX = 1", false, "", R::kNeverJumps},
      {" 1 = 1 AND AX = 1", false, "Cmp AX,1\nJE  T", R::kCodeEmitted},
      {" AX = 1 AND 1 = 2", false, "Cmp AX,1\nJNE QXC_IF0\nQXC_IF0:", R::kCodeEmitted},
      {" AX = 1 AND 2 = 2", false, "Cmp AX,1\nJNE QXC_IF0\nJmp T\nQXC_IF0:", R::kCodeEmitted},
      // Unbalanced parentheses are reported; compilation goes on.
      {" (AX = 1", true, "Cmp AX,1\nJNE T", R::kCodeEmitted, 0, 1},
      {" AX = 1)", false, "Cmp AX,1)\nJE  T", R::kCodeEmitted, 0, 1},
  };
  for (const Case& c : cases) Check(c);
}

// A double comparison is an AND of two compares that share the middle operand, which becomes the
// left side of both. " 1 < AX < 10" turns into AX > 1 and AX < 10: without negate the first
// failure skips to QXC_IF0, with negate either failure goes straight to T and no label is needed.
// A half made of two constants is decided and dropped. A third operator is an error and yields
// kNeverJumps.
TEST(CompileCondition, DoubleComparisons) {
  const Case cases[] = {
      {" 1 < AX < 10", false, "Cmp AX,1\nJBE QXC_IF0\nCmp AX,10\nJB  T\nQXC_IF0:", R::kCodeEmitted},
      {" 1 < AX < 10", true, "Cmp AX,1\nJBE T\nCmp AX,10\nJAE T", R::kCodeEmitted},
      {"S -5 <= AX <= 5", true, "Cmp AX,-5\nJL  T\nCmp AX,5\nJG  T", R::kCodeEmitted},
      {" [A] < X >= [B]", false,
       "Cmp X,[A]\nJBE QXC_IF0\nCmp X,[B]\nJAE T\nQXC_IF0:", R::kCodeEmitted},
      // A half decided at compile time.
      {" 1 < 2 < AX", false, "Cmp AX,2\nJA  T", R::kCodeEmitted, 1},
      {" AX < 2 < 5", true, "Cmp AX,2\nJAE T", R::kCodeEmitted, 1},
      {" 1 < AX < 2 < 3", true, "", R::kNeverJumps, 0, 1},
  };
  for (const Case& c : cases) Check(c);
}

// A compare leaves its operands behind for the next one in the same session. After " AX = 5", " BX
// =" takes over the 5, " = 7" takes over AX, and " >" takes over both.
TEST(CompileCondition, RememberedOperands) {
  struct Sequence {
    const char* first;
    const char* second;
    const char* out;
  } sequences[] = {
      {" AX = 5", " BX =", "Cmp AX,5\nJE  T\nCmp BX,5\nJE  T"},
      {" AX = 5", " = 7", "Cmp AX,5\nJE  T\nCmp AX,7\nJE  T"},
      {" AX = 5", " >", "Cmp AX,5\nJE  T\nCmp AX,5\nJA  T"},
      // A bare operand does not touch them.
      {" AX = 5", " BX // IF CX =", "Cmp AX,5\nJE  T\nTest BX,BX\nJNE T"},
  };
  for (const Sequence& q : sequences) {
    TestSession t;
    std::string second = q.second;
    std::string third;
    // The last row packs two conditions into one string. The separator is six characters long, so
    // the text after it starts with the blank before CX; it has to be copied before resize cuts it
    // away.
    if (const size_t cut = second.find(" // IF"); cut != std::string::npos) {
      third = second.substr(cut + 6);
      second.resize(cut);
    }
    CompileCondition(t.s, q.first, "T", false, false);
    CompileCondition(t.s, second, "T", false, false);
    EXPECT_EQ(OutputLines(t.Output()), q.out) << q.first << " then " << q.second;
    if (!third.empty()) {
      CompileCondition(t.s, third, "T", false, false);
      // CX is compared with 5, which shows that the bare BX in between did not replace the
      // remembered operand. Output is raw here, so the line ends are CR LF.
      EXPECT_TRUE(t.Output().ends_with("Cmp CX,5\r\nJE  T\r\n")) << third;
    }
  }
}

// Items are tested from left to right, a range as two compares. For 'a'..'z','_' with negate, a
// value below 'a' goes on to the next item at QXC_IF1, one inside the range leaves through
// QXC_IF0, and only a failure of the last item jumps to T. A bracket turned outward excludes its
// bound: ]0..10[ means above 0 and below 10, hence JBE and JB.
TEST(CompileCondition, Membership) {
  // "[1..5" has no closing bracket, yet its last character is dropped, so "1.." remains and only
  // the lower bound is tested. NIN rows can end in a QXC_IF0 line that no jump uses, and " AX
  // NIN[..]" writes that label even though its result is kNeverJumps.
  const Case cases[] = {
      {" AL IN['a'..'z','_']", false,
       "Cmp AL,'a'\nJB  QXC_IF0\nCmp AL,'z'\nJBE T\nQXC_IF0:\nCmp AL,'_'\nJE  T", R::kCodeEmitted},
      {" AL IN['a'..'z','_']", true,
       "Cmp AL,'a'\nJB  QXC_IF1\nCmp AL,'z'\nJBE QXC_IF0\nQXC_IF1:\nCmp AL,'_'\nJNE T\nQXC_IF0:",
       R::kCodeEmitted},
      // NIN inverts: the IF's else label is reached for a digit.
      {" AL NIN['0'..'9']", true,
       "Cmp AL,'0'\nJB  QXC_IF0\nCmp AL,'9'\nJBE T\nQXC_IF0:", R::kCodeEmitted},
      {" AL NIN['0'..'9']", false,
       "Cmp AL,'0'\nJB  T\nCmp AL,'9'\nJA  T\nQXC_IF0:", R::kCodeEmitted},
      {" AX IN]0..10[", false,
       "Test AX,AX\nJBE QXC_IF0\nCmp AX,10\nJB  T\nQXC_IF0:", R::kCodeEmitted},
      {" AX IN]0..10[", true, "Test AX,AX\nJBE T\nCmp AX,10\nJAE T\nQXC_IF0:", R::kCodeEmitted},
      {" AX IN[..5]", false, "Cmp AX,5\nJBE T", R::kCodeEmitted},
      {" AX IN[..5[", false, "Cmp AX,5\nJB  T", R::kCodeEmitted},
      {" AX IN[5..]", false, "Cmp AX,5\nJAE T", R::kCodeEmitted},
      {" AX IN]5..]", false, "Cmp AX,5\nJA  T", R::kCodeEmitted},
      {" AX NIN[..5[", false, "Cmp AX,5\nJAE T\nQXC_IF0:", R::kCodeEmitted},
      {" AX NIN]5..]", false, "Cmp AX,5\nJBE T\nQXC_IF0:", R::kCodeEmitted},
      {"S AX IN[-5..5]", false,
       "Cmp AX,-5\nJL  QXC_IF0\nCmp AX,5\nJLE T\nQXC_IF0:", R::kCodeEmitted},
      {" AX IN[1,2,3]", false, "Cmp AX,1\nJE  T\nCmp AX,2\nJE  T\nCmp AX,3\nJE  T",
       R::kCodeEmitted},
      {" AL IN[',',' ']", false, "Cmp AL,','\nJE  T\nCmp AL,' '\nJE  T", R::kCodeEmitted},
      // ".." matches every value.
      {" AX IN[..]", false, "Jmp T", R::kCodeEmitted},
      {" AX NIN[..]", false, "QXC_IF0:", R::kNeverJumps},
      {" AX IN[1,..]", true, "Cmp AX,1\nJE  QXC_IF0\nQXC_IF0:", R::kCodeEmitted},
      // The tested operand is evaluated once.
      {" LODSB IN[1,2]", false, "LODSB\nCmp AL,1\nJE  T\nCmp AL,2\nJE  T", R::kCodeEmitted},
      // Constants: no compile-time result, an unconditional jump instead.
      {" 3 IN[1,3]", false, "Jmp T", R::kCodeEmitted, 1},
      {" 3 IN[1,2]", false, "", R::kNeverJumps},
      // A missing bracket drops the last character all the same.
      {" AX IN[1..5", false, "Cmp AX,1\nJAE T", R::kCodeEmitted, 0, 1},
      // IN belongs to a name when no blank stands before it.
      {" MAIN[BX]", true, "Cmp MAIN[BX],0\nJE  T", R::kCodeEmitted},
  };
  for (const Case& c : cases) Check(c);
}

// Refusal means one error, no code and kNeverJumps, so the caller has no jump to expect.
TEST(CompileCondition, MoreThanTwoOperatorsAreRefused) {
  Check({" A < B < C < D", true, "", R::kNeverJumps, 0, 1});
}

// All three calls share a session. The first range needs QXC_IF0 to get past its second compare
// when the value is below 5. The inverted range needs no label, because a value below 5 and one
// above 7 both go straight to N.
TEST(CompileMembershipTest, CaseBranchForms) {
  TestSession t;
  // Not inverted: a range jumps to the target from inside.
  CompileMembershipTest(t.s, "AL", "5..7", false, "M", false, false, false);
  // Inverted: a range jumps to the target from outside.
  CompileMembershipTest(t.s, "AL", "5..7", true, "N", false, false, false);
  // A single value takes one compare, and inversion turns its JE into JNE.
  CompileMembershipTest(t.s, "AL", "'A'", true, "N", false, false, true);
  EXPECT_EQ(OutputLines(t.Output()),
            "Cmp AL,5\nJB  QXC_IF0\nCmp AL,7\nJBE M\nQXC_IF0:\n"
            "Cmp AL,5\nJB  N\nCmp AL,7\nJA  N\n"
            "Cmp AL,'A'\nJNE N");
}

// The fifth argument decides how a true constant compare is handed back: with true the result is
// kAlwaysJumps and nothing is written, with false the Jmp is written and the result is
// kCodeEmitted. A false one gives kNeverJumps without output. One Jmp and one warning are
// therefore all that three calls may leave.
TEST(CompileCompareJump, ConstantResultsInMembershipForm) {
  TestSession t;
  EXPECT_EQ(CompileCompareJump(t.s, "1", "1", condition::kEqual, true, "T"), R::kAlwaysJumps);
  EXPECT_EQ(CompileCompareJump(t.s, "1", "1", condition::kEqual, false, "T"), R::kCodeEmitted);
  EXPECT_EQ(CompileCompareJump(t.s, "1", "2", condition::kEqual, false, "T"), R::kNeverJumps);
  EXPECT_EQ(OutputLines(t.Output()), "Jmp T");
  EXPECT_EQ(t.s.reporter.warning_count(), 1u);
}

// ((B = 2) OR A = 1) OR A = 1 ...: every left part is a nested compilation.
std::string LeftNested(int depth) {
  // All opening parentheses come first and each loop step closes one, so the text is balanced.
  // Depth 2 gives " ((B = 2) OR A = 1) OR A = 1".
  std::string text = " " + std::string(depth, '(') + "B = 2";
  for (int i = 0; i < depth; ++i) text += ") OR A = 1";
  return text;
}

TEST(CompileCondition, NestingIsBoundedByTheVirtualStack) {
  {
    TestSession t;
    EXPECT_EQ(CompileCondition(t.s, LeftNested(40), "T", false, false), R::kCodeEmitted);
    // Every charge made on the way down must have been released on return.
    EXPECT_EQ(t.s.vstack.used(), 0u);
    EXPECT_EQ(t.errors(), 0u);
    // Each part of a plain OR jumps to T itself, so 40 levels give 41 compares and no label.
    std::string expected = "Cmp B,2\nJE  T";
    for (int i = 0; i < 40; ++i) expected += "\nCmp A,1\nJE  T";
    EXPECT_EQ(OutputLines(t.Output()), expected);
  }
  // With the stack partly used by the callers, the same depth is fatal.
  TestSession t;
  // This block stays on the stack for the rest of the test and takes away the room that the 40
  // levels had above.
  t.s.vstack.Push(20000);
  EXPECT_THROW(CompileCondition(t.s, LeftNested(40), "T", false, false), RunStop);
  // The exception passes through all nested compilations and their charges are released on the
  // way; only the block pushed by the test remains.
  EXPECT_EQ(t.s.vstack.used(), VirtualStack::Rounded(20000));
}

}  // namespace
}  // namespace qndx::control

namespace qndx::control {
namespace {

// A condition read in place from the statement (its text or its upper-case
// twin) compiles as a copy of the same text does: cut in front of THEN, with
// blanks and lower case in quotes, under both syntaxes.
TEST(CompileCondition, StatementTextInPlaceCompilesAsACopy) {
  // The prefix and suffix make a full statement around a condition. The function repeats the call
  // for that statement on text that lies elsewhere.
  struct Form {
    const char* prefix;
    const char* suffix;
    // Compiles the condition of the statement as the statement's step hands it over.
    std::function<void(Session&, std::string_view statement, std::string_view upper)> compile;
  };
  // The same choice as ConditionSource makes, but on the copies: the user's text under NASM
  // syntax, else the upper-case twin.
  const auto source = [](Session& s, std::string_view statement, std::string_view upper) {
    return s.options.nasm_syntax ? statement : upper;
  };
  const Form forms[] = {
      {"IF ", "", [&](Session& s, auto st, auto up) { BeginIf(s, source(s, st, up).substr(2)); }},
      {"IF ", " THEN Done",
       [&](Session& s, auto st, auto up) {
         // The position is found in the upper-case text and used on the other one too, which works
         // because both have the same length. In "IF ax = 5 THEN Done" THEN is at 10; with "IF"
         // removed the condition is the 8 characters " ax = 5 ", and the target is the text from
         // 14 on.
         const size_t then = FindTextOutsideQuotes(up, "THEN");
         // Without a THEN outside quotes the line is compiled as a block IF. The condition al = 'a
         // leaves its quote open in front of THEN.
         if (then == std::string_view::npos) {
           BeginIf(s, source(s, st, up).substr(2));
         } else {
           IfThenJump(s, source(s, st, up).substr(2, then - 2), st.substr(then + 4));
         }
       }},
      {"WHILE ", "",
       [&](Session& s, auto st, auto up) { BeginWhile(s, source(s, st, up).substr(5)); }},
      {"UNTIL ", "", [](Session& s, auto st, auto) { Until(s, st.substr(5)); }},
  };
  const char* const conditions[] = {
      "ax = 5",           "bx > 3 AND cx < 2",
      "al = 'a  b'",      "al = 'x' OR al = ' ' ",
      "NOT (ax < 3)",     "5 < dx",
      "[bx+2] = 3",       "(ax = 1 OR bx = 2) AND cx",
      "al = 'a",          "S ax < 0",
      "ax  <>  dx",       "FLAG z",
      "al IN ['a'..'z']", "ax:=bx > 2",
      "eax & 4 OR SI",
  };
  // Two syntaxes, four forms and fifteen conditions make 120 pairs of sessions.
  for (const bool nasm : {false, true}) {
    for (const Form& form : forms) {
      for (const char* condition : conditions) {
        const std::string line = std::string(form.prefix) + condition + form.suffix;
        TestSession in_place;
        TestSession copied;
        for (TestSession* t : {&in_place, &copied}) {
          t->s.options.nasm_syntax = nasm;
          // UNTIL needs an open loop to close. REPEAT is given to both sessions for all forms, so
          // each pair starts from the same state.
          translate::TranslateLine(t->s, "REPEAT");
        }
        const size_t start = in_place.Output().size();
        translate::TranslateLine(in_place.s, line);
        const statement::StatementBlock& b = in_place.s.statement.block;
        // The block must still hold this statement after the translation, or the copies below
        // would be taken from other text. Three characters are enough to tell IF, WHILE and UNTIL
        // apart.
        ASSERT_EQ(b.Statement().substr(0, 3), std::string_view(form.prefix).substr(0, 3)) << line;
        // The copies lie outside the statement block.
        const std::string statement(b.Statement());
        const std::string upper(b.Upper());
        const size_t copied_start = copied.Output().size();
        form.compile(copied.s, statement, upper);
        // Only what follows REPEAT is compared, each session from its own starting length.
        EXPECT_EQ(in_place.Output().substr(start), copied.Output().substr(copied_start))
            << line << " nasm=" << nasm;
        // Equal output is not enough: a condition may compile alike and still be reported
        // differently.
        EXPECT_EQ(in_place.s.reporter.warning_count(), copied.s.reporter.warning_count()) << line;
        EXPECT_EQ(in_place.errors(), copied.errors()) << line;
      }
    }
  }
}

}  // namespace
}  // namespace qndx::control
