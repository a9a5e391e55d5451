// The built-in statements as the dispatcher reaches them from a source line.
#include <gtest/gtest.h>

#include <string>

#include "common/memory_host.h"
#include "driver/driver.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "source/file_processor.h"
#include "testing/session_harness.h"
#include "translate/builtins.h"

namespace qndx::translate {
namespace {

class BuiltinLinesTest : public ::testing::Test, public qndx::testing::SessionHarness {
 protected:
  BuiltinLinesTest() { s.settings.line_tagging = false; }
  // Compiles the lines in one pass; the output with CR LF as "\n".
  std::string Compile(std::string_view text) {
    std::string out;
    for (char c : CompileFile("P.QX3", text, "P.ASM")) {
      if (c != '\r') out += c;
    }
    return out;
  }
};

TEST_F(BuiltinLinesTest, CountedRepGoesBackToTheRewrittenStatement) {
  EXPECT_EQ(Compile("REP*Len MovSB\r\nREP*5 STOSW -1 // Nop\r\nREP*N\r\nREP32*2 MovSD\r\n"),
            "Mov CX,Len\nREP MovSB\n"
            "Mov CX,5\nMov AX,-1\nREP STOSW\nNop\n"
            "Mov CX,N\nREP\n"
            "Mov ECX,2\nREP32 MovSD\n");
}

TEST_F(BuiltinLinesTest, IntCallCompletesTheLineWithTheVector) {
  EXPECT_EQ(Compile("IntCall OldVec // Nop\r\n"), "PushF\nCall Dword Ptr OldVec\nNop\n");
}

TEST_F(BuiltinLinesTest, Int3IsReportedAndPassedThrough) {
  EXPECT_EQ(Compile("Int 3\r\n"), "Int 3\n");
  EXPECT_EQ(s.reporter.warning_count(), 1u);
}

TEST_F(BuiltinLinesTest, Int3IsReportedAndDropped) {
  s.builtins.settings.drop_int3 = true;
  EXPECT_EQ(Compile("INT 3 // Nop\r\n"), "Nop\n");
  EXPECT_EQ(s.reporter.warning_count(), 1u);
}

TEST_F(BuiltinLinesTest, FastCharacterOutputTranslatesItsStatement) {
  s.builtins.settings.fast_console = true;
  s.builtins.settings.char_out_text = "WAITKEY // Dec CX";
  EXPECT_EQ(Compile("WRITECHR 'a',DH\r\n"),
            "Mov AL,'a'\nXor AX,AX\nInt 16h\nDec CX\nMov AL,DH\nXor AX,AX\nInt 16h\nDec CX\n");
}

TEST_F(BuiltinLinesTest, StatementsOfOneLine) {
  EXPECT_EQ(Compile("PUSH AX,BX // GETKEY1 // POP // mkdir\r\n"),
            "PUSH AX\nPUSH BX\nMov AH,01\n Int 16h\nPOP BX\nPOP AX\nMov AH,39h\n Int 21h\n");
}

// Bare PUSH and POP pair within a pass: the second pass of a two-pass run
// reports what the first reported and writes the same code as one pass.
TEST(BuiltinPasses, PushListsStartAfreshEachPass) {
  for (const char* passes : {"/1", "/2"}) {
    MemoryHost host;
    host.AddFile("P.QX3", "POP\r\nPUSH\r\nPUSH AX\r\n");
    EXPECT_EQ(RunCompiler(host, {passes, "P"}), 2) << passes;
    EXPECT_EQ(host.FileContent("P.ASM"), "PUSH AX;[P.QX3#3]\r\n") << passes;
  }
}

}  // namespace
}  // namespace qndx::translate
