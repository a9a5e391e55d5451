/*
 * Runs the header functions against an in-memory host and compares the output file, the console
 * text and the count of open files. Their tests build a Fixture, may change its settings, then
 * make the calls in the order of a run: IncludeHeader, CopyHeaderSection for the later pieces,
 * GenerateMakefile. OUT.ASM stays open throughout, so an open-file count of 1 means that the
 * library has been closed. The last test stands apart and checks HeaderTypeName alone.
 */
#include "framing/headers.h"

#include <gtest/gtest.h>

#include <string>

#include "common/memory_host.h"
#include "framing/header_name.h"
#include "output/output_stack.h"
#include "session/session.h"

namespace qndx::framing {
namespace {

// A library with two sections; pieces are named after the marker that ends them.
constexpr std::string_view kLibrary =
    "; header library\r\n"
    "..SECTION TASM-COM-REAL\r\n"
    "tasm prologue\r\n"
    "..CODE\r\n"
    "..END\r\n"
    "..section nasm-com-real\r\n"
    "\t.%1\r\n"
    "stack %2 %%2 %X 100%\r\n"
    "..SECTOR ignored\r\n"
    "..CODE\r\n"
    "code end\r\n"
    "..OTHER\r\n"
    "..CONST\r\n"
    "after constants\r\n"
    "..VAR\r\n"
    "after variables\r\n"
    "..MAKE\r\n"
    "%1.EXE: %2\r\n"
    "\tasm %O %2 -o %T%1 %L 50%% %X\r\n"
    "..SECTION IGNORED\r\n"
    "last line\r\n"
    "..END\r\n";

// With both NASM options set and the other settings at their defaults, the section is
// NASM-COM-REAL and %2 gives 512.
struct Fixture {
  explicit Fixture(std::string_view library = kLibrary) {
    host.AddFile("HEADERS.LIB", library);
    s.config.headers = "HEADERS.LIB";
    s.options.nasm_syntax = s.options.nasm_directives = true;
    s.source_name = "C:\\MY.DIR\\PROG.QX3";
    s.output_name = "PROG.ASM";
    output::OpenIndirect(s, "OUT.ASM");
  }
  std::string Output() {
    // Text may still wait in the writer, so it is flushed before the file is read.
    s.writer.Flush();
    return host.FileContent("OUT.ASM").value_or("<none>");
  }
  // Declared before s, which is built from it: members are initialised in this order and destroyed
  // in reverse.
  MemoryHost host;
  Session s{host};
};

TEST(Headers, PiecesGoWhereTheRunPutsThem) {
  Fixture f;
  IncludeHeader(f.s, "", "386");
  EXPECT_EQ(f.host.console(), "Using header type: NASM-COM-REAL\r\n");
  // "..SECTOR" also begins with SECT, so the copy skips it and goes on to "..CODE".
  EXPECT_EQ(f.Output(), "\t.386\r\nstack 512 %2 %X 100%\r\n");
  // A second processor directive brings nothing.
  IncludeHeader(f.s, "", "486");
  // Each call writes the lines before its marker: this one gives "code end", passing the unknown
  // "..OTHER" on the way.
  CopyHeaderSection(f.s, "CONST");
  CopyHeaderSection(f.s, "VAR");
  CopyHeaderSection(f.s, "END");
  EXPECT_EQ(f.Output(),
            "\t.386\r\nstack 512 %2 %X 100%\r\ncode end\r\nafter constants\r\nafter variables\r\n");
  // The END call met "..MAKE" first, which keeps the library open for the template.
  EXPECT_TRUE(f.s.headers.open);
  f.s.config.makefile = "PROG.MAK";
  f.s.config.tempdir = "TMP\\";
  f.s.config.asmoptions = "-f bin";
  f.s.config.linkoptions = "-l";
  f.host.ClearConsole();
  GenerateMakefile(f.s);
  EXPECT_EQ(f.host.console(), "Generating MAKEFILE to: PROG.MAK\r\n");
  // %2 is s.output_name, PROG.ASM, not the opened OUT.ASM; the "..SECTION" line inside the
  // template is left out.
  EXPECT_EQ(f.host.FileContent("PROG.MAK"),
            "C:\\MY.DIR\\PROG.EXE: PROG.ASM\r\n"
            "\tasm -f bin PROG.ASM -o TMP\\C:\\MY.DIR\\PROG -l 50% %X\r\n"
            "last line\r\n");
  CloseHeaders(f.s);
  EXPECT_EQ(f.host.OpenFileCount(), 1u);  // OUT.ASM only
  EXPECT_EQ(f.s.reporter.error_count(), 0u);
}

TEST(Headers, LinesThatWouldLackTheirValueAreDropped) {
  for (const std::string_view stack : {"", "0"}) {
    Fixture f;
    f.s.options.stack_size_text = stack;
    IncludeHeader(f.s, "", "386");
    EXPECT_EQ(f.Output(), "\t.386\r\n") << stack;
  }
  Fixture f;
  IncludeHeader(f.s, "", "");
  // Now %1 has no value, so the ".%1" line goes and the stack line stays.
  EXPECT_EQ(f.Output(), "stack 512 %2 %X 100%\r\n");
}

TEST(Headers, ChosenNameAndMissingSection) {
  Fixture f;
  // The given name wins over the NASM settings of the fixture; 86 appears nowhere because this
  // section has no %1.
  IncludeHeader(f.s, "TASM-COM-REAL", "86");
  EXPECT_EQ(f.Output(), "tasm prologue\r\n");
  // Its CONST piece is missing: the copy meets "..END".
  CopyHeaderSection(f.s, "CONST");
  EXPECT_EQ(f.host.console(),
            "Using header type: TASM-COM-REAL\r\nSection \"CONST\" not found!\r\n");
  EXPECT_FALSE(f.s.headers.open);
  // Closed: nothing more is written, and no MAKEFILE.
  f.s.config.makefile = "PROG.MAK";
  CopyHeaderSection(f.s, "END");
  GenerateMakefile(f.s);
  EXPECT_FALSE(f.host.FileContent("PROG.MAK").has_value());
  EXPECT_EQ(f.host.OpenFileCount(), 1u);

  Fixture g;
  // Directives alone select T2N, for which the library has no section.
  g.s.options.nasm_syntax = false;  // T2N-COM-REAL
  IncludeHeader(g.s, "", "386");
  EXPECT_EQ(g.host.console(), "HEADER NOT FOUND: T2N-COM-REAL\r\n");
  EXPECT_EQ(g.Output(), "");
  EXPECT_FALSE(g.s.headers.open);
  EXPECT_EQ(g.host.OpenFileCount(), 1u);
  // A missing section is reported on the console but not counted as an error, unlike a library
  // that cannot be opened.
  EXPECT_EQ(g.s.reporter.error_count(), 0u);
}

TEST(Headers, SectionWithoutMakeGivesNoMakefile) {
  Fixture f(
      "..SECTION NASM-COM-REAL\r\np\r\n..CODE\r\nc\r\n..CONST\r\nv\r\n..VAR\r\ne\r\n..END\r\n");
  f.s.config.makefile = "PROG.MAK";
  IncludeHeader(f.s, "", "386");
  CopyHeaderSection(f.s, "CONST");
  CopyHeaderSection(f.s, "VAR");
  // Meets "..END" without a "..MAKE" before it, so the library closes and no template is left for
  // GenerateMakefile.
  CopyHeaderSection(f.s, "END");
  GenerateMakefile(f.s);
  EXPECT_EQ(f.Output(), "p\r\nc\r\nv\r\ne\r\n");
  EXPECT_FALSE(f.host.FileContent("PROG.MAK").has_value());
  EXPECT_EQ(f.host.console(), "Using header type: NASM-COM-REAL\r\n");
}

TEST(Headers, CopyThatMeetsTheTemplateStopsThereForGood) {
  Fixture f("..SECTION NASM-COM-REAL\r\np\r\n..CODE\r\nc\r\n..MAKE\r\nm\r\n..END\r\n");
  f.s.config.makefile = "PROG.MAK";
  IncludeHeader(f.s, "", "386");
  // No "..CONST" comes before "..MAKE"; the copy writes "c" and stops without a message, as the
  // console check below shows.
  CopyHeaderSection(f.s, "CONST");
  // The template is no output text, whatever is asked for next.
  CopyHeaderSection(f.s, "VAR");
  CopyHeaderSection(f.s, "END");
  EXPECT_EQ(f.Output(), "p\r\nc\r\n");
  EXPECT_EQ(f.host.console(), "Using header type: NASM-COM-REAL\r\n");
  GenerateMakefile(f.s);
  EXPECT_EQ(f.host.FileContent("PROG.MAK"), "m\r\n");
}

TEST(Headers, EndOfFileInsideTheSection) {
  // The last line has no line end and is still read as a line; the next copy then runs out of text
  // and closes the library.
  Fixture f("..SECTION NASM-COM-REAL\r\np\r\n..CODE\r\nc");
  IncludeHeader(f.s, "", "386");
  CopyHeaderSection(f.s, "CONST");
  EXPECT_EQ(f.Output(), "p\r\nc\r\n");
  EXPECT_EQ(f.host.console(),
            "Using header type: NASM-COM-REAL\r\nSection \"CONST\" not found!\r\n");
  EXPECT_EQ(f.host.OpenFileCount(), 1u);
}

TEST(Headers, LibraryThatCannotBeOpenedIsACountedError) {
  Fixture f;
  f.s.config.headers = "NONE.LIB";
  IncludeHeader(f.s, "", "386");
  EXPECT_EQ(f.s.reporter.error_count(), 1u);
  EXPECT_NE(f.host.console().find("Cannot open HEADERS.H!"), std::string::npos);
  EXPECT_EQ(f.Output(), "");
  Fixture g;
  // An empty setting gives the same counted error without an attempt to open a file.
  g.s.config.headers.clear();
  IncludeHeader(g.s, "", "386");
  EXPECT_EQ(g.s.reporter.error_count(), 1u);
}

TEST(Headers, RelativeLibraryLiesBesideTheConfiguration) {
  for (const std::string_view directory : {"/opt/qndx/share/qndx/", "C:\\QNDX\\"}) {
    Fixture f;
    f.host.AddFile(std::string(directory) + "HEADERS.LIB", kLibrary);
    // Removes the fixture's copy under the bare name, so that only the joined path can be found.
    f.host.Delete("HEADERS.LIB");
    f.s.config.directory = directory;
    IncludeHeader(f.s, "", "386");
    EXPECT_EQ(f.s.reporter.error_count(), 0u) << directory;
    EXPECT_EQ(f.Output(), "\t.386\r\nstack 512 %2 %X 100%\r\n") << directory;
  }
  // An absolute name is taken as it stands.
  Fixture f;
  // Joined to the directory, this name would be /opt//lib/HEADERS.LIB, which was not added to the
  // host.
  f.host.AddFile("/lib/HEADERS.LIB", kLibrary);
  f.s.config.headers = "/lib/HEADERS.LIB";
  f.s.config.directory = "/opt/";
  IncludeHeader(f.s, "", "386");
  EXPECT_EQ(f.s.reporter.error_count(), 0u);
}

TEST(Headers, PackageCompileHasNoFraming) {
  Fixture f;
  f.s.options.package_compile = true;
  f.s.config.makefile = "PROG.MAK";
  IncludeHeader(f.s, "", "386");
  CopyHeaderSection(f.s, "END");
  GenerateMakefile(f.s);
  EXPECT_EQ(f.Output(), "");
  EXPECT_EQ(f.host.console(), "");
  EXPECT_FALSE(f.host.FileContent("PROG.MAK").has_value());
}

TEST(Headers, LibraryLinesJoinEndAndAreBounded) {
  // LF alone, CR alone and CR LF end lines; "\" continues the line before.
  const std::string long_line(513, 'x');
  Fixture f("..SECTION NASM-COM-REAL\nab\r\\cd\r\n\\ef\rg\n" + long_line + "\r\n..CODE\r\n");
  IncludeHeader(f.s, "", "386");
  // The 513 characters come out as 512 and 1; only the first part hits the limit, hence one error.
  EXPECT_EQ(f.Output(), "abcdef\r\ng\r\n" + std::string(512, 'x') + "\r\nx\r\n");
  EXPECT_EQ(f.s.reporter.error_count(), 1u);
  EXPECT_NE(f.host.console().find("Line too long!"), std::string::npos);
}

TEST(Headers, MakefileThatCannotBeCreated) {
  // These are the fixture's output name and source name; both must be refused as the makefile's
  // target.
  for (const std::string_view name : {"PROG.ASM", "C:\\MY.DIR\\PROG.QX3"}) {
    Fixture f;
    f.s.config.makefile = name;
    IncludeHeader(f.s, "", "386");
    // Takes the reader to "..MAKE", so a template is waiting and the name alone decides the
    // outcome.
    CopyHeaderSection(f.s, "END");
    f.host.ClearConsole();
    GenerateMakefile(f.s);
    EXPECT_EQ(f.host.console(), "Generating MAKEFILE to: " + std::string(name) +
                                    "\r\nERROR: Cannot create file...\r\n");
  }
}

TEST(Headers, OptionsThatWouldRunAnotherCommandGiveNoMakefile) {
  for (const std::string_view options :
       {"-O; rm -rf ~", "a && b", "x | y", "$(HOME)", "`id`", "> out"}) {
    // Each text is tried in both settings, as the template puts %O and %L on its command line.
    for (const bool link : {false, true}) {
      Fixture f;
      f.s.config.makefile = "PROG.MAK";
      (link ? f.s.config.linkoptions : f.s.config.asmoptions) = options;
      IncludeHeader(f.s, "", "386");
      CopyHeaderSection(f.s, "END");
      f.host.ClearConsole();
      GenerateMakefile(f.s);
      EXPECT_FALSE(f.host.FileContent("PROG.MAK").has_value()) << options;
      EXPECT_EQ(f.host.console(),
                "Generating MAKEFILE to: PROG.MAK\r\n"
                "ERROR: MAKEFILE options hold a shell character, no MAKEFILE written!\r\n");
      // Counted as the MAKEFILE that cannot be created is.
      EXPECT_EQ(f.s.reporter.error_count(), 1u) << options;
    }
  }
}

TEST(HeaderName, AssemblerFormAndMode) {
  using output::TargetMode;
  const struct {
    HeaderChoice choice;
    std::string_view name;
  } cases[] = {
      {{false, false, 0, TargetMode::kRealMode}, "TASM-COM-REAL"},
      {{false, true, 1, TargetMode::kRealMode}, "T2N-EXE1-REAL"},
      {{true, true, 2, TargetMode::kRealMode}, "NASM-EXE2-REAL"},
      // NASM syntax decides even without NASM directives.
      {{true, false, 3, TargetMode::kRealMode}, "NASM-EXE3-REAL"},
      // Under an extender the form is EXE whatever the EXE kind.
      {{false, false, 0, TargetMode::kPmode}, "TASM-EXE-PMODE"},
      {{true, true, 3, TargetMode::kPmodeW}, "NASM-EXE-PMW"},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderTypeName(c.choice), c.name);
  // Every combination is one of the listed names.
  for (const bool nasm : {false, true}) {
    for (const bool directives : {false, true}) {
      // 2 * 2 * 4 * 3 gives 48 combinations for 18 names: three assemblers with four real-mode and
      // two extender forms each.
      for (uint8_t kind = 0; kind < 4; ++kind) {
        for (const TargetMode mode :
             {TargetMode::kRealMode, TargetMode::kPmode, TargetMode::kPmodeW}) {
          const std::string name = HeaderTypeName({nasm, directives, kind, mode});
          EXPECT_NE(std::find(kHeaderTypeNames.begin(), kHeaderTypeNames.end(), name),
                    kHeaderTypeNames.end())
              << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qndx::framing
