/*
 * Checks the moves by the exact text they emit. The table compiles each pair in a fresh session,
 * so output and error count belong to that pair alone, and the second test nests moves that share
 * one destination buffer.
 */
#include "control/moves.h"

#include <gtest/gtest.h>

#include "control/test_session.h"

namespace qndx::control {
namespace {

// The cases cover each form of move and its near misses, such as "000" beside "0" and a colon
// inside brackets or quotes. AL from BX counts an error and still emits its Mov.
TEST(CompileMove, Rules) {
  struct Case {
    const char* destination;
    const char* source;
    const char* emitted;
    uint32_t errors;
  } cases[] = {
      {"AX", "ax", "", 0},
      {"AX", "0", "Xor AX,AX\r\n", 0},
      {"bl", "00h", "Xor bl,bl\r\n", 0},
      {"EDX", "00H", "Xor EDX,EDX\r\n", 0},
      {"X", "0", "Mov X,0\r\n", 0},
      {"DS", "0", "Mov DS,0\r\n", 0},  // no Xor for segment registers
      {"AX", "000", "Mov AX,000\r\n", 0},
      {"EAX", "BX", "MovZX EAX,BX\r\n", 0},
      {"CX", "dl", "MovZX CX,dl\r\n", 0},
      {"AL", "BX", "Mov AL,BX\r\n", 1},
      {"AX", "DS", "Mov AX,DS\r\n", 0},
      {"AX", "DS:[SI]", "Mov AX,DS:[SI]\r\n", 0},
      {"AX", "es:X", "Mov AX,es:X\r\n", 0},
      {"AX", "[BX+1:2]", "Mov AX,[BX+1:2]\r\n", 0},
      {"AX", "12h:34h", "Mov AX,(12h)*256+34h\r\n", 0},
      {"AL", "3:4", "Mov AL,(3)*16+4\r\n", 0},
      {"EAX", "1:2", "Mov EAX,(1) SHL 16+2\r\n", 0},
      {"Var", "1:2", "Mov Var,(1)*256+2\r\n", 0},
      {"AX", "':'", "Mov AX,':'\r\n", 0},
      {"AX", "   BX", "Mov AX,BX\r\n", 0},
      {"AX", "   ", "", 0},
      {"", "BX", "", 0},
      {"AL", "LODSB", "LODSB\r\n", 0},
      {"AX", "LODSB", "LODSB\r\nMovZX AX,AL\r\n", 0},
      {"SI", "[BX++]", "Mov SI,[BX]\r\n", 0},
  };
  for (const Case& c : cases) {
    TestSession t;
    CompileMove(t.s, c.destination, c.source);
    EXPECT_EQ(t.Output(), c.emitted) << c.destination << " := " << c.source;
    EXPECT_EQ(t.errors(), c.errors) << c.destination << " := " << c.source;
    // A block left on the virtual stack would show up here, since each saved destination must be
    // released by the time the move returns.
    EXPECT_EQ(t.s.vstack.used(), 0u);
  }
}

// Three moves run inside one another: CL gets 1, BX gets CL, EAX gets BX. The inner two write
// their own destinations to the shared buffer, so the last line and the final text are right only
// if EAX is restored.
TEST(CompileMove, DestinationSurvivesNestedMoves) {
  TestSession t;
  CompileMove(t.s, "EAX", "BX(CL(1))");
  EXPECT_EQ(t.Output(), "Mov CL,1\r\nMovZX BX,CL\r\nMovZX EAX,BX\r\n");
  EXPECT_STREQ(t.s.operands.work.move_destination.text.data(), "EAX");
}

}  // namespace
}  // namespace qndx::control
