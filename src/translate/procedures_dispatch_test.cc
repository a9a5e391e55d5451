// The register, operator, procedure and label statements as whole lines
// through the dispatcher.
#include <gtest/gtest.h>

#include "labels/label_store.h"
#include "translate/dispatcher.h"
#include "translate/procedures_test_harness.h"

namespace qndx::translate {
namespace {

using testing::Harness;
using testing::Lines;

// The lines share one session, so labels, scopes and settings made by one line act on the next. A
// case that needs a clean start needs its own Harness.
std::string Translate(Harness& h, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) TranslateLine(h.s, line);
  return h.Output();
}

// source only refers to an array of views. That array lives as long as the cases array initialised
// with it, so a Case must not be copied out of its test.
struct Case {
  std::initializer_list<std::string_view> source;
  std::string out;
};

TEST(StatementLines, RegisterAndOperatorStatements) {
  // SMOV and "DS<>ES" carry a single tag, after the last of their instructions. Lines() tags each
  // line, so these two results are spelled out by hand.
  const std::string tag(testing::kTag);
  const Case cases[] = {
      {{"REP(2) Inc AX // Inc BX"}, Lines({"Inc AX", "Inc BX", "Inc AX", "Inc BX"})},
      {{"REP(0) Nop", "REP(70000) Nop"}, ""},
      {{"PUSH(AX,BX) Inc CX // Dec DX"},
       Lines({"PUSH AX", "PUSH BX", "Inc CX", "Dec DX", "POP BX", "POP AX"})},
      {{"DS=CS"}, Lines({"Push CS", "Pop DS"})},
      {{"LDDM DX:AX,[BX]"}, Lines({"Mov AX,Word Ptr [BX]", "Mov DX,Word Ptr [BX+2]"})},
      {{"SMOV ES,DS"}, "Push DS\r\n Pop ES" + tag + "\r\n"},
      {{"AX<>BX", "DS<>ES"},
       Lines({"XChg AX,BX"}) + "Push DS\r\n Push ES\r\n Pop DS\r\n Pop ES" + tag + "\r\n"},
      {{"AX+=", "AX+=BX // ++CX"}, Lines({"Add AX,1", "Add AX,BX", "Inc CX"})},
      {{"XOR AX", "XOR AX,BX", "shl bx"}, Lines({"XOR AX,AX", "XOR AX,BX", "shl bx,1"})},
      // ":" followed by "=" is no label.
      {{"Lbl:=5"}, Lines({"Mov Lbl,5"})},
  };
  // One pass over a case shows how a prefix acts on the rest of its line: REP(2) repeats both
  // statements around "//", giving four lines, and PUSH(AX,BX) pops BX before AX once the line is
  // done. Counts of 0 and 70000 both give no output.
  for (const Case& c : cases) {
    Harness h;
    EXPECT_EQ(Translate(h, c.source), c.out) << *c.source.begin();
    // Whatever a statement puts on vstack has to be gone when its lines are done.
    EXPECT_EQ(h.s.vstack.used(), 0u) << *c.source.begin();
  }
}

// Each literal goes to TEXT.IND under the next QXC_TXT number, while the code refers to it by that
// name: a register gets Lea, a variable gets Mov with OFFSET.
TEST(StatementLines, AddressOfTextData) {
  Harness h;
  EXPECT_EQ(Translate(h, {"SI->'Hi$'", "Buf->'x'"}),
            Lines({"Lea SI,QXC_TXT1", "Mov Buf,OFFSET QXC_TXT2"}));
  EXPECT_EQ(h.host.FileContent("TEXT.IND").value_or(""),
            Lines({"QXC_TXT1 DB 'Hi$'", "QXC_TXT2 DB 'x'"}));
}

TEST(StatementLines, MalformedLocalLabelIsReportedAndGoesOn) {
  Harness h;
  // Then read as a reference.
  EXPECT_EQ(Translate(h, {"@1: Nop"}), Lines({"QXC_LOC_1: Nop"}));
  EXPECT_EQ(h.errors(), 1u);
}

// "^" takes its prefix from the innermost open scope, be it a procedure or a WITH, and leaves a
// bare "_" when none is open. "WITH ... DO" covers its own line only, so the next line already
// gives _X. After two "@" definitions, "@" means the second and "@-1" the first.
TEST(StatementLines, LabelsAndScopes) {
  const Case cases[] = {
      {{"Lbl: Mov AX,1 // Inc BX"}, Lines({"Lbl:", "Mov AX,1", "Inc BX"})},
      {{"ES: MovSB", "ES:[DI]"}, Lines({"DB 26H;ES:", "MovSB", "ES:[DI]"})},
      // A reference before the definitions names the first one.
      {{"Jmp @1", "@:", "@: Nop", "Jmp @", "Jmp @-1"},
       Lines(
           {"Jmp QXC_LOC_1", "QXC_LOC_1:", "QXC_LOC_2:", "Nop", "Jmp QXC_LOC_2", "Jmp QXC_LOC_1"})},
      {{"@a:", "@A:", "Loop @a"}, Lines({"QXC_LOCA1:", "QXC_LOCA2:", "Loop QXC_LOCA2"})},
      {{"Draw:: Mov AX,1 // ^X: Nop", "Jmp ^X", "ENDP"},
       Lines({"Draw:", "Mov AX,1", "Draw_X:", "Nop", "Jmp Draw_X", "ENDP"})},
      {{"Main PROC", "Jmp ^Done", "Main ENDP", "Jmp ^Done"},
       Lines({"Main PROC NEAR", "Jmp Main_Done", "Main ENDP", "Jmp _Done"})},
      {{"WITH Screen//Mov AX,^X", "Mov BX,^Y", "ENDWITH", "Mov CX,^Z"},
       Lines({"Mov AX,Screen_X", "Mov BX,Screen_Y", "Mov CX,_Z"})},
      {{"WITH Screen DO Nop // Inc AX", "Mov AX,^X"}, Lines({"Nop", "Inc AX", "Mov AX,_X"})},
      {{"RETC", "Jnc RETC", "RET", "RETS"},
       Lines({"QXC_RETC1:", "Clc", "RET", "Jnc QXC_RETC1", "QXC_RET1:", "RET", "QXC_RETS1:", "Stc",
              "RET"})},
      {{"RET 4"}, Lines({"RET 4"})},
      {{".ALIGN 16,DB 0"}, Lines({"While (($-START) MOD 16)", "DB 0", "EndM"})},
      {{"!Draw", "USES A", "USES B", ".COMPPROC X", "SETOUT F=AX"}, Lines({"Call Draw"})},
  };
  for (const Case& c : cases) {
    // A new session per case restarts the numbering, which is why the expected names begin at 1
    // each time.
    Harness h;
    EXPECT_EQ(Translate(h, c.source), c.out) << *c.source.begin();
  }
}

TEST(StatementLines, ProcedureRecordsAndUsesList) {
  Harness h;
  // The output is ignored here; what counts is the records left behind. "!Draw" must be rewritten
  // to a call before it can mark DRAW as used.
  Translate(h, {"!Draw", "USES A", "USES B", ".COMPPROC X", "Lbl: Nop", "Main PROC"});
  EXPECT_EQ(h.LabelType("DRAW"), labels::kTypeProcUsed);
  EXPECT_EQ(h.LabelType("X"), labels::kTypeProcUsed);
  EXPECT_EQ(h.LabelType("LBL"), labels::kTypeCodeLabel);
  EXPECT_EQ(h.LabelType("MAIN"), labels::kTypeProcDefined);
  EXPECT_EQ(h.s.uses_list, "A,B");
}

TEST(StatementLines, LibraryModeWritesOnlyUsedProcedures) {
  Harness h;
  h.s.file.name.library_mode = true;
  // Stands in for an earlier call. Without this record "Used PROC" would be dropped like "Unused
  // PROC".
  h.s.labels.DefineLabel("USED", labels::kTypeProcUsed, labels::kNoOffset, 0);
  const std::string out = Translate(h, {
                                           "Header: Nop",
                                           "Unused PROC",
                                           "Inside: Mov AX,^X",
                                           "RETC",
                                           "Unused ENDP",
                                           "Between: Nop",
                                           "Used PROC",
                                           "Mov AX,^X",
                                           "Used ENDP",
                                           "After: Nop",
                                       });
  // Code is written from the start until the first dropped PROC. ENDP leaves the emit flag
  // cleared, so Between and After vanish too, although they stand outside any procedure.
  EXPECT_EQ(out, Lines({"Header:", "Nop", "Used PROC NEAR", "Mov AX,Used_X", "Used ENDP"}));
  // Labels of dropped code are still recorded.
  EXPECT_EQ(h.LabelType("INSIDE"), labels::kTypeCodeLabel);
  EXPECT_EQ(h.LabelType("AFTER"), labels::kTypeCodeLabel);
  // A dropped procedure gets no record, whereas a used one changes from used to defined.
  EXPECT_EQ(h.LabelType("UNUSED"), 0u);
  EXPECT_EQ(h.LabelType("USED"), labels::kTypeProcDefined);
  EXPECT_EQ(h.s.operands.pass.scopes.depth(), 0u);
}

TEST(StatementLines, NasmAlign) {
  Harness h;
  h.s.options.nasm_directives = true;
  // ".ALIGN=16" writes nothing itself; it sets the value that the bare ".ALIGN" then takes.
  EXPECT_EQ(Translate(h, {".ALIGN=16", ".ALIGN"}), Lines({"TIMES (($$-$) & ((16)-1)) NOP"}));
}

}  // namespace
}  // namespace qndx::translate
