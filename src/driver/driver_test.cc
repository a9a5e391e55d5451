/*
 * Runs the whole compiler on files in an in-memory host and checks exit codes, console text and
 * the files written. Run builds a fresh session for each call, but the host stays, so files from
 * earlier runs and uncleared console text are still there in the next. Many tests repeat a source
 * with one and with two passes, because both must give the same lines, numbers and errors. Others
 * fill the disk, leave structures open or feed garbage, to show that a run still ends in order.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/memory_host.h"
#include "session/session.h"

namespace qndx {
namespace {

class DriverTest : public ::testing::Test {
 protected:
  // The program path decides which configuration places the console lists. Neither holds a file
  // unless a test adds one, so runs start with the "not found" warning.
  DriverTest() {
    host.SetProgramPath("/opt/qndx/bin/qndx");
    host.SetCurrentDirectory("/work");
  }
  int Run(std::vector<std::string> args) { return RunCompiler(host, args); }
  std::string File(std::string_view name) { return host.FileContent(name).value_or("<none>"); }
  bool Said(std::string_view text) { return host.console().find(text) != std::string::npos; }

  MemoryHost host;
};

TEST_F(DriverTest, SinglePassConsoleAndOutput) {
  host.AddFile("PROG.QX3", "Mov AX,1 ; load\r\n  Inc BX\r\n");
  // The clock stands still during the run, which makes the total time exactly 0:0.00.
  host.SetTime(100);
  EXPECT_EQ(Run({"prog"}), 0);
  EXPECT_EQ(host.console(),
            "\r\n\nQUONDRAX Compiler v3.0a15  build #0366\r\n"
            "/opt/qndx/bin/QUONDRAX.CFG\r\n"
            "/opt/qndx/share/qndx/QUONDRAX.CFG\r\n"
            "WARNING: Configfile not found!\r\n"
            "*************************** PASS-2 ***********************************\r\n"
            "Creating file \"PROG.ASM\"\r\n"
            "Processing \"PROG.QX3\"\r\n"
            "Total time: 0:0.00\r\n"
            "Input: 2  Output: 2 lines.   Labels: 0 (0 of 32768 bytes)\r\n"
            "Errors: 0   Warnings: 0\r\n");
  // The source comment and the leading blanks are gone, and each line carries the file and line it
  // came from.
  EXPECT_EQ(File("PROG.ASM"), "Mov AX,1;[PROG.QX3#1]\r\nInc BX;[PROG.QX3#2]\r\n");
}

TEST_F(DriverTest, DefaultNames) {
  EXPECT_EQ(Run({}), 2);  // TESZT.QX3 cannot be opened: no file is created
  EXPECT_TRUE(Said("WARNING: Configfile not found!\r\nCannot open file: \"TESZT.QX3\"\r\n"));
  EXPECT_EQ(host.FileContent("TESZT.ASM"), std::nullopt);

  host.AddFile("A.X", "nop\r\n");
  // The arguments are source, output and error file in that order. "/NASM" stands in the second
  // place, so it names the output and gets the default extension.
  EXPECT_EQ(Run({"a.x", "/NASM", "err"}), 0);  // an option after the source is a file name
  EXPECT_EQ(File("/NASM.ASM"), "nop;[A.X#1]\r\n");
  // The error file is created even when there is nothing to report.
  EXPECT_EQ(File("ERR"), "");
}

TEST_F(DriverTest, Options) {
  host.AddFile("P.QX3", "nop\r\n");
  struct Case {
    std::vector<std::string> options;
    const char* said;
  } cases[] = {
      {{"/nasm"}, "Illegal option: nasm\r\n"},
      {{"/X"}, "Illegal option: X\r\n"},
      {{"/LMS=64"}, "(0 of 65280 bytes)"},
      {{"/LMS=20H"}, "(0 of 32768 bytes)"},
      {{"/LMS=1"}, "(0 of 1024 bytes)"},
      {{"/LMS=0"}, "Illegal value in /LMS=n option\r\n"},
      {{"/LMS=65"}, "Illegal value in /LMS=n option\r\n"},
      {{"/LMS=x"}, "Illegal value in /LMS=n option\r\n"},
      {{"/LDMP=NONE.DAT"}, "ERROR: Cannot open labeldump (/LDMP=filename)\r\n"},
      {{"/2"}, "PASS-1"},
      {{"/2", "/1"}, "Errors: 0"},
  };
  // The /LMS value counts in units of 1024 bytes and may be hexadecimal: 20H is 32, or 32768
  // bytes. 64 would be 65536 but is held to 65280, while 0, 65 and "x" are refused.
  for (const Case& c : cases) {
    host.ClearConsole();
    std::vector<std::string> args = c.options;
    // The source goes last, because whatever follows it is taken as a file name.
    args.push_back("P");
    Run(args);
    EXPECT_TRUE(Said(c.said)) << c.options[0] << "\n" << host.console();
  }
  host.ClearConsole();
  // Of two pass options the later one wins.
  Run({"/2", "/1", "P"});
  EXPECT_FALSE(Said("PASS-1"));
}

TEST_F(DriverTest, InfoReportEndsTheRun) {
  // The options are taken in order: the report shows 2048 bytes for labels, from /LMS=2, and the
  // /LMS=3 behind it has no effect. The source P does not exist, which is no error here since it
  // is never opened.
  EXPECT_EQ(Run({"/LMS=2", "/INFOX", "/LMS=3", "P"}), 0);
  EXPECT_TRUE(
      Said("----------------------- Compiler info ----------------------------\r\n"
           "Memory:\r\n  Code: 41775\r\n  Data: 60271\r\n"));
  EXPECT_TRUE(
      Said("\r\nMemory limits:\r\nREAD_buffer=2048\r\nWRITE_buffer=4096\r\n"
           "FUNCTABL=8192\r\nLABELS=2048\r\n\r\nLength limits:\r\nSORMAXSIZE=512\r\n"
           "LABEL_MAXSIZE=128\r\n\r\nNest limits:\r\nMAX_IF=64\r\nMAX_UNTIL=32\r\n"
           "MAX_WHILE=32\r\nMAX_FOR=10\r\nMAX_CASE=16\r\n"));
  EXPECT_FALSE(Said("PASS-2"));
}

TEST_F(DriverTest, PackageCompileNames) {
  // The file is stored with "/" and upper case but asked for with "\" and lower case. Its 7 bytes
  // are the 7 in the .FILEINFO line, and the byte AE becomes a generated label that begins with
  // the source's name.
  host.AddFile("SRC/PROG.INC", "x \xAE y\r\n");
  EXPECT_EQ(Run({"/QXO", "src\\prog"}), 0);
  EXPECT_EQ(
      File("SRC\\PROG.QXO"),
      ".ASM\r\n.FILEINFO SRC\\PROG.INC,7,2162688\r\nPROG_SEU1:\r\nx PROG_SEU1 y;[PROG.INC#1]\r\n"
      ".QDX\r\n");
}

TEST_F(DriverTest, TwoPasses) {
  host.AddFile("P.QX3", "a\r\nINCLUDE sub.inc\r\nb\r\n");
  host.AddFile("SUB.INC", "s1\r\ns2\r\n");
  host.SetTime(1000);
  EXPECT_EQ(Run({"/2", "P"}), 0);
  // The .OPEN and .CLOSE markers let pass 2 tag each line with its own file. The INCLUDE line is
  // copied as well, yet the file it names is not included a second time.
  EXPECT_EQ(File("QNDX$OBJ.QX2"),
            ".OPEN 0 P.QX3\r\na\r\nINCLUDE sub.inc\r\n.OPEN 0 SUB.INC\r\ns1\r\ns2\r\n.CLOSE\r\n"
            "b\r\n.CLOSE\r\n.PACKAGE OFF\r\n");
  EXPECT_EQ(File("P.ASM"), "a;[P.QX3#1]\r\ns1;[SUB.INC#1]\r\ns2;[SUB.INC#2]\r\nb;[P.QX3#3]\r\n");
  EXPECT_TRUE(
      Said("*************************** PASS-1 ***********************************\r\n"
           "Processing \"P.QX3\"\r\n   Processing \"SUB.INC\"\r\n"));
  EXPECT_TRUE(Said("Total time: 0:0.00  Pass1: 0:0.00  Pass2: 0:0.00\r\n"));
  // 5 source lines, 2 .CLOSE markers and .PACKAGE OFF.
  EXPECT_TRUE(Said("Input: 8  Output: 4 lines."));
}

TEST_F(DriverTest, TwoPassesReadBackTheSameLines) {
  // A first line that begins with "\\" joins nothing, in either pass.
  host.AddFile("J.QX3", "\\x \xAE\r\na,\r\n\\b\r\n");
  // J.ASM is compared further down; the run for M in between writes other names and leaves it
  // alone.
  EXPECT_EQ(Run({"/2", "J"}), 0);
  // Source lines that look like markers are source lines in both passes.
  host.AddFile("M.QX3", ".CLOSE\r\n.OPEN 0 X\r\n\x01y\r\n.LINE 9\r\nz\r\n");
  EXPECT_EQ(Run({"/2", "M"}), 0);
  EXPECT_EQ(File("M.ASM"),
            ".CLOSE;[M.QX3#1]\r\n.OPEN 0 X;[M.QX3#2]\r\n\x01y;[M.QX3#3]\r\n.LINE "
            "9;[M.QX3#4]\r\nz;[M.QX3#5]\r\n");

  // Pass 2 numbers a joined line, a cut line and the lines after them as a
  // run of one pass does.
  EXPECT_EQ(File("J.ASM"), "QXC_SEU1:\r\n\\x QXC_SEU1;[J.QX3#1]\r\na,b;[J.QX3#3]\r\n");
  host.AddFile("C.QX3", "a,\r\n\\b\r\n\\c\r\n" + std::string(600, 'x') + "\r\nd\r\n");
  // The exit code is left unchecked, as the test is about the numbering after a cut line.
  Run({"/1", "C"});
  const std::string one_pass = File("C.ASM");
  Run({"/2", "C"});
  EXPECT_EQ(File("C.ASM"), one_pass);
  EXPECT_NE(one_pass.find("d;[C.QX3#5]"), std::string::npos);

  // Empty lines are copied and read back as empty lines.
  host.AddFile("E.QX3", "\r\na\r\n\r\n\r\nb\r\n\r\n");
  EXPECT_EQ(Run({"/2", "E"}), 0);
  EXPECT_EQ(File("QNDX$OBJ.QX2"),
            ".OPEN 0 E.QX3\r\n\r\na\r\n\r\n\r\nb\r\n\r\n.CLOSE\r\n.PACKAGE OFF\r\n");
  // Empty lines produce no output but still count, so b keeps number 5.
  EXPECT_EQ(File("E.ASM"), "a;[E.QX3#2]\r\nb;[E.QX3#5]\r\n");
}

// Indirect files that cannot be opened (a name too long, a full table, the
// stack too deep) leave the pending label for the next one in both passes,
// so both passes number their labels alike.
TEST_F(DriverTest, FailedIndirectOpensLeaveThePendingLabelInBothPasses) {
  std::string full_table;
  // Nineteen different names, F1 to F19, fill the table, so that the {G} added below no longer
  // finds room.
  for (int i = 1; i < 20; ++i) full_table += "{F" + std::to_string(i) + "}\r\n";
  std::string too_deep;
  for (int i = 0; i < 70; ++i) too_deep += "{D ";
  const std::string sources[] = {
      "->{{AAAAAAAAA ->\r\n",
      "Mov SI,OFFSET\r\n{LONGLONGNAME1.IND\r\nMov DI,OFFSET\r\n}\r\n{OK\r\nDB 1\r\n}\r\n",
      full_table + "Mov SI,OFFSET\r\n{G}\r\nMov DI,OFFSET\r\n",
      too_deep + "\r\nMov SI,OFFSET\r\n{X}\r\nMov DI,OFFSET\r\n",
  };
  for (const std::string& source : sources) {
    host.AddFile("P.QX3", source);
    // The test owns this session because the label counters have to be read after the run.
    Session s(host);
    RunCompiler(s, {"/2", "P"});
    // Index 0 holds the counters of pass 1 and index 1 those of pass 2. If they differed, a label
    // generated in pass 2 would not be the one pass 1 knew.
    EXPECT_EQ(s.pass_counters[0].struct_labels, s.pass_counters[1].struct_labels) << source;
    EXPECT_GE(s.pass_counters[1].struct_labels, 0) << source;
  }
}

TEST_F(DriverTest, ExitCodesAndErrorFile) {
  host.AddFile("W.QX3", ".OUTWarning: careful\r\n");
  // A single warning and no error gives exit code 1.
  EXPECT_EQ(Run({"W", "W.ASM", "W.ERR"}), 1);
  EXPECT_EQ(File("W.ERR"), "Warning: careful;[W.QX3#1]\r\n");

  host.AddFile("E.QX3", ".OUTWarning\r\nnop */\r\n.OUTWarning\r\n");
  // Two warnings and one error: the error decides the exit code.
  EXPECT_EQ(Run({"E", "E.ASM", "E.ERR"}), 2);
  EXPECT_TRUE(Said("Errors: 1   Warnings: 2\r\n"));
  EXPECT_EQ(File("E.ERR"),
            "Warning;[E.QX3#1]\r\nError: Found */ without beginning /* !;[E.QX3#2]\r\n"
            "Warning;[E.QX3#3]\r\n");
}

