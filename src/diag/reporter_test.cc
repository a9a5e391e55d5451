/*
 * Drives a Reporter against an in-memory host and compares the exact text that reaches the console
 * and the error file, the counts, and the way a run ends. The fixture hands the reporter a file
 * name, a source line and a pointer to its own line number, so a test moves the source position by
 * assigning to that number. Console text piles up in the host until a test clears it, while
 * error-file content is read back by name. A run that must end shows itself as a thrown RunStop.
 */
#include "diag/reporter.h"

#include <gtest/gtest.h>

#include "common/memory_host.h"
#include "common/run_stop.h"
#include "diag/messages.h"

namespace qndx::diag {
namespace {

class ReporterTest : public ::testing::Test {
 protected:
  // The location holds the address of line, not its value, so a later assignment to line shows in
  // the next message.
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
  // 40000 lies above 32767, so a line number cut to a signed 16-bit value would not print as
  // expected.
  line = 40000;
  reporter.ReportMessage(msg::kSwappingCmp);
  EXPECT_EQ(host.console(),
            "  Mov AX,BL\r\nWarning: Swapping parameters of CMP!  ;[PROG.SRC#40000]\r\n");
  host.Close(reporter.error_file());
  // The echoed source line has a line end of its own on the console but runs straight into the
  // message here, and the two blanks before the location are missing.
  EXPECT_EQ(host.FileContent("ERR.TXT"),
            "Error: Too many FOR!;[PROG.SRC#12]\r\n"
            "  Mov AX,BLWarning: Swapping parameters of CMP!;[PROG.SRC#40000]\r\n");
  EXPECT_EQ(reporter.error_count(), 1u);
  EXPECT_EQ(reporter.warning_count(), 1u);
}

// The first four characters decide, case included: "Error here" counts, "error" does not, a
// leading blank hides the word, and "ERR" is too short.
TEST_F(ReporterTest, UserTextsCountByFirstWord) {
  struct Case {
    const char* text;
    uint32_t errors;
    uint32_t warnings;
  } cases[] = {{"ERROR: x", 1, 0}, {"Error here", 1, 0}, {"Warning!", 0, 1}, {"WARNING", 0, 1},
               {"warning", 0, 0},  {" ERROR", 0, 0},     {"error", 0, 0},    {"ERR", 0, 0}};
  for (const Case& c : cases) {
    reporter.ResetCounts();
    reporter.ReportUserText(SeverityOfFreeText(c.text), c.text);
    EXPECT_EQ(reporter.error_count(), c.errors) << c.text;
    EXPECT_EQ(reporter.warning_count(), c.warnings) << c.text;
  }
  host.ClearConsole();
  // A user's text is no template: "%1" must come out as it stands.
  reporter.ReportUserText(Severity::kError, "100% %1");
  EXPECT_EQ(host.console(), "100% %1  ;[PROG.SRC#12]\r\n");
}

TEST_F(ReporterTest, ChannelsAndCounts) {
  reporter.SetErrorFile(host.Create("ERR.TXT"));
  struct Case {
    Message message;
    std::string_view detail;
    std::string_view console;
    std::string_view error_file;
    uint32_t errors;
  } cases[] = {
      {msg::kTraceMark, {}, " *   ;[PROG.SRC#12]\r\n", " * ;[PROG.SRC#12]\r\n", 0},
      {msg::kFreeNextWithoutFor,
       {},
       "ERROR: NEXT without FOR!!  ;[PROG.SRC#12]\r\n",
       "ERROR: NEXT without FOR!!;[PROG.SRC#12]\r\n",
       1},
      // A name that begins with a severity word is no severity.
      {msg::kCannotOpenToAppend, "WARN.IND",
       "Cannot open file to write/append: WARN.IND  ;[PROG.SRC#12]\r\n",
       "WARN.IND;[PROG.SRC#12]\r\n", 1},
      {msg::kCannotOpenSource, "", "Cannot open file: \"\"\r\n", "", 1},
      {msg::kConfigUnknownVariable, "X", "ERROR: \"X\" is unknown variable!\r\n", "", 0},
      {msg::kLoopNotSupported, {}, "NOT YET SUPPORTED!", "", 0},
  };
  for (const Case& c : cases) {
    host.ClearConsole();
    reporter.ResetCounts();
    // The cases share one error file that keeps growing, so each compares only what was added
    // after this size.
    const size_t before = host.FileContent("ERR.TXT")->size();
    reporter.ReportMessage(c.message, c.detail);
    EXPECT_EQ(host.console(), c.console) << c.message.text;
    EXPECT_EQ(host.FileContent("ERR.TXT")->substr(before), c.error_file) << c.message.text;
    EXPECT_EQ(reporter.error_count(), c.errors) << c.message.text;
    EXPECT_EQ(reporter.warning_count(), 0u);
  }
}

TEST_F(ReporterTest, FailedErrorFileWriteEndsTheRun) {
  reporter.SetErrorFile(host.Create("ERR.TXT"), "ERR.TXT");
  // Ten bytes are fewer than the 36 of the error-file line, so writing it fails after the console
  // has already shown the message.
  host.FailWriteAfter(10);
  try {
    reporter.ReportMessage(msg::kTooManyFor);
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_code, 2);
  }
  EXPECT_EQ(host.console(),
            "Error: Too many FOR!  ;[PROG.SRC#12]\r\nCannot write file: ERR.TXT\r\n");
  // The reporter has let go of the failed file before the stop, so neither a stale handle nor an
  // open file is left.
  EXPECT_EQ(reporter.error_file(), kNoFile);
  EXPECT_EQ(host.OpenFileCount(), 0u);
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
  // One queued key answers the first checkpoint; the next finds the queue empty.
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
