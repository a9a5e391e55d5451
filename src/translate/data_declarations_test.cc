/*
 * Runs source lines through TranslateLine and compares the code written in place, the text of the
 * indirect files and the error count with literal expectations. The helper Translate builds a
 * fresh Harness from a Flavour and returns these three results together; tests that need package,
 * label or usage mark state set it on a Harness of their own before they translate. As the whole
 * dispatcher runs, a case also depends on the steps tried before the declarations. The last test
 * calls ParseDeclaration directly and needs no session.
 */
#include "translate/data_declarations.h"

#include <gtest/gtest.h>

#include "translate/dispatcher.h"
#include "translate/procedures_test_harness.h"

namespace qndx::translate {
namespace {

using testing::Harness;
using testing::Lines;

// The cases fill this by position, as in {false, kPmode}, so the order of the fields matters.
struct Flavour {
  bool nasm = false;
  output::TargetMode target = output::TargetMode::kRealMode;
};

struct Translated {
  std::string code;
  // Empty both when the file was never written and when it holds nothing.
  std::string data;  // the content of the case's indirect file
  uint32_t errors = 0;
};

// Each call has its own Harness, so text numbers and labels start anew: the first text is QXC_TXT1
// in every case.
Translated Translate(std::string_view line, std::string_view file, Flavour f = {}) {
  Harness h;
  h.s.options.nasm_syntax = f.nasm;
  h.s.options.nasm_directives = f.nasm;
  h.s.target.target_mode = f.target;
  // Only kPmode gets another DOS call text; kPmodeW keeps the harness's, which is why its expected
  // call matches real mode.
  if (f.target == output::TargetMode::kPmode) h.s.target.dos_call_text = output::kDosCallPmode;
  TranslateLine(h.s, line);
  return {h.Output(), h.host.FileContent(file).value_or(""), h.errors()};
}

struct Case {
  std::string_view line;
  // Left empty, the code is not compared at all.
  std::string code;
  std::string_view file;
  std::string data;
  // Stands last with a default so that real mode rows without NASM syntax can omit it.
  Flavour flavour = {};
};

// A VAR value becomes a Mov in the code while the data holds "?"; a CONST value goes into the data
// itself. Without a type the value decides: AL gives DB, EAX gives DD, 'ab' gives DB, and "->"
// gives DW, or DD under kPmodeW.
TEST(DataDeclarations, CodeInPlaceAndDataInTheirFiles) {
  const Flavour nasm{true};
  const Flavour pmode{false, output::TargetMode::kPmode};
  const Flavour pmw{false, output::TargetMode::kPmodeW};
  const Case cases[] = {
      {"WRITELN 'Hello'", "", "TEXT.IND", Lines({"QXC_TXT1 DB  'Hello',13,10,'$'"})},
      {"WRITE 'A=',65", "", "TEXT.IND", Lines({"QXC_TXT1 DB  'A=',65,'$'"})},
      {"write'x'", "", "TEXT.IND", Lines({"QXC_TXT1 DB 'x','$'"})},
      {"VAR Count:DW=0", Lines({"Mov Count,0"}), "VAR.IND", Lines({"Count DW ?"})},
      {"VAR a,b:DB*10", "", "VAR.IND", Lines({"a DB 10 DUP(?)", "b DB 10 DUP(?)"})},
      {"VAR x:IW", "", "VAR.IND", Lines({"x DW ?"})},
      {"VAR DW*4", "", "VAR.IND", Lines({"DW 4 DUP(?)"})},
      {"VAR p->Table", Lines({"Mov p,OFFSET Table"}), "VAR.IND", Lines({"p DW ?"})},
      {"VAR p->Table", Lines({"Mov p,OFFSET Table"}), "VAR.IND", Lines({"p DD ?"}), pmw},
      {"VAR r=AL", Lines({"Mov r,AL"}), "VAR.IND", Lines({"r DB ?"})},
      {"VAR e=EAX", Lines({"Mov e,EAX"}), "VAR.IND", Lines({"e DD ?"})},
      {"VAR t='ab'", Lines({"Mov t,'ab'"}), "VAR.IND", Lines({"t DB ?"})},
      {"VAR ES:v:DW:=AX", Lines({"Mov ES:v,AX"}), "VAR.IND", Lines({"v DW ?"})},
      {"VAR s:DW=POP", Lines({"POP s"}), "VAR.IND", Lines({"s DW ?"})},
      {"VAR m:MYREC", "", "VAR.IND", Lines({"m MYREC ?"})},
      {"CONST Msg DB 'Hi$'", "", "CONST.IND", Lines({"Msg DB 'Hi$'"})},
      {"CONST Lim=100", "", "CONST.IND", Lines({"Lim DW 100"})},
      {"CONST Txt='ok'", "", "CONST.IND", Lines({"Txt DB 'ok'"})},
      {"CONST Tab DW*3 7", "", "CONST.IND", Lines({"Tab DW 3 DUP(7)"})},
      {"CONST a,b DD 1,2", "", "CONST.IND", Lines({"a DD 1,2", "b DD 1,2"})},
      {"CONST Ref->Tab", "", "CONST.IND", Lines({"Ref DW OFFSET  Tab"})},
      {"CONST DB*2", "", "CONST.IND", Lines({"DB 2 DUP(?)"})},
      {"BYTE Flag=1", Lines({"MOV Flag,1"}), "VAR.IND", Lines({"Flag DB ?"})},
      {"dword Big", "", "VAR.IND", Lines({"Big DD ?"})},
      {"TEXT: Msg DB 'x$' // Msg2 DB 'y$'", "", "TEXT.IND", Lines({"Msg DB 'x$'", "Msg2 DB 'y$'"})},
      {"const: K DW 5", "", "CONST.IND", Lines({"K DW 5"})},
      {"VAR: Buf DB 10 DUP(0)", "", "VAR.IND", Lines({"Buf DB 10 DUP(0)"})},
      // A pending label is defined where the data begins.
      {"SI->VAR Buf:DB*10", Lines({"Lea SI,QXC_IF0"}), "VAR.IND",
       Lines({"QXC_IF0 LABEL", "Buf DB 10 DUP(?)"})},
      // Under NASM syntax: memory operands in brackets with their size.
      {"VAR Count:DW=5", Lines({"Mov WORD [Count],5"}), "VAR.IND", Lines({"Count DW ?"}), nasm},
      {"VAR a:DW*4", "", "VAR.IND", Lines({"a TIMES 4 DW ?"}), nasm},
      {"VAR DB*4", "", "VAR.IND", Lines({"TIMES 4 DB ?"}), nasm},
      {"VAR p->Tab", Lines({"Mov WORD [p],OFFSET Tab"}), "VAR.IND", Lines({"p DW ?"}), nasm},
      {"CONST Tab DW*3 7", "", "CONST.IND", Lines({"Tab TIMES 3 DW 7"}), nasm},
      {"SI->VAR Buf:DB", Lines({"Lea SI,[QXC_IF0]"}), "VAR.IND", Lines({"QXC_IF0:", "Buf DB ?"}),
       nasm},
      {"WRITELN 'Hi'", "", "TEXT.IND", Lines({"QXC_TXT1 DB  'Hi',13,10,'$'"}), pmode},
  };
  for (const Case& c : cases) {
    const Translated t = Translate(c.line, c.file, c.flavour);
    if (!c.code.empty()) {
      EXPECT_EQ(t.code, c.code) << c.line;
    }
    EXPECT_EQ(t.data, c.data) << c.line;
    EXPECT_EQ(t.errors, 0u) << c.line;
  }
}

TEST(DataDeclarations, TextOutputCodeForEachTarget) {
  // The call spans two lines but carries the line tag once, behind the last.
  const std::string tail = "Mov AH,9\r\n Int 21h;[T#1]\r\n";
  EXPECT_EQ(Translate("WRITELN 'Hello'", "").code, "Mov DX,OFFSET QXC_TXT1;[T#1]\r\n" + tail);
  EXPECT_EQ(Translate("WRITELN 'Hello'", "", {false, output::TargetMode::kPmode}).code,
            "Mov v86r_DX,SMALL OFFSET QXC_TXT1;[T#1]\r\nMov v86r_AH,9\r\n Mov AL,21h\r\nInt "
            "33h;[T#1]\r\n");
  EXPECT_EQ(Translate("WRITELN 'Hello'", "", {false, output::TargetMode::kPmodeW}).code,
            "Mov EDX,OFFSET QXC_TXT1;[T#1]\r\n" + tail);
  // Texts are numbered in the order of the pass.
  Harness h;
  // Both statements share one session, so the number goes on from 1 to 2.
  TranslateLine(h.s, "WRITE 'a' // WRITELN 'b'");
  EXPECT_EQ(h.host.FileContent("TEXT.IND"),
            Lines({"QXC_TXT1 DB  'a','$'", "QXC_TXT2 DB  'b',13,10,'$'"}));
}

TEST(DataDeclarations, StatementsThatAreNoDeclarations) {
  // "VARX" and "CONSTANT" share their first three characters with real starts, which is all the
  // dispatcher screens by, so the recogniser itself has to turn them down. BYTE and Word before an
  // operand are size words, not declarations.
  for (std::string_view line :
       {"BYTE PTR [BX]", "Word [p]", "WRITELN", "WRITECHR", "VARX y", "CONSTANT x"}) {
    Harness h;
    TranslateLine(h.s, line);
    EXPECT_FALSE(h.host.FileContent("VAR.IND").has_value()) << line;
    EXPECT_FALSE(h.host.FileContent("TEXT.IND").has_value()) << line;
  }
  // Under NASM syntax BYTE, WORD and DWORD are size words.
  Harness h;
  h.s.options.nasm_syntax = true;
  TranslateLine(h.s, "BYTE Flag=1");
  EXPECT_FALSE(h.host.FileContent("VAR.IND").has_value());
}

TEST(DataDeclarations, ErrorsWriteNothing) {
  // A plain number gives a VAR no type, although CONST Lim=100 becomes a DW.
  const Translated missing = Translate("VAR q=5", "VAR.IND");
  EXPECT_EQ(missing.errors, 1u);
  EXPECT_EQ(missing.code, "");
  EXPECT_EQ(missing.data, "");
  // Names may have up to 127 characters. The "=1" shows that a rejected name suppresses the Mov as
  // well as the data.
  const Translated long_name = Translate("BYTE " + std::string(128, 'n') + "=1", "VAR.IND");
  EXPECT_EQ(long_name.errors, 1u);
  EXPECT_EQ(long_name.code, "");
  EXPECT_EQ(long_name.data, "");
  EXPECT_EQ(Translate("BYTE " + std::string(127, 'n'), "VAR.IND").errors, 0u);
}

TEST(DataDeclarations, NamesEnterTheLabelStoreWithTheirTypes) {
  Harness h;
  // ES:y is entered as y, without its segment prefix, and the unknown type XY falls back to
  // kTypeDataAny.
  TranslateLine(h.s, "VAR x:IW // VAR f:FD // VAR ES:y:DB // CONST c DW 1 // VAR o:XY");
  EXPECT_EQ(h.LabelType("x"), labels::ClassifyDataDescriptor("IW").type);
  EXPECT_EQ(h.LabelType("f"), labels::ClassifyDataDescriptor("FD").type);
  EXPECT_EQ(h.LabelType("y"), labels::kTypeDataDB);
  EXPECT_NE(h.LabelType("c"), 0u);
  EXPECT_EQ(h.LabelType("o"), labels::kTypeDataAny);
}

TEST(DataDeclarations, PackageNamesAndTheVarFile) {
  Harness h;
  h.s.packages.Select("P");
  h.s.directives.var_file_name = "DATA.IND";
  // The declared name gets the package prefix in the code and the data alike, while the redirected
  // text keeps raw as written. Both follow var_file_name into DATA.IND, in statement order.
  TranslateLine(h.s, "VAR n:DW=1 // VAR: raw DB 0");
  EXPECT_EQ(h.Output(), Lines({"Mov Package1__n,1"}));
  EXPECT_EQ(h.host.FileContent("DATA.IND"), Lines({"Package1__n DW ?", "raw DB 0"}));
}

TEST(DataDeclarations, RedirectionDefinesTheLineLabel) {
  Harness h;
  h.s.source.usage_mark = true;
  // The usage mark label has to land in TEXT.IND in front of the data, and the counter ending at 1
  // shows it is defined just once.
  TranslateLine(h.s, "TEXT: Here DB 1");
  EXPECT_EQ(h.host.FileContent("TEXT.IND"), Lines({"QXC_SEU1:", "Here DB 1"}));
  EXPECT_EQ(h.s.source.usage_mark_counter, 1u);
}

TEST(DataDeclarations, ParseDeclaration) {
  // The colon behind ES belongs to the name; the one behind b starts the type. The result holds
  // views, so the text must outlive it, as a literal does.
  const Declaration d = ParseDeclaration("ES:a,b:DW*4=BX", false);
  ASSERT_EQ(d.names.size(), 2u);
  EXPECT_EQ(d.names[0], "ES:a");
  EXPECT_EQ(d.names[1], "b");
  EXPECT_EQ(d.type, "DW");
  EXPECT_EQ(d.count, "4");
  EXPECT_EQ(d.value, "BX");
  EXPECT_FALSE(d.target);
  // Only the first "*" counts; the value runs to the end.
  const Declaration v = ParseDeclaration("m:DB*2*3=1*2", false);
  EXPECT_EQ(v.count, "2*3");
  EXPECT_EQ(v.value, "1*2");
  // The first blank ends the name and the second ends the type; the later one stays in the value.
  const Declaration c = ParseDeclaration("Tab DW 1,2 ,3", true);
  EXPECT_EQ(c.type, "DW");
  EXPECT_EQ(c.value, "1,2 ,3");
}

}  // namespace
}  // namespace qndx::translate