TEST_F(DriverTest, TwoPassCountsComeFromTheLastPass) {
  host.AddFile("E.QX3", "nop */\r\n");
  EXPECT_EQ(Run({"/2", "E"}), 2);
  const std::string& c = host.console();
  const size_t first = c.find("Found */");
  ASSERT_NE(first, std::string::npos);
  // The message is on the console twice, once from each pass, although the summary counts it once.
  EXPECT_NE(c.find("Found */", first + 1), std::string::npos);
  EXPECT_TRUE(Said("Errors: 1   Warnings: 0"));
}

TEST_F(DriverTest, SelfIncludeRunsOutOfVirtualStack) {
  // Each include opens the file again before the last one is finished, so the nesting grows until
  // the reporter stops the run with a fatal error.
  host.AddFile("SELF.QX3", "INCLUDE SELF.QX3\r\n");
  EXPECT_EQ(Run({"SELF"}), 2);
  EXPECT_TRUE(
      Said("FATAL Error: Out of virtual stack!  ;[SELF.QX3#1]\r\n"
           "**** Program aborted ****\r\n"));
  // The stop leaves RunCompiler before the summary is printed.
  EXPECT_FALSE(Said("Total time"));
}

TEST_F(DriverTest, Braces) {
  host.AddFile("B.QX3", "Mov AX,1 {DATA X DB 1} Inc AX\r\n{DATA\r\nY DB 2\r\n}\r\nnop\r\n");
  EXPECT_EQ(Run({"B"}), 0);
  // Text after the "}" starts an output line of its own with the same source number. The block
  // lines come after the main code, each tagged first with its source line and then with its line
  // in DATA.IND.
  EXPECT_EQ(File("B.ASM"),
            "Mov AX,1;[B.QX3#1]\r\nInc AX;[B.QX3#1]\r\nnop;[B.QX3#5]\r\n"
            "X DB 1;[B.QX3#1];[DATA.IND#1]\r\nY DB 2;[B.QX3#3];[DATA.IND#2]\r\n");
  EXPECT_EQ(host.FileContent("DATA.IND"), std::nullopt);  // merged and deleted
}

