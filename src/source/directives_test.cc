/*
 * Runs small source texts through a whole compile against an in-memory host and checks what each
 * directive leaves behind. Most tests build a Compiled, whose constructor does the entire run, and
 * then look at the session's settings, the error count, the output and the console. Two tables
 * carry the bulk of the cases: accepted and rejected forms in the first, values beyond their limit
 * in the second. The include test sets up its own host and session, because it needs several input
 * files and opens and closes the output itself. The last test compiles nothing and checks the
 * order of the rows in DirectiveTable.
 */
#include "source/directives.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/memory_host.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "source/file_processor.h"
#include "testing/session_harness.h"

namespace qndx::source {
namespace {

// A single-pass compile of P.QX3 into P.ASM with tagging off (so outputs
// stay short unless a case switches it on).
struct Compiled : qndx::testing::SessionHarness {
  // The compile runs inside the constructor, so everything that influences it must be set before
  // CompileFile. Once the object exists the run is over and can only be inspected.
  explicit Compiled(std::string_view text, bool tagging = false, bool package = false) {
    s.settings.line_tagging = tagging;
    s.options.package_compile = package;
    // Processor directives bring in a header; this one writes nothing.
    host.AddFile("HEADERS.H", "..SECTION TASM-COM-REAL\r\n..CODE\r\n..END\r\n");
    // The first processor directive of a pass brings in this header, so it must be named for every
    // case that has a line such as ".386".
    s.config.headers = "HEADERS.H";
    CompileFile("P.QX3", text, "P.ASM");
  }
  std::string Output() const { return File("P.ASM", "<none>"); }
};

using Check = std::function<bool(const Session&)>;

// Each directive line with what it leaves: a setting, the errors it reports
// and what reaches the output.
TEST(DirectivesTest, SettingsTable) {
  // The output column also shows whether a line was consumed, since a consumed directive writes
  // nothing. ".EXE9" and ".80386" match no row and come out unchanged. With ".386" followed by
  // ".486p", the first line is used up by bringing in the header and only the second is written.
  struct Case {
    const char* source;
    Check check;
    // Compared exactly, so a directive that reports twice fails the case too.
    unsigned errors;
    const char* output;
  } cases[] = {
      {".MEGJ ON\r\nnop ; c\r\n", [](auto& s) { return !s.settings.drop_comments; }, 0,
       "nop; c\r\n"},
      {".MEGJ ON\r\n.megj off\r\nnop ; c\r\n", [](auto& s) { return s.settings.drop_comments; }, 0,
       "nop\r\n"},
      {".MEGJ\r\nnop ; c\r\n", [](auto& s) { return s.settings.drop_comments; }, 1, "nop\r\n"},
      {".MEGJ ONX\r\n", [](auto& s) { return s.settings.drop_comments; }, 1, ""},
      {".NOMEGJ\r\n", [](auto& s) { return s.settings.drop_comments; }, 0, ""},
      {".INCSRC ON\r\n", [](auto& s) { return s.settings.source_echo; }, 0, ""},
      {".INCSRC\r\n.incsrc on\r\nnop\r\n", [](auto& s) { return !s.settings.source_echo; }, 0,
       ";$ .incsrc on\r\nnop\r\n"},
      {".SZEPASM\r\n",
       [](auto& s) { return s.settings.pretty_indent && s.settings.keep_empty_lines; }, 0, ""},
      {".NICEASM\r\n",
       [](auto& s) {
         // Goes further than .SZEPASM: comments, which are dropped by default, must be kept here
         // as well.
         return s.settings.pretty_indent && s.settings.keep_empty_lines &&
                !s.settings.line_tagging && !s.settings.drop_comments;
       },
       0, ""},
      {".UPCASE OFF\r\n", [](auto& s) { return !s.labels.case_folding(); }, 0, ""},
      {".UPCASE\r\n", [](auto& s) { return s.labels.case_folding(); }, 1, ""},
      {".LIBMODE ON\r\n", [](auto& s) { return s.file.name.library_mode; }, 0, ""},
      {".FC\r\n",
       [](auto& s) {
         // The bare keyword counts as ON, and it also chooses the text used for character output.
         return s.builtins.settings.fast_console && s.builtins.settings.char_out_text == "Int 29h";
       },
       0, ""},
      {".FCX\r\n", [](auto& s) { return !s.builtins.settings.fast_console; }, 1, ""},
      {".CHAR=Call PutC\r\n",
       [](auto& s) {
         // The text keeps its own case, and giving it switches the fast console on without a
         // separate .FC. The next row shows that a later .FC replaces the text again.
         return s.builtins.settings.fast_console &&
                s.builtins.settings.char_out_text == "Call PutC";
       },
       0, ""},
      {".CHAR=Call PutC\r\n.FC\r\n",
       [](auto& s) { return s.builtins.settings.char_out_text == "Int 29h"; }, 0, ""},
      {".FC ON\r\n.FC OFF\r\n", [](auto& s) { return !s.builtins.settings.fast_console; }, 0, ""},
      {".ANTIDEBUG\r\n", [](auto& s) { return s.target.dos_call_text == "Int 3"; }, 0, ""},
      {".PMODE\r\n.ANTIDEBUG OFF\r\n",
       [](auto& s) {
         // Only the DOS call text is chosen anew; the target mode set by .PMODE must stay.
         return s.target.dos_call_text == "Int 21h" &&
                s.target.target_mode == output::TargetMode::kPmode;
       },
       0, ""},
      // A wrong parameter still chooses the DOS call anew.
      {".PMODE\r\n.ANTIDEBUG X\r\n", [](auto& s) { return s.target.dos_call_text == "Int 21h"; }, 1,
       ""},
      {".NOINT3 anything\r\n", [](auto& s) { return s.builtins.settings.drop_int3; }, 0, ""},
      {".EXE\r\n", [](auto& s) { return s.operands.settings.exe_kind == 2; }, 0, ""},
      {".EXE1\r\n", [](auto& s) { return s.operands.settings.exe_kind == 1; }, 0, ""},
      {".EXE3\r\n", [](auto& s) { return s.operands.settings.exe_kind == 3; }, 0, ""},
      {".EXE9\r\n", [](auto& s) { return s.operands.settings.exe_kind == 0; }, 0, ".EXE9\r\n"},
      {".PMW\r\n",
       [](auto& s) {
         // The mode brings its own stack size, replacing the default of 512.
         return s.target.target_mode == output::TargetMode::kPmodeW &&
                s.options.stack_size_text == "2048";
       },
       0, ""},
      {".NASM\r\n", [](auto& s) { return s.options.nasm_syntax && s.options.nasm_directives; }, 0,
       ""},
      {".T2N\r\n", [](auto& s) { return !s.options.nasm_syntax && s.options.nasm_directives; }, 0,
       ""},
      {".STACK=1024\r\n", [](auto& s) { return s.options.stack_size_text == "1024"; }, 0, ""},
      {".STACK=\r\n", [](auto& s) { return s.options.stack_size_text.empty(); }, 0, ""},
      {".VARIND DATASEG1\r\n", [](auto& s) { return s.directives.var_file_name == "DATASEG1.IND"; },
       0, ""},
      {".VARIND=Data\r\n", [](auto& s) { return s.directives.var_file_name == "Data.IND"; }, 0, ""},
      {".HEADER=my-head\r\n", [](auto& s) { return s.directives.header_name == "MY-HEAD"; }, 0, ""},
      {".ASMOPTIONS=/ml /zi\r\n", [](auto& s) { return s.config.asmoptions == "/ml /zi"; }, 0, ""},
      {".LINKOPTIONS=/t\r\n", [](auto& s) { return s.config.linkoptions == "/t"; }, 0, ""},
      {".LIBDIR=C:\\LIB\\,d:\\asm\\\r\n",
       [](auto& s) {
         // OpenInSearchPath puts the file name directly behind an entry, so the closing backslash
         // has to survive the split at the comma: "D:\ASM\" and "X.INC" give "D:\ASM\X.INC".
         return s.source.lib_dir_list == std::vector<std::string>{"C:\\LIB\\", "D:\\ASM\\"};
       },
       0, ""},
      {".LIBDIR=\r\n", [](auto& s) { return s.source.lib_dir_list.empty(); }, 0, ""},
      {".CODE=12,1FH\r\n",
       [](auto& s) {
         // A number is decimal unless it ends in H: 12 stays 12, while 1FH is 16 + 15 = 31.
         return s.builtins.settings.code_xor == 12 && s.builtins.settings.code_add == 31;
       },
       0, ""},
      {".CODE=zz\r\n", [](auto& s) { return s.builtins.settings.code_xor == 0; }, 0, ""},
      {".LABEL X\r\n", [](auto&) { return true; }, 1, ""},
      {".PACKAGE\r\n.PACKAGE\r\n",
       [](auto& s) { return s.packages.current() == 1 && s.packages.count() == 1; }, 0, ""},
      {".PACKAGE Alpha\r\n.PACKAGE\r\n",
       [](auto& s) { return s.packages.prefix() == "Package1__"; }, 0, ""},
      {".PACKAGE Alpha\r\n.PACKAGE OFF\r\n", [](auto& s) { return s.packages.current() == 0; }, 0,
       ""},
      {"  .qdxline off\r\nnop\r\n", [](auto& s) { return !s.settings.line_tagging; }, 0, "nop\r\n"},
      {".386\r\n", [](auto& s) { return s.directives.cpu_text == "386"; }, 0, ""},
      {".386\r\n.486p\r\n",
       [](auto& s) { return s.directives.cpu_text == "486p" && s.operands.pass.cpu_class == '4'; },
       0, ".486p\r\n"},
      {".8086\r\n", [](auto& s) { return s.operands.pass.cpu_class == 0; }, 0, ""},
      {".80386\r\n", [](auto& s) { return s.directives.cpu_text.empty(); }, 0, ".80386\r\n"},
  };
  for (const Case& c : cases) {
    // A new session for each row keeps one directive's setting from leaking into the next case.
    Compiled run(c.source);
    EXPECT_TRUE(c.check(run.s)) << c.source;
    EXPECT_EQ(run.s.reporter.error_count(), c.errors) << c.source;
    EXPECT_EQ(run.Output(), c.output) << c.source;
  }
}

// Values longer than their setting holds, or numbers beyond 32 bits, are
// refused and leave the setting as it was.
TEST(DirectivesTest, OverlongValuesAreRefused) {
  struct Case {
    // An owning string, because most of these texts are concatenated at run time; a plain pointer
    // would be left pointing into a destroyed temporary.
    std::string source;
    // Compares with the value a new session starts with, such as "512" for the stack size. For
    // ".CODE=1,4294967296" the second number is 2^32, one more than 32 bits hold, and the valid 1
    // before it must not be stored either.
    Check unchanged;
  } cases[] = {
      {".CHAR=" + std::string(257, 'x'),
       [](auto& s) { return s.builtins.settings.char_out_text.empty(); }},
      {".STACK=" + std::string(17, '1'),
       [](auto& s) { return s.options.stack_size_text == "512"; }},
      {".VARIND VERYLONGNAME", [](auto& s) { return s.directives.var_file_name == "VAR.IND"; }},
      {".HEADER=" + std::string(32, 'H'), [](auto& s) { return s.directives.header_name.empty(); }},
      {".ASMOPTIONS=" + std::string(42, 'a'), [](auto& s) { return s.config.asmoptions.empty(); }},
      {".LIBDIR=" + std::string(256, 'D'), [](auto& s) { return s.source.lib_dir_list.empty(); }},
      {".386" + std::string(7, 'P'), [](auto& s) { return s.directives.cpu_text.empty(); }},
      {".PACKAGE " + std::string(256, 'P'), [](auto& s) { return s.packages.count() == 0; }},
      {".CODE=100000000H", [](auto& s) { return s.builtins.settings.code_xor == 0; }},
      {".CODE=1,4294967296", [](auto& s) { return s.builtins.settings.code_xor == 0; }},
  };
  for (const Case& c : cases) {
    Compiled run(c.source + "\r\n");
    EXPECT_TRUE(c.unchanged(run.s)) << c.source;
    EXPECT_EQ(run.s.reporter.error_count(), 1u) << c.source;
    // A refused line is still consumed, so it must not reach the output.
    EXPECT_EQ(run.Output(), "") << c.source;
  }
  // The longest values that fit are taken.
  Compiled fits(".CHAR=" + std::string(256, 'x') + "\r\n.386" + std::string(6, 'P') + "\r\n");
  EXPECT_EQ(fits.s.builtins.settings.char_out_text.size(), 256u);
  // The stored text has no dot: "386" and six letters make nine characters, the longest taken. The
  // refused case above has ten.
  EXPECT_EQ(fits.s.directives.cpu_text, "386PPPPPP");
  EXPECT_EQ(fits.s.reporter.error_count(), 0u);
}

// Tagging is on so that the messages carry the file name and line number. None of the four errors
// ends the run, which is why the later lines still report theirs.
TEST(DirectivesTest, MessagesOnTheConsole) {
  Compiled run(".MEGJ\r\n.LABEL X\r\n.VARIND VERYLONGNAME\r\n.CODE=1,FFFFFFFFFH\r\n", true);
  const std::string& console = run.host.console();
  for (const char* text :
       {"Illegal command parameter!  ;[P.QX3#1]", "QNDX v3.0 doesn't supports .LABEL, use .DEFINE!",
        "Directive parameter too long!  ;[P.QX3#3]", "Directive number out of range!"}) {
    EXPECT_NE(console.find(text), std::string::npos) << text << "\n" << console;
  }
}

// BuildLineTag makes the tag only when a file is opened, and CompleteLineTag leaves it alone while
// it has no number position. A tag emptied in mid-file therefore stays empty for the remaining
// lines, even after ON.
TEST(DirectivesTest, QdxLineEmptiesTheTagUntilTheNextFile) {
  Compiled on("a\r\n.QDXLINE ON\r\nb\r\n", true);
  EXPECT_EQ(on.Output(), "a;[P.QX3#1]\r\nb\r\n");
  Compiled wrong("a\r\n.QDXLINE X\r\nb\r\n", true);
  EXPECT_EQ(wrong.s.reporter.error_count(), 1u);
  // The wrong parameter leaves the setting on, yet the tag is emptied all the same, so "b" comes
  // out without one.
  EXPECT_TRUE(wrong.s.settings.line_tagging);
  EXPECT_EQ(wrong.Output(), "a;[P.QX3#1]\r\nb\r\n");
}

// A package compile keeps its stack size and processor lines for the
// program that uses it.
TEST(DirectivesTest, PackageCompilePassesStackAndProcessorLines) {
  Compiled run(".STACK=1024\r\n.386\r\n", false, true);
  EXPECT_EQ(run.s.options.stack_size_text, "512");
  EXPECT_EQ(run.s.operands.pass.cpu_class, control::kNoCpuClass);
  // Searched for rather than compared whole, because a package compile also calls WriteFileInfo
  // for its source.
  EXPECT_NE(run.Output().find(".STACK=1024\r\n.386\r\n"), std::string::npos) << run.Output();
}

TEST(DirectivesTest, ErrorFile) {
  Compiled run(".ERRORFILE Errs.txt\r\n.LABEL X\r\n");
  // A missing error file becomes an empty text here, so the search fails the test instead of
  // reading an empty optional.
  EXPECT_NE(run.host.FileContent("Errs.txt").value_or("").find(".LABEL"), std::string::npos);
  // The source itself is never made the error file.
  Compiled self(".ERRORFILE P.QX3\r\nnop\r\n");
  EXPECT_EQ(self.host.FileContent("P.QX3"), ".ERRORFILE P.QX3\r\nnop\r\n");
  EXPECT_NE(self.host.console().find("Cannot create ERRORFILE!"), std::string::npos);
  // Reading the error file while the run writes it would never end.
  Compiled loop(".ERRORFILE E.TXT\r\n.LABEL X\r\nINCLUDE e.txt\r\n");
  // One error comes from .LABEL and the other from the refused INCLUDE; "e.txt" is recognised as
  // E.TXT despite its case.
  EXPECT_EQ(loop.s.reporter.error_count(), 2u);
  // ProcessSourceFile refuses an output file before it announces the name, so the message must be
  // absent.
  EXPECT_EQ(loop.host.console().find("Processing \"E.TXT\""), std::string::npos);
}

TEST(DirectivesTest, IncludeDirectives) {
  MemoryHost host;
  Session s{host};
  s.labels.InitLabelStore(32768);
  // Must be set before ProcessSourceFile, which builds the line tag as it opens the file.
  s.settings.line_tagging = false;
  host.AddFile("A.INC", "a\r\n");
  host.AddFile("B.INC", "b\r\n");
  host.AddFile("T.TXT", "   raw text\r\n");
  host.AddFile("L.LIB", "lib\r\n");
  host.AddFile("M.LIB", "m\r\n");
  host.AddFile("P.QX3",
               "INCLUDE A.INC B.INC,A.INC\r\nINCLUDE\r\nasminclude t.txt\r\n{DATA\r\nd\r\n}\r\n"
               "x\r\n.INDIRECT DATA\r\nINCLUDEPROC L\r\n.INCLUDELIBS\r\n");
  // The library that .INCLUDELIBS has to bring in, as M.LIB.
  s.uses_list = "M";
  // The output has to be open before the first line is processed, and closed again before its
  // content is compared.
  output::OpenIndirect(s, "P.ASM");
  ProcessSourceFile(s, "P.QX3", false);
  output::CloseIndirect(s);
  // Blanks and commas both separate names, and a repeated name is included again: a, b, a. A bare
  // INCLUDE is passed on as an ordinary line. ASMINCLUDE copies the text without its leading
  // blanks. The "d" written between the braces appears only after "x", where .INDIRECT merges it.
  EXPECT_EQ(host.FileContent("P.ASM"),
            "a\r\nb\r\na\r\nINCLUDE\r\nraw text\r\nx\r\nd\r\nlib\r\nm\r\n");
  // .INCLUDELIBS empties the list once its libraries are in.
  EXPECT_EQ(s.uses_list, "");
  // Nested files save the including file's state around them; anything left on this stack would
  // mean a save without its matching restore.
  EXPECT_EQ(s.vstack.used(), 0u);
  EXPECT_EQ(s.reporter.error_count(), 0u);
}

// .INDIRECTALL merges the indirect files at its place in a single pass.
TEST(DirectivesTest, IndirectAllMergesNow) {
  Compiled run("{DATA\r\nd\r\n}\r\n{VARX\r\nv\r\n}\r\n.INDIRECTALL\r\nafter\r\n");
  // Merged only at the end of the run, "d" and "v" would follow "after" instead of preceding it.
  EXPECT_EQ(run.Output(), "d\r\nv\r\nafter\r\n");
}

TEST(DirectivesTest, TableIsOrderedSoThatNoRowHidesALaterOne) {
  const auto table = DirectiveTable();
  for (size_t i = 0; i < table.size(); ++i) {
    // Rows are tried from the top and the first match wins, so each row is compared only with
    // those below it.
    for (size_t j = i + 1; j < table.size(); ++j) {
      const Directive& a = table[i];
      const Directive& b = table[j];
      // Only a prefix row accepts further text behind its keyword, and only rows tried on the same
      // kind of line compete. A prefix row "AB" above a row "ABC" would take every "ABC" line; the
      // reverse order is fine.
      if (a.lines != b.lines || a.match != DirectiveMatch::kPrefix) continue;
      // A prefix row before a longer keyword that it begins would take its lines.
      EXPECT_FALSE(b.keyword.starts_with(a.keyword) && b.keyword != a.keyword)
          << a.keyword << " hides " << b.keyword;
    }
  }
}

}  // namespace
}  // namespace qndx::source
