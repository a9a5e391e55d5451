#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/memory_host.h"
#include "driver/driver.h"

namespace qndx {
namespace {

class PackageRoundTripTest : public ::testing::Test {
 protected:
  PackageRoundTripTest() {
    host.SetProgramPath("/opt/qndx/bin/qndx");
    host.SetCurrentDirectory("/work");
    host.SetFileStamp(0x5A21, 0x6000);
  }
  int Run(std::vector<std::string> args) {
    host.ClearConsole();
    return RunCompiler(host, args);
  }
  std::string File(std::string_view name) { return host.FileContent(name).value_or("<none>"); }
  bool Said(std::string_view text) { return host.console().find(text) != std::string::npos; }

  MemoryHost host;
};

constexpr const char* kLibrary =
    "Show PROC\r\n"
    "  CALL Helper\r\n"
    "  Ret\r\n"
    "Show ENDP\r\n";

TEST_F(PackageRoundTripTest, CompileThenUse) {
  host.AddFile("GFX.INC", kLibrary);
  ASSERT_EQ(Run({"/QXO", "gfx"}), 0);
  const std::string package = File("GFX.QXO");
  // 0x5A216000: the DOS date in the high word, the time in the low word.
  EXPECT_TRUE(package.starts_with(".ASM\r\n.FILEINFO GFX.INC,44,1512136704\r\n")) << package;
  EXPECT_NE(package.find("Show PROC NEAR;[GFX.INC#1]\r\n"), std::string::npos);
  EXPECT_NE(package.find(".QDX\r\n"), std::string::npos);
  EXPECT_NE(package.find(".DEFPROC SHOW\r\n"), std::string::npos);
  EXPECT_NE(package.find(".COMPPROC HELPER\r\n"), std::string::npos);
  EXPECT_FALSE(Said("Proc not found"));  // a package compile lists no missing procedures

  host.AddFile("MAIN.QX3", "CALL Show\r\nINCLUDE gfx.qxo\r\n");
  ASSERT_EQ(Run({"main"}), 0);
  EXPECT_TRUE(Said("Including \"GFX.INC\"  \r\n"));
  EXPECT_TRUE(Said("Proc not found: HELPER\r\n"));
  EXPECT_FALSE(Said("Proc not found: SHOW"));
  EXPECT_NE(File("MAIN.ASM").find("Show ENDP;[GFX.INC#4]\r\n"), std::string::npos);

  host.AddFile("GFX.INC", std::string(kLibrary) + "; more\r\n");
  Run({"main"});
  EXPECT_TRUE(Said("Including \"GFX.INC\"  File size changed!\r\n"));
  host.SetFileStamp(0x5A21, 0x6001);
  host.AddFile("GFX.INC", kLibrary);
  Run({"main"});
  EXPECT_TRUE(Said("Including \"GFX.INC\"  File date/time changed!\r\n"));
  host.Delete("GFX.INC");
  Run({"main"});
  EXPECT_TRUE(Said("Including \"GFX.INC\"  Source file not found\r\n"));
}

// A source and its twin with LF line ends record the same size, so turning
// the line ends does not make the package stale.
TEST_F(PackageRoundTripTest, LineEndsDoNotChangeTheRecordedSize) {
  std::string lf_library = kLibrary;
  for (size_t at; (at = lf_library.find("\r\n")) != std::string::npos;) lf_library.erase(at, 1);
  host.AddFile("GFX.INC", lf_library);
  ASSERT_EQ(Run({"/QXO", "gfx"}), 0);
  EXPECT_TRUE(File("GFX.QXO").starts_with(".ASM\r\n.FILEINFO GFX.INC,44,1512136704\r\n"));
  host.AddFile("MAIN.QX3", "INCLUDE gfx.qxo\n");
  for (const std::string& source : {std::string(kLibrary), lf_library}) {
    host.AddFile("GFX.INC", source);
    Run({"main"});
    EXPECT_TRUE(Said("Including \"GFX.INC\"  \r\n")) << host.console();
  }
  host.AddFile("GFX.INC", lf_library + "\n");
  Run({"main"});
  EXPECT_TRUE(Said("Including \"GFX.INC\"  File size changed!\r\n"));
}

// Under NASM directives the package's variables come back in the data
// section; the code after the include stays in the code section.
TEST_F(PackageRoundTripTest, NasmVariablesComeBackAmongTheVariables) {
  host.AddFile("CNT.INC", "VAR Count:DW=1\r\n");
  ASSERT_EQ(Run({"/NASM", "/QXO", "cnt"}), 0);
  EXPECT_NE(File("CNT.QXO").find("\r\n{VAR\r\nSECTION .bss\r\nCount DW ?"), std::string::npos)
      << File("CNT.QXO");
  host.AddFile("MAIN.QX3", "INCLUDE cnt.qxo\r\nVAR Own:DB\r\nNop\r\n");
  ASSERT_EQ(Run({"/NASM", "main"}), 0);
  const std::string out = File("MAIN.ASM");
  const size_t section = out.find("SECTION .bss");
  ASSERT_NE(section, std::string::npos) << out;
  EXPECT_LT(out.find("Nop;"), section) << out;
  EXPECT_LT(section, out.find("Count DW ?")) << out;
  EXPECT_LT(section, out.find("Own DB ?")) << out;
}

TEST_F(PackageRoundTripTest, LibraryEmitsOnlyCalledProcedures) {
  host.AddFile("UTIL.LIB",
               "; kept: before the first procedure\r\n"
               "Early PROC\r\nNop\r\nEarly ENDP\r\n"
               "Unused PROC\r\nInt 3\r\nUnused ENDP\r\n"
               "Late PROC\r\nClc\r\nLate ENDP\r\n");
  host.AddFile("P.QX3", "USES util\r\nCALL Late\r\nCALL Early\r\n");
  ASSERT_EQ(Run({"p"}), 0);
  std::string out = File("P.ASM");
  EXPECT_NE(out.find("Early PROC NEAR"), std::string::npos);
  EXPECT_NE(out.find("Late PROC NEAR"), std::string::npos);
  EXPECT_EQ(out.find("Unused"), std::string::npos);
  EXPECT_EQ(out.find("Int 3"), std::string::npos);

  // A procedure called only after its definition needs two passes.
  host.AddFile("UTIL2.LIB", "Late PROC\r\nClc\r\nLate ENDP\r\n");
  host.AddFile("R.QX3", "INCLUDEPROC util2\r\nCALL Late\r\n");
  Run({"r"});
  EXPECT_EQ(File("R.ASM").find("Late PROC"), std::string::npos);
  EXPECT_TRUE(Said("Proc not found: LATE\r\n"));
  Run({"/2", "r"});
  EXPECT_NE(File("R.ASM").find("Late PROC NEAR"), std::string::npos);
  EXPECT_FALSE(Said("Proc not found"));
}

// Libraries named while the USES list is being included are included too,
// each once, also when a library names itself or a name comes twice.
TEST_F(PackageRoundTripTest, UsesListGrowsWhileItIsIncluded) {
  host.AddFile("DPKG.QXO", ".ASM\r\nPkgLine\r\n.QDX\r\nUSES strx\r\n");
  host.AddFile("STRX.LIB", "StrxLine\r\nUSES strx,dpkg.qxo\r\n");
  host.AddFile("SELF.LIB", "SelfLine\r\nUSES self self\r\n");
  host.AddFile("P.QX3", "USES dpkg.qxo\r\nUSES self self\r\n");
  for (const char* passes : {"/1", "/2"}) {
    ASSERT_EQ(Run({passes, "p"}), 0) << passes << host.console();
    const std::string out = File("P.ASM");
    for (const char* line :
         {"PkgLine\r\n", "StrxLine;[STRX.LIB#1]\r\n", "SelfLine;[SELF.LIB#1]\r\n"}) {
      const size_t at = out.find(line);
      EXPECT_NE(at, std::string::npos) << passes << " " << line << "\n" << out;
      EXPECT_EQ(out.find(line, at + 1), std::string::npos) << passes << " " << line << "\n" << out;
    }
  }
}

// A source that names itself and a usage mark in its USES line: the list
// gains a generated name, which cannot be opened, and the run ends.
TEST_F(PackageRoundTripTest, SourceNamingItselfInUsesEnds) {
  host.AddFile("T.QX3",
               "USES T.QX3 \xAE\xFF"
               "e");
  EXPECT_EQ(Run({"/1", "T", "OUT.ASM", "ERR.TXT"}), 2);
  EXPECT_TRUE(Said("Processing \"T.QX3\"\r\n   Processing \"T.QX3\"\r\nCannot open file: "))
      << host.console();
  EXPECT_EQ(File("OUT.ASM"), "QXC_SEU1:\r\nQXC_SEU2:\r\n");
}

}  // namespace
}  // namespace qndx