TEST_F(DriverTest, UnbalancedBraces) {
  host.AddFile("U.QX3", "}\r\n");
  EXPECT_EQ(Run({"U"}), 2);
  EXPECT_TRUE(Said("FATAL ERROR: too many } found!\r\n"));

  // A "}" too many stays fatal even when a "{" follows it.
  host.ClearConsole();
  // The "{X" brings the stack back to its normal depth, so this fails only if the closed main
  // output is remembered.
  host.AddFile("U.QX3", "}\r\n{X\r\ny\r\n");
  EXPECT_EQ(Run({"U"}), 2);
  EXPECT_TRUE(Said("FATAL ERROR: too many } found!\r\n"));

  host.ClearConsole();
  host.AddFile("O.QX3", "{A\r\n{B\r\nx\r\n");
  // Unlike a "}" too many, an open block does not stop the run, and the output is still completed.
  EXPECT_EQ(Run({"O"}), 2);  // each open block is an error
  EXPECT_TRUE(Said("ERROR: unclosed INDIRECT found!\r\nERROR: unclosed INDIRECT found!\r\n"));
  EXPECT_TRUE(Said("Errors: 2 "));
  // The empty A.IND still delivers one (empty) line.
  EXPECT_EQ(File("O.ASM"), ";[A.IND#1]\r\nx;[O.QX3#3];[B.IND#1]\r\n");
}

