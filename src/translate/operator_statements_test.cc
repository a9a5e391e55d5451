/*
 * Checks the prefix, infix and one-operand translators by calling each directly on a single
 * statement, without the dispatcher. Each table row gets a new Harness, and the test compares the
 * return value and the exact output with the row. For completions, which write nothing, the
 * statement left in the Harness is compared instead.
 */
#include "translate/operator_statements.h"

#include <gtest/gtest.h>

#include "translate/procedures_test_harness.h"

namespace qndx::translate {
namespace {

using testing::Harness;
using testing::Lines;

struct Case {
  std::string_view statement;
  std::string out;
};

TEST(PrefixOperators, WriteTheMnemonicAndTheEvaluatedOperand) {
  const Case cases[] = {
      {"++AX", Lines({"Inc AX"})},
      {"-- Word Ptr [BX]", Lines({"Dec Word Ptr [BX]"})},
      {"=>Done", Lines({"Jmp Done"})},
      // Shifts without a count shift by one.
      {">>AX", Lines({"Shr AX,1"})},
      {"<<cl", Lines({"Shl cl,1"})},
      {">>AX,CL", Lines({"Shr AX,CL"})},
      {"<<Byte Ptr [BX]", Lines({"Shl Byte Ptr [BX],1"})},
      // The operand's own code comes first.
      {"++AX(5)", Lines({"Mov AX,5", "Inc AX"})},
  };
  for (const Case& c : cases) {
    // A new Harness for each row keeps the output of one statement out of the next comparison.
    Harness h;
    EXPECT_TRUE(TranslatePrefixOperator(h.Statement(c.statement).s)) << c.statement;
    EXPECT_EQ(h.Output(), c.out) << c.statement;
  }
  Harness h;
  // A plain instruction has to be refused without any output, so that other translators can still
  // take it.
  EXPECT_FALSE(TranslatePrefixOperator(h.Statement("Inc AX").s));
  EXPECT_EQ(h.Output(), "");
}

// The last two rows show how the right side is treated. In "AX+=BX:=CX" it is evaluated as a move
// and leaves BX as the operand; in "AX>>BX+=1" the text "BX+=1" comes through evaluation unchanged
// and is written as it stands.
TEST(OperatorStatements, EveryOperator) {
  const Case cases[] = {
      {"AX:=BX", Lines({"Mov AX,BX"})},
      {"AX := 0", Lines({"Xor AX,AX"})},
      {"AX<>BX", Lines({"XChg AX,BX"})},
      {"Var<>AX", Lines({"XChg Var,AX"})},
      {"DS<>ES", "Push DS\r\n Push ES\r\n Pop DS\r\n Pop ES" + std::string(testing::kTag) + "\r\n"},
      {"AX<>ES", "Push AX\r\n Push ES\r\n Pop AX\r\n Pop ES" + std::string(testing::kTag) + "\r\n"},
      {"Var1<>Var2",
       "Push Var1\r\n Push Var2\r\n Pop Var1\r\n Pop Var2" + std::string(testing::kTag) + "\r\n"},
      {"SI->Buf", Lines({"Lea SI,Buf"})},
      {"Ptr->Buf", Lines({"Mov Ptr,OFFSET Buf"})},
      {"AX+=5", Lines({"Add AX,5"})},
      {"AX+=", Lines({"Add AX,1"})},
      {"AX += 5", Lines({"Add AX ,5"})},
      {"AX-=BX", Lines({"Sub AX,BX"})},
      {"AL&=0Fh", Lines({"And AL,0Fh"})},
      {"AL|=80h", Lines({"Or  AL,80h"})},
      {"AX>>4", Lines({"Ror AX,4"})},
      {"AX<<", Lines({"Rol AX,1"})},
      {"AX?=5", Lines({"Cmp AX,5"})},
      {"AX>0>2", Lines({"Shr AX,2"})},
      {"AX<0<2", Lines({"Shl AX,2"})},
      {"AX>c>1", Lines({"Rcr AX,1"})},
      {"AX<C<", Lines({"Rcl AX,1"})},
      // The leftmost operator decides; the right side is an operand of its own.
      {"AX+=BX:=CX", Lines({"Mov BX,CX", "Add AX,BX"})},
      {"AX>>BX+=1", Lines({"Ror AX,BX+=1"})},
  };
  for (const Case& c : cases) {
    Harness h;
    const bool claimed = TranslateOperatorStatement(h.Statement(c.statement).s);
    // An empty expected output would mean an unclaimed statement; each row here has output, so
    // each must be claimed.
    EXPECT_EQ(claimed, !c.out.empty()) << c.statement;
    EXPECT_EQ(h.Output(), c.out) << c.statement;
    EXPECT_EQ(h.errors(), 0u) << c.statement;
  }
}

// Operators inside quotes do not count, a swap needs a right side, and "-1" after a comma contains
// no two-character operator. None of these may leave output behind.
TEST(OperatorStatements, UnclaimedForms) {
  for (std::string_view statement :
       {"Mov AL,'+='", "AX<>", "Mov AX,BX", "Cmp AX,-1", "Cmp AL,'<>' // x"}) {
    Harness h;
    EXPECT_FALSE(TranslateOperatorStatement(h.Statement(statement).s)) << statement;
    EXPECT_EQ(h.Output(), "") << statement;
  }
}

// Only the hand-over is checked: a factor of 4 comes back as a shift by 2.
TEST(OperatorStatements, MultiplyGoesToTheMultiplier) {
  Harness h;
  EXPECT_TRUE(TranslateOperatorStatement(h.Statement("AX*=4").s));
  EXPECT_EQ(h.Output(), Lines({"Shl AX,2"}));
}

// The quoted comma in "TEST 'a,b'" does not count as a separator, so the operand is still
// repeated. "ORG 100h" and a bare "XOR" check that the blank after the mnemonic is required.
TEST(OneOperandCompletions, CompleteOnlyWithoutAComma) {
  const struct {
    std::string_view statement;
    std::string_view completed;
  } cases[] = {
      {"XOR AX", "XOR AX,AX"},    {"add bx", "add bx,bx"},   {"SUB [SI]", "SUB [SI],[SI]"},
      {"OR AL", "OR AL,AL"},      {"test cl", "test cl,cl"}, {"SHL AX", "SHL AX,1"},
      {"shr ax", "shr ax,1"},     {"SAR DX", "SAR DX,1"},    {"RCL AX", "RCL AX,1"},
      {"RCR AX", "RCR AX,1"},     {"ROL AX", "ROL AX,1"},    {"ROR AX", "ROR AX,1"},
      {"XOR AX,BX", "XOR AX,BX"}, {"ORG 100h", "ORG 100h"},  {"XOR", "XOR"},
      {"SHL AL,CL", "SHL AL,CL"}, {"Mov AX", "Mov AX"},      {"TEST 'a,b'", "TEST 'a,b','a,b'"},
  };
  for (const auto& c : cases) {
    Harness h;
    const bool completed = CompleteOneOperand(h.Statement(c.statement).s);
    // Rows whose two texts are equal are those to be left alone, so the expected return value
    // follows from the comparison.
    EXPECT_EQ(completed, c.statement != c.completed) << c.statement;
    EXPECT_EQ(h.Current(), c.completed) << c.statement;
    EXPECT_EQ(h.Output(), "") << c.statement;
  }
}

}  // namespace
}  // namespace qndx::translate
