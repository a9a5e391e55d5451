#include "diag/reporter.h"

#include <gtest/gtest.h>

#include "common/memory_host.h"
#include "common/run_stop.h"
#include "diag/messages.h"

namespace qndx::diag {
namespace {

class ReporterTest : public ::testing::Test {
 protected:
  ReporterTest() { reporter.SetLocation({"PROG.SRC", &line, "  Mov AX,BL"}); }
  MemoryHost host;
  Reporter reporter{host};
  uint32_t line = 12;
};

TEST_F(ReporterTest, ConsoleAndErrorFileForms) {
  reporter.SetErrorFile(host.Create("ERR.TXT"));
  reporter.ReportMessage(msg::kTooManyFor);
  EXPECT_EQ(host.console(), "Error: Too many FOR!  ;[PROG.SRC#12]\r\n");

  host.ClearConsole();
  reporter.SetEchoSourceLine(true);
  line = 40000;
  reporter.ReportMessage(msg::kSwappingCmp);
  EXPECT_EQ(host.console(),
            "  Mov AX,BL\r\nWarning: Swapping parameters of CMP!  ;[PROG.SRC#40000]\r\n");
  host.Close(reporter.error_file());
  EXPECT_EQ(host.FileContent("ERR.TXT"),
            "Error: Too many FOR!;[PROG.SRC#12]\r\n"
            "  Mov AX,BLWarning: Swapping parameters of CMP!;[PROG.SRC#40000]\r\n");
  EXPECT_EQ(reporter.error_count(), 1u);
  EXPECT_EQ(reporter.warning_count(), 1u);
}

TEST_F(ReporterTest, FreeTextsCountByFirstWord) {
  struct Case {
    const char* text;
    uint32_t errors;
    uint32_t warnings;
  } cases[] = {{"ERROR: x", 1, 0}, {"Error here", 1, 0}, {"Warning!", 0, 1}, {"WARNING", 0, 1},
               {"warning", 0, 0},  {" ERROR", 0, 0},     {"error", 0, 0},    {"ERR", 0, 0}};
  for (const Case& c : cases) {
    reporter.ResetCounts();
    reporter.ReportText(c.text);
    EXPECT_EQ(reporter.error_count(), c.errors) << c.text;
    EXPECT_EQ(reporter.warning_count(), c.warnings) << c.text;
  }
  host.ClearConsole();
  reporter.ReportText(" * ");
  EXPECT_EQ(host.console(), " *   ;[PROG.SRC#12]\r\n");
}

TEST_F(ReporterTest, FatalEndsTheRun) {
  try {
    reporter.ReportMessage(msg::kOutOfVirtualStack);
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_code, 2);
  }
  EXPECT_EQ(host.console(),
            "FATAL Error: Out of virtual stack!  ;[PROG.SRC#12]\r\n**** Program aborted ****\r\n");
}

TEST_F(ReporterTest, InternalErrorWaitsForOneKey) {
  host.QueueKey('x');
  reporter.ReportCheckpoint(2);
  EXPECT_EQ(host.WaitKeyCount(), 1);
  EXPECT_NE(host.console().find("Internal error: ASCIIZ checkpoint #2 failed!!!"),
            std::string::npos);
  EXPECT_NE(host.console().find("Press ESC to abort, or any other key to continue!\r\n"),
            std::string::npos);
  // End of input goes on like any key but ESC.
  reporter.ReportCheckpoint(3);
  EXPECT_EQ(reporter.error_count(), 2u);

  host.QueueKey(kKeyEscape);
  EXPECT_THROW(reporter.ReportCheckpoint(1), RunStop);
}

}  // namespace
}  // namespace qndx::diag