TEST_F(DriverTest, UnclosedComment) {
  host.AddFile("C.QX3", "a /* b\r\n");
  // The message begins with "WARNING!" but is not counted, so the exit code stays 0.
  EXPECT_EQ(Run({"C"}), 0);
  EXPECT_TRUE(Said("WARNING! Unclosed C-style comment found!\r\n"));

  // Pass 2 starts outside any comment, whatever pass 1 ended in.
  host.ClearConsole();
  host.AddFile("C.QX3", "x \xAE\r\na /* b\r\n");
  // The comment stays open to the end of pass 1. If that state were carried over, pass 2 would
  // take the first line for comment text.
  EXPECT_EQ(Run({"/2", "C"}), 0);
  EXPECT_EQ(File("C.ASM"), "QXC_SEU1:\r\nx QXC_SEU1;[C.QX3#1]\r\na; / b;[C.QX3#2]\r\n");
  EXPECT_TRUE(Said("WARNING! Unclosed C-style comment found!\r\n"));
}

}  // namespace
}  // namespace qndx

namespace qndx {
namespace {

TEST_F(DriverTest, HostPathsAndSourceProtection) {
  host.AddFile("/src/A.QX3", "nop\r\n");
  EXPECT_EQ(Run({"/2", "/src/a.qx3", "/src/a.out"}), 0);
  // File names come out in upper case, and the tag has the source's name without its directory.
  EXPECT_EQ(File("/SRC/A.OUT"), "nop;[A.QX3#1]\r\n");

  // Reading a file the run writes would never end.
  host.AddFile("L.QX3", "INCLUDE l.asm\r\n{D\r\nINCLUDE d.ind\r\n}\r\n");
  // L.ASM is the run's own output and D.IND an indirect file open at that moment. Both includes
  // are refused as errors.
  EXPECT_EQ(Run({"L"}), 2);
  EXPECT_TRUE(Said("Cannot open file: \"L.ASM\" (the compiler is writing it)"));
  EXPECT_TRUE(Said("Cannot open file: \"D.IND\" (the compiler is writing it)"));
  host.AddFile("M.QX3", "INCLUDE qndx$obj.qx2\r\n");
  // The intermediate file is protected in the same way while pass 1 writes it.
  Run({"/2", "M"});
  EXPECT_TRUE(Said("Cannot open file: \"QNDX$OBJ.QX2\" (the compiler is writing it)"));

  host.AddFile("B.ASM", "keep\r\n");
  // The default output name for b.asm is B.ASM again, so the run has to stop before it creates the
  // output.
  EXPECT_EQ(Run({"b.asm"}), 2);
  EXPECT_EQ(File("B.ASM"), "keep\r\n");
}

}  // namespace
}  // namespace qndx

