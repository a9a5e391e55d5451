/*
 * Runs the writer against a host that keeps files and console in memory, and compares the exact
 * bytes, line counts and messages. Tests create a file, write to it and read the content after
 * CloseOutput, since bytes may wait in the buffer until then. The cases cover indentation,
 * suppression, lines made of parts, file changes and failures of create and write.
 */
#include "output/output_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "common/memory_host.h"
#include "common/run_stop.h"

namespace qndx::output {
namespace {

class OutputWriterTest : public ::testing::Test {
 protected:
  // Closes first, which flushes; the fallback text makes a file that was not created show up in
  // the comparison.
  std::string Finish() {
    writer.CloseOutput();
    return host.FileContent("OUT.ASM").value_or("<missing>");
  }
  MemoryHost host;
  diag::Reporter reporter{host};
  OutputWriter writer{host, reporter};
};

TEST_F(OutputWriterTest, IndentsEachLineAndCounts) {
  ASSERT_TRUE(writer.CreateOutput("OUT.ASM"));
  writer.EndLine("first");  // no indentation at the start of a pass
  writer.set_indent_width(4);
  writer.WriteText("Mov ");
  writer.EndLine("AX,1");
  // An empty line gets no blanks but counts; a line with a tag alone is indented.
  writer.EndLine("");
  writer.EndLine(";tag");
  EXPECT_EQ(writer.output_line_count(), 4u);
  EXPECT_EQ(Finish(), "first\r\n    Mov AX,1\r\n\r\n    ;tag\r\n");
}

TEST_F(OutputWriterTest, IndentOutsideRangeIsIgnored) {
  ASSERT_TRUE(writer.CreateOutput("OUT.ASM"));
  writer.EndLine("a");
  // 60 is the widest indent: 61 and -1 give no blanks at all.
  for (int width : {61, -1, 60}) {
    writer.set_indent_width(width);
    writer.EndLine("x");
  }
  EXPECT_EQ(Finish(), "a\r\nx\r\nx\r\n" + std::string(60, ' ') + "x\r\n");
}

TEST_F(OutputWriterTest, SuppressedWritesNothingButAlwaysFormsDo) {
  ASSERT_TRUE(writer.CreateOutput("OUT.ASM"));
  writer.set_suppressed(true);
  writer.WriteText("hidden");
  writer.EndLine("hidden");
  EXPECT_EQ(writer.output_line_count(), 0u);
  // The Always form skips the suppression test and goes to the file.
  writer.EndLineAlways("kept");
  EXPECT_EQ(Finish(), "kept\r\n");
}

TEST_F(OutputWriterTest, LargeOutputSurvivesFlushes) {
  ASSERT_TRUE(writer.CreateOutput("OUT.ASM"));
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "line " + std::to_string(i);
    writer.EndLine(line);
    expected += line + "\r\n";
  }
  writer.EndLine(std::string(5000, 'z'));
  expected += std::string(5000, 'z') + "\r\n";
  EXPECT_EQ(Finish(), expected);
}

// A line of parts is the line of their joined text: indented, tagged, and
// past half the buffer written in pieces.
TEST_F(OutputWriterTest, PartsLinesMatchJoinedLines) {
  // More than half of the 65,536-byte buffer, so BeginLine returns nullptr and the line takes the
  // path for long lines.
  const std::string long_part(40000, 'x');
  OutputWriter joined_writer{host, reporter};
  for (OutputWriter* w : {&writer, &joined_writer}) {
    ASSERT_TRUE(w->CreateOutput(w == &writer ? "OUT.ASM" : "JOINED.ASM"));
    w->EndLine("start");
    w->set_indent_width(3);
    const bool parts = w == &writer;
    if (parts) {
      w->WritePartsLine({"Mov ", "AX", ",", "1"}, ";[A#1]");
      w->WritePartsLine({"", ""}, "");
      w->WritePartsLine({"", ""}, ";[A#2]");
      w->WritePartsLine({"Db ", long_part}, ";[A#3]");
    } else {
      w->WriteLine("Mov AX,1", ";[A#1]");
      w->WriteLine("", "");
      w->WriteLine("", ";[A#2]");
      w->WriteLine("Db " + long_part, ";[A#3]");
    }
    // The start line and the four after it, the empty one included.
    EXPECT_EQ(w->output_line_count(), 5u);
    w->CloseOutput();
  }
  EXPECT_EQ(host.FileContent("OUT.ASM"), host.FileContent("JOINED.ASM"));
  const std::string head = "start\r\n   Mov AX,1;[A#1]\r\n\r\n   ;[A#2]\r\n   Db x";
  EXPECT_EQ(host.FileContent("OUT.ASM")->substr(0, head.size()), head);
}

TEST_F(OutputWriterTest, CreateFailureIsAnnounced) {
  host.FailOpen("BAD.ASM");
  EXPECT_FALSE(writer.CreateOutput("BAD.ASM"));
  EXPECT_EQ(host.console(), "Cannot create file: BAD.ASM\r\n");
  EXPECT_EQ(reporter.error_count(), 1u);
  // Buffered as usual, then dropped at the close, as there is no file to write to.
  writer.EndLine("goes nowhere");
  writer.CloseOutput();
}

TEST_F(OutputWriterTest, SwitchingFilesFlushesTheBufferFirst) {
  ASSERT_TRUE(writer.CreateOutput("A.ASM"));
  writer.EndLine("for A");
  ASSERT_TRUE(writer.CreateOutput("B.ASM"));
  writer.EndLine("for B");
  // Opens A again at its end: its first line must still be there.
  ASSERT_TRUE(writer.AppendOutput("A.ASM"));
  writer.EndLine("more A");
  writer.CloseOutput();
  EXPECT_EQ(host.FileContent("A.ASM"), "for A\r\nmore A\r\n");
  EXPECT_EQ(host.FileContent("B.ASM"), "for B\r\n");
  EXPECT_EQ(host.OpenFileCount(), 0u);
}

TEST_F(OutputWriterTest, FailedWriteEndsTheRunNamingTheFile) {
  // A full disk shows at the flush of the buffer, on the way or at the close.
  for (const bool large : {false, true}) {
    host.ClearConsole();
    ASSERT_TRUE(writer.CreateOutput("OUT.ASM"));
    host.FailWriteAfter(3);
    try {
      // The short line stays in the buffer until CloseOutput; 100,000 characters exceed the
      // buffer, so EndLine itself writes them and fails.
      writer.EndLine(large ? std::string(100000, 'x') : std::string("Mov AX,1"));
      writer.CloseOutput();
      FAIL() << "no stop";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.exit_code, 2);
    }
    EXPECT_EQ(host.console(), "Cannot write file: OUT.ASM\r\n");
    EXPECT_EQ(writer.handle(), kNoFile);
    EXPECT_EQ(host.OpenFileCount(), 0u);
    // Lifts the limit again, so that it does not last into the next round.
    host.FailWriteAfter(size_t{1} << 40);
  }
}

}  // namespace
}  // namespace qndx::output
