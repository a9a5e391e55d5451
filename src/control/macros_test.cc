#include "control/macros.h"

#include <gtest/gtest.h>

#include <string>

#include "common/run_stop.h"
#include "control/condition_test_support.h"
#include "driver/driver.h"
#include "labels/macro_arguments.h"

namespace qndx::control {
namespace {

using control::CheckAll;
using control::SourceHarness;

TEST(MacroEscapes, EachEscape) {
  CheckAll({
      {"#M=db %%,%N\nM a,b", "db %,2"},
      {"#M=db %1,%2\nM x,'y'", "db x,'y'"},
      {"#M=db %2\nM x", "db", 1},     // "Macro needs more parameter!"
      {"#M=db %1\nM", "db", 1},       // "Macro needs input parameter!"
      {"#M=db %1.\nM()", "db .", 1},  // an argument part without arguments
      {"#M=db %?2.\nM x", "db ."},
      {"#M=db %?1%?2\nM x,y", "db xy"},
      {"#M=db %(0)%(1)%(2)%(3)%(0AH)\nM a,b,c", "db aabc"},
      {"#M=db %(10)\nM 1,2,3,4,5,6,7,8,9,ten", "db ten"},
      {"#M=db %I1,%I?2,%I(1)\nM 'Hello',x", "db Hello,x,Hello"},
      {"#M=db %<%1,%N\nM A,B,C", "db B,2"},
      {"#M=db %*\nM A,B,C", "db A,B,C"},
      {"#M=db %*.\nM", "db ."},
      {"#M=db 1%Z%\nM", "db 1"},  // unknown escapes and a last "%" give nothing
      // Quotes do not protect escapes; %O is empty outside an operand.
      {"#M=db '%1'%O\nM x", "db 'x'"},
  });
}

TEST(MacroCalls, Forms) {
  CheckAll({
      // A one-line body is split at its "//".
      {"#CLS=Mov AX,3//Int 10h\nCLS", "Mov AX,3\nInt 10h"},
      // Arguments behind "(", a blank, "," or a quote.
      {"#M=db %N:%*\nM(a,b)", "db 2:a,b"},
      {"#M=db %N:%*\nM a,b", "db 2:a,b"},
      {"#M=db %N:%*\nM,a", "db 2:,a"},
      {"#M=db %N:%*\nM'a,b',c", "db 2:'a,b',c"},
      // A comma ends an argument inside parentheses too; the list ends at
      // the ")" at depth 0.
      {"#M=db %N:%1\nM(f(1,2)) rest", "db 2:f(1"},
      {"#M=db %N:%1\nM (x) y", "db 1:(x) y"},
      // A following letter or digit makes another name.
      {"#M=nop\nMX\nM1", "MX\nM1"},
      // Names are stored in upper case and called in any case.
      {"#mymac=nop\nMyMac\nMYMAC", "nop\nnop"},
      // Named parameters are loaded with a move; nothing for the register
      // itself or an empty argument.
      {"#LD(CX,DX)=nop\nLD(10)\nLD(CX,0)\nLD(,5)", "Mov CX,10\nnop\nXor DX,DX\nnop\nMov DX,5\nnop"},
      // A multi-line body; its lines may call other macros.
      {"#IN=inc ax\n#TWICE\nIN\nIN\nENDM\nTWICE", "inc ax\ninc ax"},
  });
}

TEST(MacroCalls, PackageScoping) {
  // A macro of package A is not seen from package B; one defined outside
  // packages is seen from every package.
  CheckAll({{".PACKAGE A\n#M=nop\nM\n.PACKAGE B\nM\n.PACKAGE OFF\n#N=hlt\n.PACKAGE A\nN\nM",
             "nop\nM\nhlt\nnop"}});
}

TEST(MacroCalls, CaseFoldingOff) {
  SourceHarness h;
  h.s.labels.SetCaseFolding(false);
  EXPECT_EQ(h.Compile("#mymac=nop\nmymac\nMYMAC"), "mymac\nnop");
}

TEST(MacroDefinitions, PreviousDefinitionAndRecursion) {
  CheckAll({
      // Without %R the own name calls the definition replaced, or is an
      // ordinary statement for a first definition.
      {"#XLAT=nop//XLAT\nXLAT", "nop\nXLAT"},
      {"#X=inc ax\n#X=X//X//dec ax\nX", "inc ax\ninc ax\ndec ax", 0, 1},
      // %R calls the macro itself; %< walks the arguments.
      {"#P\npush %1\n%<IF .NB %* = 1 THENCMD P %*%R\nENDM\nP ax,bx,cx",
       "PUSH ax\nPUSH bx\nPUSH cx"},
      // A result text makes the macro a function inside an operand, with
      // the operand's context as %O.
      {"#DOUBLE(AX):AX=add ax,ax\nBX:=DOUBLE(5)", "Mov AX,5\nadd ax,ax\nMov BX,AX"},
      {"#SQ:%O=mov %O,%1//imul %O,%O\nCX:=SQ(7)", "mov CX,7\nimul CX,CX"},
      {"#GET(BX):[%1]=nop\nAX:=GET(SI,8)", "Mov BX,SI\nnop\nMov AX,[SI]"},
  });
}

TEST(MacroDefinitions, Failures) {
  CheckAll({
      // Neither "=", ":" nor the end after the header: the name stays a
      // macro whose calls are reported.
      {"#BAD(A)junk\nBAD\nBAD 1", "", 3},
      {"#", "", 1},
      // A missing ENDM swallows the rest.
      {"#M\nnop\nhlt", ""},
      // "#(" is a register group, not a definition.
      {"#M=nop\n#(AX)\nM", "nop", 0},
  });
  // A redefinition that fails does not expand the body it replaced.
  SourceHarness h;
  EXPECT_EQ(h.Compile("#M=nop\n#M(A)x\nM"), "");
  EXPECT_EQ(h.errors(), 2u);
  EXPECT_TRUE(MacroDefinitionOpen(h.s) == false);
  SourceHarness open;
  open.Compile("#M\nnop");
  EXPECT_TRUE(MacroDefinitionOpen(open.s));
}

TEST(MacroDefinitions, BodyLayoutInTheStore) {
  SourceHarness h;
  h.Compile("#M(AX,B)=mov %1\n#M=x");
  const std::string_view dump = h.s.labels.DumpBytes();
  // The first body: no previous, L=5, P=2, the names, the text.
  const size_t first =
      dump.find(std::string_view("\xFF\xFF\x05\x02"
                                 "AX\0B\0mov %1\0",
                                 16));
  ASSERT_NE(first, std::string_view::npos);
  // The second links to the first.
  const std::string link{static_cast<char>(first & 0xFF), static_cast<char>(first >> 8)};
  EXPECT_TRUE(dump.ends_with(link + std::string("\0\0x\0", 4)));
  EXPECT_EQ(h.warnings(), 1u);  // "Macro redefinition!"
}

TEST(MacroBounds, ArgumentsBodiesAndWork) {
  // 255 arguments are read; one more is refused and the call emits nothing.
  std::string commas(254, ',');
  SourceHarness ok;
  EXPECT_EQ(ok.Compile("#M=db %N\nM " + commas), "db 255");
  SourceHarness many;
  EXPECT_EQ(many.Compile("#M=db %N\nM " + commas + ","), "");
  EXPECT_EQ(many.errors(), 1u);
  // A line that grows past 512 characters is reported and not translated.
  SourceHarness wide;
  EXPECT_EQ(wide.Compile("#M=db %*%*%*\nM " + std::string(200, 'a') + "\nnop"), "nop");
  EXPECT_EQ(wide.errors(), 1u);
  // A body that does not fit in the store is reported; its calls too.
  SourceHarness small;
  small.s.labels.InitLabelStore(1024);
  std::string source = "#BIG\n";
  for (int i = 0; i < 40; ++i) source += "mov ax," + std::to_string(i) + "00000000000000000\n";
  source += "ENDM\nBIG\nnop";
  EXPECT_EQ(small.Compile(source), "nop");
  EXPECT_EQ(small.errors(), 2u);
  EXPECT_TRUE(small.s.labels.usable());
  // Macros that call each other many times over end the run.
  std::string bomb = "#A0=nop\n";
  for (int i = 1; i <= 20; ++i) {
    bomb += "#A" + std::to_string(i) + "=A" + std::to_string(i - 1) + "//A" +
            std::to_string(i - 1) + "\n";
  }
  SourceHarness work;
  EXPECT_THROW(work.Compile(bomb + "A20"), RunStop);
  EXPECT_EQ(work.s.macros.expanded_lines, labels::kMaxExpandedLinesPerCall + 1);
  // So do long lines, by the bytes they expand to.
  SourceHarness bytes;
  bytes.s.macros.budget.bytes = 1000;
  EXPECT_THROW(bytes.Compile("#L=db " + std::string(200, '1') + "\n#M=L//L//L//L//L\nM"), RunStop);
  EXPECT_EQ(bytes.s.macros.expanded_lines, 6u);
  // The bound is on each outermost call, not on a source's calls together.
  SourceHarness calls;
  calls.s.macros.budget.lines = 3;
  std::string repeated = "#M=nop\n#N=M//M\n";
  for (int i = 0; i < 10; ++i) repeated += "N\n";
  std::string nops;
  for (int i = 0; i < 20; ++i) nops += "nop\n";
  EXPECT_EQ(calls.Compile(repeated), nops.substr(0, nops.size() - 1));
  EXPECT_EQ(calls.errors(), 0u);
  // Endless recursion ends at the virtual stack.
  SourceHarness deep;
  EXPECT_THROW(deep.Compile("#R=R %R\nR"), RunStop);
}

TEST(MacroArguments, ReadAndShift) {
  labels::ArgumentList list;
  EXPECT_EQ(labels::ReadArguments("", list).read, labels::ArgumentsRead::kRead);
  EXPECT_FALSE(list.has_part());
  labels::ReadArguments("()", list);
  EXPECT_TRUE(list.has_part());
  EXPECT_EQ(list.count(), 0u);
  const labels::ArgumentsResult r = labels::ReadArguments("(a,'b,c',(d))=x", list);
  EXPECT_EQ(r.end, 13u);
  ASSERT_EQ(list.count(), 3u);
  EXPECT_EQ(list.Argument(1), "'b,c'");
  EXPECT_EQ(list.Argument(2), "(d)");
  list.DropFirst();
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(list.Argument(0), "'b,c'");
  EXPECT_EQ(list.Argument(5), "");
  // The buffer holds 1015 bytes, terminators included.
  labels::ArgumentList full;
  EXPECT_TRUE(full.Append(std::string(1014, 'x')));
  EXPECT_FALSE(full.Append(""));
}

TEST(MacroPasses, SecondPassDefinesAgainSilently) {
  MemoryHost host;
  host.AddFile("P.QX3", "#Z=Z//nop\r\n#Z=Z//nop\r\nZ\r\n");
  Session s(host);
  EXPECT_EQ(RunCompiler(s, {"/2", "P", "P.ASM"}), 0);
  // Pass 1 warned; pass 2 counts nothing.
  EXPECT_NE(host.console().find("Macro redefinition!"), std::string::npos);
  // Pass 2 expands as pass 1 did: its first definition replaces nothing.
  EXPECT_EQ(host.FileContent("P.ASM").value_or(""),
            "Z;[P.QX3#3]\r\nnop;[P.QX3#3]\r\nnop;[P.QX3#3]\r\n");
}

}  // namespace
}  // namespace qndx::control