namespace qndx {
namespace {

// Hostile inputs end with a diagnostic at most, never a crash or a hang.
TEST_F(DriverTest, HostileInputs) {
  std::string garbage;
  uint32_t x = 12345;
  for (int i = 0; i < 100000; ++i) {
    // Unsigned arithmetic wraps at 32 bits and the seed is fixed, so the same bytes come out each
    // time and a failure can be repeated. The top byte of each value is used.
    x = x * 1103515245u + 12345u;
    garbage += static_cast<char>(x >> 24);
  }
  std::string nested_braces;
  // 200 blocks are opened inside each other under only 30 different names, so names are reused
  // while their files are still open.
  for (int i = 0; i < 200; ++i) nested_braces += "{F" + std::to_string(i % 30) + " ";
  const std::string inputs[] = {
      garbage,
      std::string(100000, 'x'),
      std::string(5000, '\0') + "\r\n" + std::string(600, '\n'),
      std::string(3000, '\\') + "\r\\\r\\\r",
      "/*" + std::string(1000, '/') + "*\r\n" + std::string(2000, '\'') + "\r\n",
      nested_braces + "\r\n" + std::string(300, '}') + "\r\n",
      "INCLUDE " + std::string(400, 'A') + "\r\nINCLUDE ,,\r\nINCLUDE A B C\r\n",
  };
  for (const std::string& input : inputs) {
    for (const char* passes : {"/1", "/2"}) {
      host.AddFile("H.QX3", input);
      const int code = Run({passes, "H", "H.ASM", "H.ERR"});
      // 8, the code for running out of memory, is not accepted here.
      EXPECT_TRUE(code == 0 || code == 1 || code == 2) << code;
      host.ClearConsole();
    }
  }
}

}  // namespace
}  // namespace qndx

