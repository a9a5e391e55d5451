/*
 * Compiles short FILE statements and compares the generated assembly, the handle declarations and
 * the error count with expected values. Tables of cases go through one checker that sets the
 * target mode and the syntax before it compiles; the capacity test and the whole-run test drive
 * the compiler themselves. Statements within a case share one session, so a handle named by an
 * earlier line is still current for the later ones.
 */
#include "control/file_statements.h"

#include <gtest/gtest.h>

#include <string>

#include "common/memory_host.h"
#include "control/condition_test_support.h"
#include "driver/driver.h"

namespace qndx::control {
namespace {

using output::TargetMode;

// The defaults let a row leave out what it does not expect: declarations and errors.
struct FileCase {
  const char* source;  // lines separated by "\n"
  const char* out;
  const char* var_file = "";  // the handle declarations, lines separated by "\n"
  uint32_t errors = 0;
};

// Each case gets its own harness, so the current handle and the declared names start empty and the
// rows do not depend on their order.
void CheckTarget(output::TargetMode mode, bool nasm, std::initializer_list<FileCase> cases) {
  for (const FileCase& c : cases) {
    SourceHarness h;
    h.s.target.target_mode = mode;
    // A kPmodeW case keeps the harness's own call text, which is why its expected output still
    // shows Int 21h.
    if (mode == output::TargetMode::kPmode) h.s.target.dos_call_text = output::kDosCallPmode;
    h.s.options.nasm_syntax = nasm;
    EXPECT_EQ(h.Compile(c.source), c.out) << c.source;
    // A variable file that was never written counts as empty.
    EXPECT_EQ(OutputLines(h.host.FileContent(kHandleVariableFile).value_or("")), c.var_file)
        << c.source;
    EXPECT_EQ(h.errors(), c.errors) << c.source;
  }
}

// Holds one row for each of the 23 table entries. H is no register, so an opened handle is stored
// with Mov rather than XChg. The blank before CWD and before the Int 21h behind it comes from the
// // separator in the template; the %. in CREATE's template breaks the line without a blank.
TEST(FileStatements, EveryOperationInRealMode) {
  CheckTarget(output::TargetMode::kRealMode, false,
              {
                  {"FILEOPEN H", "Mov AX,3D00h\nInt 21h\nMov H,AX"},
                  {"FILEOPENR H", "Mov AX,3D00h\nInt 21h\nMov H,AX"},
                  {"FILEOPENW H", "Mov AX,3D01h\nInt 21h\nMov H,AX"},
                  {"FILEOPENP H", "Mov AX,3D10h\nInt 21h\nMov H,AX"},
                  {"FILEOPENRW H", "Mov AX,3D02h\nInt 21h\nMov H,AX"},
                  {"FILECREATE H", "Mov AH,3Ch\nMov CX,20h\nInt 21h\nMov H,AX"},
                  {"FILEDELETE", "Mov AH,41h\nInt 21h"},
                  {"FILERENAME", "Mov AH,56h\nInt 21h"},
                  // CALL has an empty function load: the caller sets AH.
                  {"FILECALL H", "\nMov BX,H\nInt 21h"},
                  {"FILEREAD H", "Mov AH,3Fh\nMov BX,H\nInt 21h"},
                  {"FILEWRITE H", "Mov AH,40h\nMov BX,H\nInt 21h"},
                  {"FILECLOSE H", "Mov AH,3Eh\nMov BX,H\nInt 21h"},
                  {"FILEAPPEND H", "Mov AX,4202h\nMov BX,H\nXor CX,CX\n CWD\n Int 21h"},
                  {"FILEHOME H", "Mov AX,4200h\nMov BX,H\nXor CX,CX\n CWD\n Int 21h"},
                  {"FILEGETPOS H", "Mov AX,4201h\nMov BX,H\nXor CX,CX\n CWD\n Int 21h"},
                  {"FILEWHATSIZE H", "Mov AX,4202h\nMov BX,H\nXor CX,CX\n CWD\n Int 21h"},
                  {"FILEPOS H", "Mov AX,4200h\nMov BX,H\nInt 21h"},
                  {"FILESEEK H", "Mov AX,4200h\nMov BX,H\nInt 21h"},
                  {"FILEPOSREL H", "Mov AX,4201h\nMov BX,H\nInt 21h"},
                  {"FILEPOSBACK H", "Mov AX,4202h\nMov BX,H\nInt 21h"},
                  {"FILEPOS0 H", "Mov AX,4200h\nMov BX,H\nInt 21h"},
                  {"FILEPOS1 H", "Mov AX,4201h\nMov BX,H\nInt 21h"},
                  {"FILEPOS2 H", "Mov AX,4202h\nMov BX,H\nInt 21h"},
              });
}

// FILEOPEN SI ends in XChg because SI is a 16-bit general register, while ES and EDI go through
// CompileMove, which picks Mov or MovZX. FILECLOSE=A,B loads BX before AH, the reverse of
// FILECLOSE H, and leaves B as the current handle. The name h1 comes out as H1, since without NASM
// syntax operands are taken from the upper-case twin.
TEST(FileStatements, HandlesInRealMode) {
  CheckTarget(
      output::TargetMode::kRealMode, false,
      {
          // A handle variable is declared once; later statements use the
          // current handle.
          {"FILEOPEN VAR F1\nFILEREAD\nFILEOPENRW VAR F1",
           "Mov AX,3D00h\nInt 21h\nMov F1,AX\nMov AH,3Fh\nMov BX,F1\nInt 21h\n"
           "Mov AX,3D02h\nInt 21h\nMov F1,AX",
           "F1 DW ?"},
          {"fileopen var h1 // filewhatsize",
           "Mov AX,3D00h\nInt 21h\nMov H1,AX\nMov AX,4202h\nMov BX,H1\nXor CX,CX\n CWD\n Int 21h",
           "H1 DW ?"},
          {"FILEOPEN SI // FILEREAD",
           "Mov AX,3D00h\nInt 21h\nXChg AX,SI\nMov AH,3Fh\nMov BX,SI\nInt 21h"},
          {"FILEREAD [BX+2]", "Mov AH,3Fh\nMov BX,[BX+2]\nInt 21h"},
          // XChg with AX takes 16-bit general registers only.
          {"FILEOPEN ES", "Mov AX,3D00h\nInt 21h\nMov ES,AX"},
          {"FILEOPEN EDI", "Mov AX,3D00h\nInt 21h\nMovZX EDI,AX"},
          // A handle in AX is moved before the function load overwrites it.
          {"FILEREAD AX", "Mov BX,AX\nMov AH,3Fh\nInt 21h"},
          {"FILEHOME AL", "MovZX BX,AL\nMov AX,4200h\nXor CX,CX\n CWD\n Int 21h"},
          // No handle named yet: BX is used as it is, an opened handle stays in AX.
          {"FILEWRITE // FILEOPEN", "Mov AH,40h\nInt 21h\nMov AX,3D00h\nInt 21h"},
          // Registers loaded by a group come first.
          {"FILEREAD VAR F #(CX=10, DX=OFFSET Buf)",
           "Mov CX,10\nMov DX,OFFSET Buf\nMov AH,3Fh\nMov BX,F\nInt 21h", "F DW ?"},
          // The closing list: an empty item closes the current handle.
          {"FILECLOSE=A,B // FILEREAD",
           "Mov BX,A\nMov AH,3Eh\n Int 21h\nMov BX,B\nMov AH,3Eh\n Int 21h\nMov AH,3Fh\nMov BX,B\n"
           "Int 21h"},
          {"FILEOPEN VAR F\nFILECLOSE=",
           "Mov AX,3D00h\nInt 21h\nMov F,AX\nMov BX,F\nMov AH,3Eh\n Int 21h", "F DW ?"},
      });
}

// The operator picks the function, 4200h for :=, 4201h for += and 4202h for -=, and the value
// keeps its sign. 0FFFFh is the largest offset written as DX alone with CX cleared; 10000h is the
// first to need two halves. Size is no number, so the assembler has to split it. The offset is
// loaded before EmitOperation writes the function load and BX.
TEST(FileStatements, SeekAssignments) {
  CheckTarget(
      output::TargetMode::kRealMode, false,
      {
          {"FILEPOS+=0", "Xor CX,CX\n Xor DX,DX\nMov AX,4201h\nInt 21h"},
          {"FILEPOS:=100", "Xor CX,CX\nMov DX,100\nMov AX,4200h\nInt 21h"},
          {"FILEPOS-=0FFFFh", "Xor CX,CX\nMov DX,0FFFFH\nMov AX,4202h\nInt 21h"},
          {"FILEPOS := 10000h",
           "Mov CX,(10000H) SHR 16\n Mov DX,(10000H) AND 0FFFFh\nMov AX,4200h\nInt 21h"},
          // A negative offset needs both halves.
          {"FILEPOS+=-2", "Mov CX,(-2) SHR 16\n Mov DX,(-2) AND 0FFFFh\nMov AX,4201h\nInt 21h"},
          {"FILEOPEN H // FILEPOS:=Size",
           "Mov AX,3D00h\nInt 21h\nMov H,AX\nMov CX,(SIZE) SHR 16\n Mov DX,(SIZE) AND 0FFFFh\n"
           "Mov AX,4200h\nMov BX,H\nInt 21h"},
      });
}

// In FILEX3 the name scan stops at 3, since only the digits 0 to 2 count as name characters, and
// no blank follows. A to Q are 17 characters, one more than the scan reads. FILEOPENX is read
// whole but matches no table entry, which is decided before TakeHandle could declare Q.
TEST(FileStatements, NotFileStatements) {
  CheckTarget(output::TargetMode::kRealMode, false,
              {
                  {"FILEX3", "FILEX3"},
                  {"FILEOPENX", "FILEOPENX"},
                  {"FILE", "FILE"},
                  {"FILEOPEN,X", "FILEOPEN,X"},
                  {"FILEABCDEFGHIJKLMNOPQ", "FILEABCDEFGHIJKLMNOPQ"},
                  // Nothing is declared and the current handle stays.
                  {"FILEREAD A // FILEOPENX VAR Q // FILEREAD",
                   "Mov AH,3Fh\nMov BX,A\nInt 21h\nFILEOPENX VAR Q\nMov AH,3Fh\nMov BX,A\nInt 21h"},
              });
}

// The templates' ~AX becomes the field v86r_AX, so an open copies the result back to AX before the
// handle is stored. FILEWHATSIZE writes zeros to the fields because CWD would extend the AX
// register, not the field that holds 4202h.
TEST(FileStatements, PmodeTargets) {
  CheckTarget(
      output::TargetMode::kPmode, false,
      {
          {"FILEOPEN VAR F1\nFILEREAD",
           "Mov v86r_AX,3D00h\nMov AL,21h\nInt 33h\nMov AX,v86r_AX\nMov F1,AX\n"
           "Mov v86r_AH,3Fh\nMov BX,F1\nMov v86r_BX,BX\nMov AL,21h\nInt 33h",
           "F1 DW ?"},
          {"FILECREATE SI",
           "Mov v86r_AH,3Ch\nMov v86r_CX,20h\nMov AL,21h\nInt 33h\nMov AX,v86r_AX\n"
           "XChg AX,SI"},
          {"FILEDELETE", "Mov v86r_AH,41h\nMov AL,21h\nInt 33h"},
          {"FILEWHATSIZE SI",
           "Mov v86r_AX,4202h\nMov BX,SI\nMov v86r_BX,BX\nMov v86r_CX,0\n Mov v86r_DX,0\n"
           " Mov AL,21h\nInt 33h"},
          {"FILECLOSE=A", "Mov BX,A\nMov v86r_BX,BX\nMov v86r_AH,3Eh\n Mov AL,21h\nInt 33h"},
          // The offset reaches the call through the register structure.
          {"FILEPOS:=5 // FILEPOS+=0",
           "Xor CX,CX\nMov DX,5\nMov v86r_CX,CX\n Mov v86r_DX,DX\nMov v86r_AX,4200h\n"
           "Mov v86r_BX,BX\nMov AL,21h\nInt 33h\nXor CX,CX\n Xor DX,DX\nMov v86r_CX,CX\n"
           " Mov v86r_DX,DX\nMov v86r_AX,4201h\nMov v86r_BX,BX\nMov AL,21h\nInt 33h"},
      });
  // Any mode but real mode takes the same templates. In this one ~AX is plain AX, which turns the
  // copies into Mov AX,AX and Mov BX,BX.
  CheckTarget(
      output::TargetMode::kPmodeW, false,
      {
          {"FILEOPEN VAR F1\nFILEREAD",
           "Mov AX,3D00h\nInt 21h\nMov AX,AX\nMov F1,AX\nMov AH,3Fh\nMov BX,F1\n"
           "Mov BX,BX\nInt 21h",
           "F1 DW ?"},
          {"FILEGETPOS SI", "Mov AX,4201h\nMov BX,SI\nMov BX,BX\nMov CX,0\n Mov DX,0\n Int 21h"},
      });
}

// The brackets belong to the current handle, not to the recorded name: VAR Fh gives [Fh] in the
// moves and a bare Fh before DW. In a closing list the user writes the brackets.
TEST(FileStatements, NasmKeepsNamesAndAddressesVariables) {
  CheckTarget(output::TargetMode::kRealMode, true,
              {
                  {"FILEOPEN VAR Fh\nFILEREAD\nFILEOPEN VAR Fh",
                   "Mov AX,3D00h\nInt 21h\nMov [Fh],AX\nMov AH,3Fh\nMov BX,[Fh]\nInt 21h\n"
                   "Mov AX,3D00h\nInt 21h\nMov [Fh],AX",
                   "Fh DW ?"},
                  {"FILECLOSE=[h1],[h2]",
                   "Mov BX,[h1]\nMov AH,3Eh\n Int 21h\nMov BX,[h2]\nMov AH,3Eh\n Int 21h"},
                  {"FILEPOS:=Far_Off",
                   "Mov CX,((Far_Off) >> 16) & 0FFFFh\n Mov DX,(Far_Off) & 0FFFFh\nMov AX,4200h\n"
                   "Int 21h"},
              });
}

TEST(FileStatements, DeclaredHandlesAreBounded) {
  SourceHarness h;
  std::string source;
  // Entries of a length byte and a five-character name: 170 fill 1,020 of 1,024 bytes.
  for (int i = 0; i <= 170; ++i) source += "FILEOPEN VAR H" + std::to_string(1000 + i) + "\n";
  // Already recorded, so it is found in the full list and causes neither an error nor a second
  // declaration.
  source += "FILEOPEN VAR H1000\n";
  // One character more than a length byte can count.
  source += "FILEOPEN VAR " + std::string(256, 'L');
  h.Compile(source);
  // One error is for H1170, the 171st name, whose six bytes would bring the list to 1,026; the
  // other is for the 256-character name.
  EXPECT_EQ(h.errors(), 2u);
  EXPECT_EQ(h.s.files.declared.count(), 170);
  const std::string declarations = h.host.FileContent(kHandleVariableFile).value_or("");
  EXPECT_EQ(std::count(declarations.begin(), declarations.end(), '\n'), 170);
  EXPECT_EQ(declarations.find("H1170"), std::string::npos);
}

// Runs the whole driver and looks for the declaration in P.ASM instead of the variable file. Both
// statements say VAR F, yet it must appear exactly once.
TEST(FileStatements, HandlesAreDeclaredOncePerPass) {
  MemoryHost host;
  host.AddFile("P.QX3", "FILEOPEN VAR F\r\nFILEREAD VAR F\r\n");
  EXPECT_EQ(RunCompiler(host, {"/2", "P"}), 0);
  const std::string out = host.FileContent("P.ASM").value_or("");
  EXPECT_NE(out.find("Mov BX,F"), std::string::npos) << out;
  const size_t first = out.find("F DW ?");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("F DW ?", first + 1), std::string::npos) << out;
}

}  // namespace
}  // namespace qndx::control
