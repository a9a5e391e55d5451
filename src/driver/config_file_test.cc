/*
 * Checks where the configuration file is looked for, how its lines are split and judged, and which
 * limits and failures are reported. Files live in an in-memory host, and Read places a text in the
 * current directory before running ReadConfiguration on the fixture's session. The tests then
 * compare the session's config values with the console text, which also shows the order of the
 * places tried.
 */
#include "driver/config_file.h"

#include <gtest/gtest.h>

#include <string>

#include "common/memory_host.h"
#include "session/session.h"

namespace qndx {
namespace {

class ConfigFileTest : public ::testing::Test {
 protected:
  ConfigFileTest() { host.SetProgramPath("C:\\QNDX\\QNDX.EXE"); }
  void Read(std::string_view text) {
    host.AddFile("QUONDRAX.CFG", text);
    ReadConfiguration(s);
  }
  MemoryHost host;
  Session s{host};
};

TEST_F(ConfigFileTest, AssignmentsAndLineRules) {
  // A blank may follow the "=" or surround a comma but not precede the "=": "uses " and "LIBDIR "
  // are unknown names. The line of three blanks is not empty when it arrives, so it is reported as
  // lacking an "=", with nothing left to show. In X'a=b' the only "=" is quoted and does not
  // count.
  Read(
      "; comment\r\n  ' also a comment\r\n\r\nlibdir=C:\\LIB\\;D:\\inc\\\r\n"
      "uses = STDIO , GRAPH\r\nUSES=STDIO , GRAPH\r\nTEMPDIR=x\r\nTEMPDIR=\r\n"
      "MAKEFILE=" +
      std::string(66, 'm') +
      "\r\nLIBDIR = C:\\X\\\r\n   \r\n"
      "HEADERS='a=b'\r\nX'a=b'\r\n");
  EXPECT_EQ(s.config.libdir, "C:\\LIB\\;D:\\inc\\");
  EXPECT_EQ(s.config.uses, "STDIO,GRAPH");
  EXPECT_EQ(s.config.tempdir, "");
  // 66 characters were given and the limit is 65, so one is dropped.
  EXPECT_EQ(s.config.makefile, std::string(65, 'm'));
  EXPECT_EQ(s.config.headers, "'a=b'");
  EXPECT_EQ(host.console(),
            "Reading Configfile...\r\n"
            "ERROR: \"uses \" is unknown variable!\r\n"
            "ERROR: \"LIBDIR \" is unknown variable!\r\n"
            "ERROR: \"=\" not found in line : \r\n"
            "ERROR: \"=\" not found in line : X'a=b'\r\n");
}

TEST_F(ConfigFileTest, FoundBesideTheProgram) {
  host.AddFile("C:\\QNDX\\QUONDRAX.CFG", "INCLUDE=A.INC\r\n");
  ReadConfiguration(s);
  EXPECT_EQ(host.console(), "C:\\QNDX\\QUONDRAX.CFG\r\nReading Configfile...\r\n");
  EXPECT_EQ(s.config.include, "A.INC");
  EXPECT_EQ(s.config.directory, "C:\\QNDX\\");
}

// The installed file is the last place; the program's directory wins over it.
TEST_F(ConfigFileTest, FoundInTheInstalledShareDirectory) {
  // A host of its own, because the fixture's program path has no parent directory but the drive's
  // root.
  MemoryHost installed;
  installed.SetProgramPath("/opt/q/bin/qndx");
  installed.AddFile("/opt/q/share/qndx/QUONDRAX.CFG", "HEADERS=Q.HDR\n");
  Session session(installed);
  ReadConfiguration(session);
  EXPECT_EQ(
      installed.console(),
      "/opt/q/bin/QUONDRAX.CFG\r\n/opt/q/share/qndx/QUONDRAX.CFG\r\nReading Configfile...\r\n");
  EXPECT_EQ(session.config.headers, "Q.HDR");
  EXPECT_EQ(session.config.directory, "/opt/q/share/qndx/");

  installed.AddFile("/opt/q/bin/QUONDRAX.CFG", "HEADERS=B.HDR\n");
  installed.ClearConsole();
  ReadConfiguration(session);
  // The share directory is not listed: the search stops at the first file that opens.
  EXPECT_EQ(installed.console(), "/opt/q/bin/QUONDRAX.CFG\r\nReading Configfile...\r\n");
  EXPECT_EQ(session.config.headers, "B.HDR");

  installed.AddFile("QUONDRAX.CFG", "HEADERS=C.HDR\n");
  ReadConfiguration(session);
  // Found in the current directory, which must also clear the share directory remembered from the
  // first read.
  EXPECT_EQ(session.config.directory, "");
}

// The cases cover both separators, programs in a root directory, a relative path whose parent is
// the current directory, and paths without any directory.
TEST(InstalledShareDirectory, BesideTheProgramsDirectory) {
  const struct {
    std::string_view program, share;
  } cases[] = {
      {"/usr/bin/qndx", "/usr/share/qndx/"},
      {"/tmp/x/usr/local/bin/qndx", "/tmp/x/usr/local/share/qndx/"},
      {"C:\\QNDX\\BIN\\QNDX.EXE", "C:\\QNDX\\share\\qndx\\"},
      {"/qndx", "/share/qndx/"},
      {"C:\\QNDX.EXE", "C:\\share\\qndx\\"},
      {"bin/qndx", "share/qndx/"},
      {"qndx", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(InstalledShareDirectory(c.program), c.share) << c.program;
}

TEST_F(ConfigFileTest, MissingFile) {
  // The places tried are printed before each open, so a failed search lists them. The current
  // directory is tried without a line.
  ReadConfiguration(s);
  EXPECT_EQ(host.console(),
            "C:\\QNDX\\QUONDRAX.CFG\r\nC:\\share\\qndx\\QUONDRAX.CFG\r\n"
            "WARNING: Configfile not found!\r\n");
}

TEST_F(ConfigFileTest, SizeLimit) {
  const std::string line = "TEMPDIR=T\\\r\n";
  // The first line takes 12 bytes, so 49987 semicolons bring the file to 49999, the largest size
  // accepted.
  std::string fits = line + std::string(49999 - line.size(), ';');
  Read(fits);
  EXPECT_EQ(s.config.tempdir, "T\\");

  host.ClearConsole();
  // Without this reset the value set by the first read would still be there for the last check.
  s.config = {};
  // One byte more makes 50000, and then not even the valid first line is used.
  Read(fits + ";");
  EXPECT_EQ(host.console(), "ERROR: Configfile too large!\a\r\n");
  EXPECT_EQ(s.config.tempdir, "");
}

TEST_F(ConfigFileTest, ReadError) {
  host.AddFile("QUONDRAX.CFG", "TEMPDIR=T\\\r\n");
  // The file opens but its first read fails. That ends the reading at once, with no search in the
  // other places.
  host.FailReadAfter(0);
  ReadConfiguration(s);
  EXPECT_EQ(host.console(), "ERROR: Can't read Configfile!\a\r\n");
}

TEST_F(ConfigFileTest, LfLineEndsAndLongLines) {
  // "LIBDIR=" and 100 characters make 107, over the limit of 99. Only that line is dropped, and
  // the one after it still counts.
  Read("TEMPDIR=A\\\nLIBDIR=" + std::string(100, 'x') + "\r\nHEADERS=H\r\n");
  EXPECT_EQ(s.config.tempdir, "A\\");
  EXPECT_EQ(s.config.libdir, "");
  EXPECT_EQ(s.config.headers, "H");
  EXPECT_NE(host.console().find("ERROR: Line too long in Configfile"), std::string::npos);
}

}  // namespace
}  // namespace qndx