namespace qndx {
namespace {

// A full disk ends the run with exit code 2 and names the file, whichever
// file the failing write was for; the summary never claims success.
TEST_F(DriverTest, FailedWriteEndsTheRun) {
  // The first line produces a counted error of 26 bytes in P.ERR. That is more than the smallest
  // budget of 10 and less than 50, so with 50 the failure comes later, in another file.
  std::string source = ".OUTERROR: counted\r\n";
  // 4000 lines with a block in each give both the main output and DATA.IND far more text than the
  // budgets allow.
  for (int i = 0; i < 4000; ++i) source += "Mov AX,BX {DATA DB " + std::to_string(i) + "}\r\n";
  host.AddFile("P.QX3", source);
  struct Case {
    std::vector<std::string> args;
    size_t budget;
    std::string_view file;
  } cases[] = {
      {{"P", "P.ASM", "P.ERR"}, 1000, "P.ASM"},
      {{"P", "P.ASM", "P.ERR"}, 50, "DATA.IND"},
      {{"/2", "P", "P.ASM"}, 1000, "QNDX$OBJ.QX2"},
      {{"P", "P.ASM", "P.ERR"}, 10, "P.ERR"},
  };
  for (const Case& c : cases) {
    host.ClearConsole();
    host.FailWriteAfter(c.budget);
    EXPECT_EQ(Run(c.args), 2) << c.file;
    EXPECT_TRUE(Said("Cannot write file: " + std::string(c.file) + "\r\n"))
        << c.file << "\n"
        << host.console().substr(0, 2000);
    // The error-count line belongs to the summary, which a stopped run must not reach.
    EXPECT_FALSE(Said("Errors: ")) << c.file;
    host.FailWriteAfter(size_t{1} << 40);
  }
}

}  // namespace
}  // namespace qndx

