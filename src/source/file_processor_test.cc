/*
 * Runs small in-memory sources through ProcessSourceFile and compares the written output exactly,
 * including the ";[file#line]" tag that ends a tagged line. Most tests add files to the host,
 * adjust session settings, then call Compile. Those that need a library file or a fresh session
 * open the output themselves, process, close it and then read it back. Error counts and console
 * text are checked where a line reports something.
 */
#include "source/file_processor.h"

#include <gtest/gtest.h>

#include <string>

#include "common/memory_host.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "testing/session_harness.h"

namespace qndx::source {
namespace {

// Compiles text as P.QX3 in a single pass and returns the output file.
class FileProcessorTest : public ::testing::Test, public qndx::testing::SessionHarness {
 protected:
  std::string Compile(std::string_view text) { return CompileFile("P.QX3", text, "P.ASM"); }
};

TEST_F(FileProcessorTest, Comments) {
  struct Case {
    const char* in;
    const char* out;
    bool keep_comments;
  } cases[] = {
      {"Mov AX,1 ; load\r\n", "Mov AX,1;[P.QX3#1]\r\n", false},
      {"Mov AX,1 ; load\r\n", "Mov AX,1; load;[P.QX3#1]\r\n", true},
      {"Mov AX,1 /* load */\r\n", "Mov AX,1; / load ;[P.QX3#1]\r\n", false},
      {"Mov AX,1 /* set */ Inc AX\r\n", "Mov AX,1 Inc AX; / set ;[P.QX3#1]\r\n", false},
      {"/* a /* b */ c */ nop\r\n", "nop; / a ; / b  c ;[P.QX3#1]\r\n", false},
      // A quote inside a comment hides its end.
      {"Inc AX /* don't */\r\nnop\r\n", "Inc AX; / don't */;[P.QX3#1]\r\n", false},
      // The ";" comment is cut first.
      {"Mov AX,1 ; x /* y\r\nnop\r\n", "Mov AX,1;[P.QX3#1]\r\nnop;[P.QX3#2]\r\n", false},
      {"/* a ; b */ Mov AX,1\r\nc */ nop\r\n", "nop; c ;[P.QX3#2]\r\n", false},
      {"; only\r\n", "", false},
      {"; only\r\n", "; only;[P.QX3#1]\r\n", true},
      {"db ';' ; x\r\n", "db ';';[P.QX3#1]\r\n", false},
  };
  for (const Case& c : cases) {
    // A new host and session for each case, so line numbers and an unclosed comment cannot carry
    // over into the next one.
    MemoryHost fresh;
    Session session(fresh);
    session.settings.drop_comments = !c.keep_comments;
    fresh.AddFile("P.QX3", c.in);
    // ProcessSourceFile takes no output name, so the output has to be opened before the call and
    // closed after it.
    output::OpenIndirect(session, "P.ASM");
    ProcessSourceFile(session, "P.QX3", false);
    output::CloseIndirect(session);
    EXPECT_EQ(fresh.FileContent("P.ASM"), c.out) << c.in;
  }
}

TEST_F(FileProcessorTest, StrayCommentEndIsAnError) {
  EXPECT_EQ(Compile("nop */ x\r\n"), "nop x;[P.QX3#1]\r\n");
  EXPECT_EQ(s.reporter.error_count(), 1u);
}

// Mode lines and the hidden block write nothing but still count, which is why "d" is tagged 7 and
// "e" 9.
TEST_F(FileProcessorTest, ModeLinesAndCommentBlocks) {
  EXPECT_EQ(Compile(".asm\r\n  a  b ; c\r\n.Qdx on\r\n.COMMENTS\r\nhidden\r\n.ENDCOMMENT\r\nd\r\n"
                    ".QDX OFF\r\ne\r\n"),
            "a b;[P.QX3#2]\r\nd;[P.QX3#7]\r\ne;[P.QX3#9]\r\n");
}

TEST_F(FileProcessorTest, EmptyLinesAndIndent) {
  s.settings.keep_empty_lines = true;
  s.settings.pretty_indent = true;
  EXPECT_EQ(Compile("a\r\n\r\n   b\r\n"), "a;[P.QX3#1]\r\n;[P.QX3#2]\r\n      b;[P.QX3#3]\r\n");
}

TEST_F(FileProcessorTest, LineTaggingOffAndSourceEcho) {
  s.settings.line_tagging = false;
  s.settings.source_echo = true;
  EXPECT_EQ(Compile("Mov AX,1\r\n"), ";$ Mov AX,1\r\nMov AX,1\r\n");
}

TEST_F(FileProcessorTest, UsageMarkLabels) {
  EXPECT_EQ(Compile("a \xAE\r\n'\xAE'\r\nb \xAE\r\n"),
            "QXC_SEU1:\r\na QXC_SEU1;[P.QX3#1]\r\n'\xAE';[P.QX3#2]\r\nQXC_SEU2:\r\n"
            "b QXC_SEU2;[P.QX3#3]\r\n");
}

// Line numbers in the tags across the carries of their digits, and back in
// the including file after an included one.
TEST_F(FileProcessorTest, LineTagsCountAcrossCarries) {
  host.AddFile("I.INC", "inner\r\ninner\r\n");
  std::string source;
  for (int line = 1; line <= 1001; ++line) {
    source += line == 100 ? "INCLUDE I.INC\r\n" : "x\r\n";
  }
  const std::string out = Compile(source);
  std::string expected;
  for (int line = 1; line <= 1001; ++line) {
    if (line == 100) {
      expected += "inner;[I.INC#1]\r\ninner;[I.INC#2]\r\n";
      continue;
    }
    expected += "x;[P.QX3#" + std::to_string(line) + "]\r\n";
  }
  EXPECT_EQ(out, expected);
}

TEST_F(FileProcessorTest, IncludeResolution) {
  host.AddFile("LIB/B.INC", "INCLUDE A.INC\r\n");
  host.AddFile("INC/LIB/A.INC", "found\r\n");
  s.source.lib_dir_list = {"NONE\\", "INC\\"};
  EXPECT_EQ(Compile("INCLUDE lib\\b.inc\r\n"), "found;[A.INC#1]\r\n");
  EXPECT_NE(host.console().find("      Processing \"INC\\LIB\\A.INC\""), std::string::npos);
  // The state blocks saved around both nested files must be released again.
  EXPECT_EQ(s.vstack.used(), 0u);
}

// A nested file starts with code emitted and gives the library back its
// dropping of an unused procedure.
TEST_F(FileProcessorTest, NestedFileKeepsTheLibrarysEmitFlag) {
  host.AddFile("L.LIB", "Unused PROC\r\nINCLUDE X.INC\r\nMov AX,1\r\nUnused ENDP\r\nnop\r\n");
  host.AddFile("X.INC", "Inc BX\r\n");
  output::OpenIndirect(s, "P.ASM");
  ProcessSourceFile(s, "L.LIB", true);
  output::CloseIndirect(s);
  EXPECT_TRUE(s.procedures.emit_enabled);
  // Mov AX,1 follows the include inside the unused procedure, so its absence shows that dropping
  // resumed.
  EXPECT_EQ(host.FileContent("P.ASM"), "Inc BX;[X.INC#1]\r\n");
}

// Package lines pass through untagged, with indent and comment intact, while the lines between
// "{DATA" and "}" go to DATA.IND instead.
TEST_F(FileProcessorTest, PackageFileLines) {
  host.AddFile("PK.QXO",
               ".ASM\r\n raw ; kept\r\n.QDX\r\n.COMPPROC X ; c\r\n{DATA\r\nd\r\n}\r\nother\r\n");
  EXPECT_EQ(Compile("INCLUDE PK.QXO\r\n"), " raw ; kept\r\nother\r\n");
  EXPECT_EQ(host.FileContent("DATA.IND"), "d\r\n");
}

TEST_F(FileProcessorTest, MacroBodyRecording) {
  // Comments and empty lines never reach the body; ENDM in any case ends it.
  EXPECT_EQ(Compile("#M\r\nMov AX,%1 ; c\r\n\r\nInc AX\r\nendm\r\nnop\r\n"), "nop;[P.QX3#6]\r\n");
  // The explicit length of 22 is needed because the text contains zero bytes, at which a plain
  // literal would end. "%." separates the two recorded lines.
  EXPECT_TRUE(
      s.labels.DumpBytes().ends_with(std::string_view("\xFF\xFF\0\0Mov AX,%1%.Inc AX\0", 22)));
  EXPECT_EQ(s.source.macro_recording, MacroRecording::kOff);
}

TEST_F(FileProcessorTest, OutLinesReportTheirText) {
  EXPECT_EQ(Compile(".OUTERROR: stop\r\n.OUT note\r\n"), "");
  EXPECT_EQ(s.reporter.error_count(), 1u);
  EXPECT_NE(host.console().find(" note  ;[P.QX3#2]"), std::string::npos);
}

// A line cut at 512 characters reports the one error and nothing else; its
// rest is the next line, and both carry the line's number. The same with LF
// line ends.
TEST_F(FileProcessorTest, CutLineReportsOnlyItsLength) {
  for (const std::string_view end : {"\r\n", "\n"}) {
    MemoryHost fresh;
    Session session(fresh);
    const std::string source = "Mov AX," + std::string(600, '1') + std::string(end) + "nop";
    fresh.AddFile("P.QX3", source);
    output::OpenIndirect(session, "P.ASM");
    ProcessSourceFile(session, "P.QX3", false);
    output::CloseIndirect(session);
    // The line has 7 + 600 = 607 characters, so 512 go out first and 95 remain. The final "nop"
    // has no line end and must still be processed.
    EXPECT_EQ(fresh.FileContent("P.ASM"), source.substr(0, 512) + ";[P.QX3#1]\r\n" +
                                              std::string(95, '1') +
                                              ";[P.QX3#1]\r\nnop;[P.QX3#2]\r\n");
    EXPECT_EQ(session.reporter.error_count(), 1u);
    EXPECT_EQ(fresh.console().find("Internal error"), std::string::npos);
  }
}

}  // namespace
}  // namespace qndx::source
