/*
 * Checks the expansion of PUSH and POP lists and their pairing, by loading statements and calling
 * TranslatePushPop directly. Run() feeds a sequence through one session, so the stack and the last
 * list carry over between statements, and then returns the lines written. Instructions that
 * evaluation queues for after the statement stay in the session, since no dispatcher writes them.
 */
#include "translate/push_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/memory_host.h"
#include "session/session.h"
#include "statement/statement_text.h"
#include "testing/session_harness.h"
#include "translate/dispatcher.h"

namespace qndx::translate {
namespace {

class PushListsTest : public ::testing::Test, public qndx::testing::SessionHarness {
 protected:
  // Run() closes the output opened here, so a test can call it once.
  PushListsTest() { s.writer.CreateOutput("O"); }

  // Runs the statements one after the other; returns the output lines.
  std::vector<std::string> Run(std::vector<std::string_view> statements) {
    for (std::string_view statement : statements) {
      statement::RenormaliseStatement(s, statement);
      EXPECT_TRUE(TranslatePushPop(s)) << statement;
    }
    s.writer.CloseOutput();
    const std::string text = host.FileContent("O").value_or("");
    std::vector<std::string> lines;
    // Text after the last line end is not returned.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
};

using Lines = std::vector<std::string>;

TEST_F(PushListsTest, ListsAndGroupWords) {
  struct Case {
    std::vector<std::string_view> in;
    Lines out;
  } cases[] = {
      {{"PUSH AX,BX,AS"}, {"PUSH AX", "PUSH BX", "PUSHA", "PUSH ES", "PUSH DS"}},
      {{"POP AX,BX,AS"}, {"POP DS", "POP ES", "POPA", "POP BX", "POP AX"}},
      {{"push fl,All,fd,ad"}, {"PUSHF", "PUSHA", "PUSHFD", "PUSHAD"}},
      {{"Pop fl,All,fd,ad"}, {"POPAD", "POPFD", "POPA", "POPF"}},
      {{"PUSH FLAGS,es"}, {"PUSH FLAGS", "PUSH es"}},
      {{"POP X"}, {"POP X"}},
      {{"PUSH Word Ptr [BX],'a,b'"}, {"PUSH Word Ptr [BX]", "PUSH 'a,b'"}},
  };
  for (const Case& c : cases) {
    MemoryHost h;
    // A new session per case keeps lists from one case out of the next. "POP X" thus runs on an
    // empty stack, which a POP with its own list allows.
    Session fresh(h);
    fresh.labels.InitLabelStore(32768);
    fresh.writer.CreateOutput("O");
    for (std::string_view statement : c.in) {
      statement::RenormaliseStatement(fresh, statement);
      EXPECT_TRUE(TranslatePushPop(fresh));
    }
    fresh.writer.CloseOutput();
    std::string expected;
    for (const std::string& line : c.out) expected += line + "\r\n";
    EXPECT_EQ(h.FileContent("O"), expected) << c.in[0];
  }
}

TEST_F(PushListsTest, BarePopRestoresTheLatestList) {
  EXPECT_EQ(Run({"PUSH AX,BX", "POP"}), (Lines{"PUSH AX", "PUSH BX", "POP BX", "POP AX"}));
}

TEST_F(PushListsTest, NestedListsPairUp) {
  EXPECT_EQ(Run({"PUSH AX", "PUSH BX,CX", "POP", "POP"}),
            (Lines{"PUSH AX", "PUSH BX", "PUSH CX", "POP CX", "POP BX", "POP AX"}));
}

TEST_F(PushListsTest, BarePushRepeatsTheLastListAndNeedsItsOwnPop) {
  EXPECT_EQ(
      Run({"PUSH SI,DI", "PUSH", "POP", "POP"}),
      (Lines{"PUSH SI", "PUSH DI", "PUSH SI", "PUSH DI", "POP DI", "POP SI", "POP DI", "POP SI"}));
  EXPECT_EQ(s.reporter.error_count(), 0u);
}

TEST_F(PushListsTest, ExplicitPopConsumesAnEntry) {
  // "POP BX" gives up the entry of "PUSH BX", so the bare POP reaches AX.
  EXPECT_EQ(Run({"PUSH AX", "PUSH BX", "POP BX", "POP"}),
            (Lines{"PUSH AX", "PUSH BX", "POP BX", "POP AX"}));
}

TEST_F(PushListsTest, ListsLongerThanAnEntryAreKeptWhole) {
  const std::string list = "AX,BX,CX,DX,SI,DI,BP,DS,ES,FS,GS,EAX,EBX,ECX,EDX,ESI,EDI,EBP,SS,FL";
  ASSERT_GT(list.size(), 63u);
  const std::string push = "PUSH " + list;
  const Lines lines = Run({push, "POP", "PUSH", "POP"});
  ASSERT_EQ(lines.size(), 4 * 20u);
  EXPECT_EQ(lines[19], "PUSHF");
  EXPECT_EQ(lines[20], "POPF");
  EXPECT_EQ(lines[39], "POP AX");
  EXPECT_EQ(lines[40], "PUSH AX");
  EXPECT_EQ(lines[79], "POP AX");
}

TEST_F(PushListsTest, UnmatchedBareFormsAreErrors) {
  // The first POP, the PUSH with no list to repeat and the last POP each report an error. "PUSH
  // AX" still pairs with the POP after it, although the first POP has moved the index below its
  // start.
  EXPECT_EQ(Run({"POP", "PUSH", "PUSH AX", "POP", "POP"}), (Lines{"PUSH AX", "POP AX"}));
  EXPECT_EQ(s.reporter.error_count(), 3u);
}

TEST_F(PushListsTest, OverwrittenListIsNotPopped) {
  std::vector<std::string> pushes;
  for (int i = 0; i <= 32; ++i) pushes.push_back("PUSH R" + std::to_string(i));
  // The views point into pushes, so that vector must be complete before they are taken.
  std::vector<std::string_view> statements(pushes.begin(), pushes.end());
  for (int i = 0; i <= 32; ++i) statements.push_back("POP");
  const Lines lines = Run(statements);
  // R32 takes the entry of R0. The pops give R32 down to R1, and the 33rd reports an error instead
  // of popping R32 again.
  ASSERT_EQ(lines.size(), 33u + 32u);
  EXPECT_EQ(lines[33], "POP R32");
  EXPECT_EQ(lines[64], "POP R1");
  EXPECT_EQ(s.reporter.error_count(), 1u);
}

TEST_F(PushListsTest, ItemsAreEvaluatedAsOperands) {
  EXPECT_EQ(Run({"PUSH [SI++],AX"}), (Lines{"PUSH [SI]", "PUSH AX"}));
  // The increment waits in post_statement, so "PUSH AX" is written before SI changes.
  EXPECT_EQ(s.statement.post_statement, "Inc SI\r\n");
}

TEST_F(PushListsTest, OtherStatementsAreNotClaimed) {
  // The first two are instructions of their own; the others lack the exact word followed by a
  // space at the start.
  for (std::string_view statement : {"PUSHF", "POPA", "PUSH(AX) Inc AX", "POPX AX", "XPUSH AX"}) {
    statement::RenormaliseStatement(s, statement);
    EXPECT_FALSE(TranslatePushPop(s)) << statement;
  }
}

}  // namespace
}  // namespace qndx::translate