namespace qndx {
namespace {

// A structure left open at the end of the source is an error at the line
// that opened it; so are operands a statement cannot do without.
TEST_F(DriverTest, UnclosedStructuresAndMissingOperands) {
  struct Case {
    const char* source;
    const char* errors;  // the error-file lines of the run
  } cases[] = {
      {"IF AX = 5\r\nMov BX,1\r\n", "Error: Unclosed IF found!;[S.QX3#1]\r\n"},
      // Decided at compile time, the IF still needs its ENDIF.
      {"X EQU 1\r\nIF X = 1\r\nnop\r\n", "Error: Unclosed IF found!;[S.QX3#2]\r\n"},
      {"IF AX = 1\r\nELSE\r\nIF BX = 2\r\nENDIF\r\n", "Error: Unclosed IF found!;[S.QX3#1]\r\n"},
      {"WHILE CX > 0\r\nDec CX\r\n", "Error: Unclosed WHILE found!;[S.QX3#1]\r\n"},
      {"nop\r\nREPEAT\r\nDec CX\r\n", "Error: Unclosed REPEAT found!;[S.QX3#2]\r\n"},
      {"FOR I=0 TO 10\r\nnop\r\n", "Error: Unclosed FOR found!;[S.QX3#1]\r\n"},
      {"CASE AL OF\r\n1: INC BX\r\n", "Error: Unclosed CASE found!;[S.QX3#1]\r\n"},
      {"CASE AL OF\r\n1:\r\nINC BX\r\n",
       "Error: Unclosed CASE found!;[S.QX3#1]\r\nError: Unclosed CASE branch found!;[S.QX3#2]\r\n"},
      {"CASE AL OF\r\n1:\r\nINC BX\r\nEND\r\nELSE\r\nnop\r\nENDCASE\r\n", ""},
      {"Work PROC\r\nret\r\n", "Error: Unclosed PROC found!;[S.QX3#1]\r\n"},
      {"Work PROC\r\nret\r\nWork ENDP\r\nGrade::\r\nret\r\n", ""},  // "::" opens no structure
      {"WITH Pt\r\nMov AX,^x\r\n", "Error: Unclosed WITH found!;[S.QX3#1]\r\n"},
      {"WITH Pt DO Mov AX,^x\r\n", ""},
      {"nop\r\n#TWICE\r\ninc ax\r\n", "Error: Unclosed macro definition found!;[S.QX3#2]\r\n"},
      {"#TWICE\r\ninc ax\r\nENDM\r\nTWICE\r\n", ""},
      {"WHILE AX > 0\r\nIF BX = 1\r\nENDWHILE\r\n",
       "Error: Unclosed IF found!;[S.QX3#2]\r\n"},  // ENDWHILE closes the WHILE
      {"{DATA\r\nx DB 1\r\n", ""},                  // counted, on the console only
      {"IF AX =\r\nENDIF\r\n", "Error: Missing operand in comparison!;[S.QX3#1]\r\n"},
      {"IF AX = 1\r\nENDIF\r\nIF BX =\r\nENDIF\r\n", ""},  // the remembered operand
      {"AX :=\r\n", "Error: Missing operand in operator statement!;[S.QX3#1]\r\n"},
      {"+= 3\r\n", "Error: Missing operand in operator statement!;[S.QX3#1]\r\n"},
      {"AX *=\r\n", "Error: Missing operand in operator statement!;[S.QX3#1]\r\n"},
      {"AX +=\r\n", ""},  // adds 1
  };
  for (const Case& c : cases) {
    for (const char* passes : {"/1", "/2"}) {
      host.ClearConsole();
      host.AddFile("S.QX3", c.source);
      // A source with a block left open has no error-file line but still counts an error, so the
      // "{" has to be looked for as well.
      const bool clean = std::string_view(c.errors).empty() &&
                         std::string_view(c.source).find('{') == std::string_view::npos;
      EXPECT_EQ(Run({passes, "S", "S.ASM", "S.ERR"}), clean ? 0 : 2) << c.source << passes;
      // With two passes too, each error stands here once, because the error file is not opened
      // until pass 2.
      EXPECT_EQ(File("S.ERR"), c.errors) << c.source << passes;
      if (std::string_view(passes) == "/2" && !clean) {
        // Pass 1 reports the same errors; only pass 2 counts.
        const std::string& console = host.console();
        const size_t pass2 = console.find("PASS-2");
        if (*c.errors != '\0') {
          // The text is cut before the ";" because the console puts two blanks there and the error
          // file none.
          const std::string first(c.errors, std::string_view(c.errors).find(';'));
          // The first find must lie before the PASS-2 banner and the second after it, which shows
          // that both passes reported the error.
          EXPECT_LT(console.find(first), pass2) << c.source;
          EXPECT_NE(console.find(first, pass2), std::string::npos) << c.source;
        }
      }
    }
  }
}

TEST_F(DriverTest, MissingSourceCreatesNoFile) {
  host.AddFile("KEEP.ASM", "precious\r\n");
  host.AddFile("KEEP.ERR", "old errors\r\n");
  for (const char* passes : {"/1", "/2"}) {
    for (const char* option : {"/NASM", "/QXO"}) {
      host.ClearConsole();
      // The output and error names belong to existing files, so creating either of them would
      // destroy its content.
      EXPECT_EQ(Run({passes, option, "typo", "KEEP.ASM", "KEEP.ERR"}), 2);
      // The name is compared only up to the dot, since the default extension of the source depends
      // on the option.
      EXPECT_TRUE(Said("Cannot open file: \"TYPO.")) << host.console();
      EXPECT_FALSE(Said("Creating file"));
      EXPECT_EQ(File("KEEP.ASM"), "precious\r\n");
      EXPECT_EQ(File("KEEP.ERR"), "old errors\r\n");
      // Still the two files added above: no output, error file or intermediate file has appeared.
      EXPECT_EQ(host.FileNames().size(), 2u);
    }
  }
  // The library directories are searched as for any source.
  host.AddFile("QUONDRAX.CFG", "LIBDIR=LIB/\r\n");
  host.AddFile("LIB/P.QX3", "nop\r\n");
  // The source is found through LIBDIR, but the output goes to the current directory and not
  // beside it.
  EXPECT_EQ(Run({"P"}), 0);
  EXPECT_EQ(File("P.ASM"), "nop;[P.QX3#1]\r\n");
}

}  // namespace
}  // namespace qndx
