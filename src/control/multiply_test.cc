/*
 * Checks the shift sequences by their exact text, first through whole statements and then through
 * a direct call whose source has a side effect. Each table case gets its own session, so output
 * and errors do not carry over.
 */
#include "control/multiply.h"

#include <gtest/gtest.h>

#include <string>

#include "control/test_session.h"

namespace qndx::control {
namespace {

// The factors cover no bit, one bit, runs of ones such as 7 and 14, and mixed patterns such as 10
// and 11. The error cases emit nothing: a source equal to the destination with a factor like 10,
// and a constant that is no number.
TEST(CompileMultiplyStatement, Decompositions) {
  struct Case {
    const char* statement;
    const char* emitted;
    uint32_t errors;
  } cases[] = {
      {"AX *= 8", "Shl AX,3\r\n", 0},
      {"AX *= 1", "", 0},
      {"AX *= 0", "Xor AX,AX\r\n", 0},
      {"AX*=BX*1", "Mov AX,BX\r\n", 0},
      {"AX *= BX*0", "Xor AX,AX\r\n", 0},
      {"AX *= BX*3", "Mov AX,BX\r\nShl AX,1\r\nAdd AX,BX\r\n", 0},
      {"AX *= BX*5", "Mov AX,BX\r\nShl AX,2\r\nAdd AX,BX\r\n", 0},
      {"AX *= BX*7", "Mov AX,BX\r\nShl AX,3\r\nSub AX,BX\r\n", 0},
      {"AX *= BX*14", "Mov AX,BX\r\nShl AX,3\r\nSub AX,BX\r\nShl AX,1\r\n", 0},
      {"AX *= BX*10", "Mov AX,BX\r\nShl AX,2\r\nAdd AX,BX\r\nShl AX,1\r\n", 0},
      {"AX *= BX*0Ah", "Mov AX,BX\r\nShl AX,2\r\nAdd AX,BX\r\nShl AX,1\r\n", 0},
      {"AX *= BX*11", "Mov AX,BX\r\nShl AX,2\r\nAdd AX,BX\r\nShl AX,1\r\nAdd AX,BX\r\n", 0},
      {"EAX *= ECX*12", "Mov EAX,ECX\r\nShl EAX,1\r\nAdd EAX,ECX\r\nShl EAX,2\r\n", 0},
      {"AX *= 10", "", 1},
      {"AX *= ax * 10", "", 1},
      {"AX *= X", "", 1},
  };
  for (const Case& c : cases) {
    TestSession t;
    const std::string statement = c.statement;
    CompileMultiplyStatement(t.s, statement, statement.find("*="));
    EXPECT_EQ(t.Output(), c.emitted) << c.statement;
    EXPECT_EQ(t.errors(), c.errors) << c.statement;
  }
}

// The operand's text appears twice, in the Mov and the Add, yet SI must advance once. The single
// "Inc SI" waits in post_statement, so both reads see the same address.
TEST(CompileMultiply, SourceIsEvaluatedOnce) {
  TestSession t;
  CompileMultiply(t.s, "AX", "[SI++]", 3);
  EXPECT_EQ(t.Output(), "Mov AX,[SI]\r\nShl AX,1\r\nAdd AX,[SI]\r\n");
  EXPECT_EQ(t.s.statement.post_statement, "Inc SI\r\n");
}

}  // namespace
}  // namespace qndx::control
