// Statements whose generated text differs under NASM syntax: each line is
// translated in both flavours through the dispatcher.
#include <gtest/gtest.h>

#include "translate/dispatcher.h"
#include "translate/procedures_test_harness.h"

namespace qndx::translate {
namespace {

using testing::Harness;
using testing::Lines;

// One translation setup. Translate(lines, {true}) fills in nasm alone, so the target stays real
// mode unless a test names another.
struct Flavour {
  bool nasm = false;
  output::TargetMode target = output::TargetMode::kRealMode;
};

// Runs the lines in order through a Harness of its own, so each call starts with fresh state; this
// is why the generated labels in the expectations begin at QXC_IF0 every time. The counts are read
// after the last line and overwrite the caller's variables instead of adding to them.
std::string Translate(std::initializer_list<std::string_view> lines, Flavour f,
                      uint32_t* warnings = nullptr, uint32_t* errors = nullptr) {
  Harness h;
  // Two separate switches, moved together here: operand text and PROC headers depend on
  // nasm_syntax, while .ALIGN chooses its form by nasm_directives.
  h.s.options.nasm_syntax = f.nasm;
  h.s.options.nasm_directives = f.nasm;
  h.s.target.target_mode = f.target;
  for (std::string_view line : lines) TranslateLine(h.s, line);
  if (warnings) *warnings = h.warnings();
  if (errors) *errors = h.errors();
  return h.Output();
}

struct Case {
  // Only refers to its backing array. That array lives as long as the Case initialized in place in
  // the local table; a copy kept beyond the table would dangle.
  std::initializer_list<std::string_view> source;
  std::string tasm;
  std::string nasm;
};

// Both columns come from the same source lines. For example, "[p]->[Msg]" has no register on the
// left, so it becomes a Mov; under NASM the left side carries no size, so Word is added, and
// OffsetOperand takes the brackets off, giving "Mov Word [p],OFFSET Msg".
TEST(NasmForms, EachFlavourWritesItsOwnText) {
  // The INTCALL expectations are built by hand: two lines are written, with the tag only after the
  // second.
  const std::string tag(testing::kTag);
  const Case cases[] = {
      {{"LDDI DX:AX,12345678h"},
       Lines({"Mov Word Ptr AX,(12345678h) AND 0FFFFh", "Mov Word Ptr DX,(12345678h) SHR 16"}),
       Lines({"Mov Word AX,(12345678h) & 0FFFFh", "Mov Word DX,(12345678h) >> 16"})},
      {{"LDD DX:AX,[v]"},
       Lines({"Push Dword Ptr [v]", "Pop Word Ptr AX", "Pop Word Ptr DX"}),
       Lines({"Push Dword [v]", "Pop Word AX", "Pop Word DX"})},
      {{"SDD [v],DX:AX"},
       Lines({"Push Word Ptr DX", "Push Word Ptr AX", "Pop Dword Ptr [v]"}),
       Lines({"Push Word DX", "Push Word AX", "Pop Dword [v]"})},
      {{"LDDM DX:AX,[BX]"},
       Lines({"Mov AX,Word Ptr [BX]", "Mov DX,Word Ptr [BX+2]"}),
       Lines({"Mov AX,Word [BX]", "Mov DX,Word [BX+2]"})},
      {{"SDDM [v],DX:AX"},
       Lines({"Mov Word Ptr [v],AX", "Mov Word Ptr [v+2],DX"}),
       Lines({"Mov Word [v],AX", "Mov Word [v+2],DX"})},
      // NASM's "<<" binds more loosely than "+": the shift is bracketed.
      {{"EAX := 12h:3456h"},
       Lines({"Mov EAX,(12h) SHL 16+3456h"}),
       Lines({"Mov EAX,((12h) << 16)+3456h"})},
      {{"INTCALL [Old]"},
       "PushF\r\nCall Dword Ptr [Old]" + tag + "\r\n",
       "PushF\r\nCall Far [Old]" + tag + "\r\n"},
      {{"Main PROC", "Ret", "Main ENDP"},
       Lines({"Main PROC NEAR", "QXC_RET1:", "Ret", "Main ENDP"}),
       Lines({"Main:", "QXC_RET1:", "Ret"})},
      {{"Far1 proc far", "Far1 endp"}, Lines({"Far1 proc far", "Far1 endp"}), Lines({"Far1:"})},
      // Names keep the user's case where the assembler tells cases apart.
      {{"IF Word [count] = 5", "ENDIF"},
       Lines({"Cmp WORD [COUNT],5", "JNE QXC_IF0", "QXC_IF0:"}),
       Lines({"Cmp Word [count],5", "JNE QXC_IF0", "QXC_IF0:"})},
      {{"IF [flag] THEN Done"},
       Lines({"Cmp [FLAG],0", "JNE Done"}),
       Lines({"Cmp [flag],0", "JNE Done"})},
      {{"WHILE Byte [n] < 3", "ENDWHILE"},
       Lines({"QXC_IF0:", "Cmp BYTE [N],3", "JAE QXC_IF1", "Jmp QXC_IF0", "QXC_IF1:"}),
       Lines({"QXC_IF0:", "Cmp Byte [n],3", "JAE QXC_IF1", "Jmp QXC_IF0", "QXC_IF1:"})},
      {{"WHILE Byte [n] < 3 DO Inc Byte [n]"},
       Lines({"QXC_IF0:", "Cmp BYTE [N],3", "JAE QXC_IF1", "Inc Byte [n]", "Jmp QXC_IF0",
              "QXC_IF1:"}),
       Lines({"QXC_IF0:", "Cmp Byte [n],3", "JAE QXC_IF1", "Inc Byte [n]", "Jmp QXC_IF0",
              "QXC_IF1:"})},
      {{"REP STOSW Fill"},
       Lines({"Mov AX,FILL", "REP STOSW"}),
       Lines({"Mov AX,Fill", "REP STOSW"})},
      {{"STOSB b,,c"},
       Lines({"Mov AL,B", "StoSB", "StoSB", "Mov AL,C", "StoSB"}),
       Lines({"Mov AL,b", "StoSB", "StoSB", "Mov AL,c", "StoSB"})},
      {{"OUTW Port"}, Lines({"Mov AX,PORT", "Out DX,AX"}), Lines({"Mov AX,Port", "Out DX,AX"})},
      {{"WRITECHR ch,'x'"},
       Lines({"Mov AH,2", "Mov DL,CH", "Int 21h", "Mov DL,'x'", "Int 21h"}),
       Lines({"Mov AH,2", "Mov DL,ch", "Int 21h", "Mov DL,'x'", "Int 21h"})},
      // An immediate that is no number comes second, with the relation turned.
      {{"IF 'a' <= AL", "ENDIF"},
       Lines({"Cmp 'a',AL", "JA  QXC_IF0", "QXC_IF0:"}),
       Lines({"Cmp AL,'a'", "JB  QXC_IF0", "QXC_IF0:"})},
      {{"IF Msg+2 > Word [p]", "ENDIF"},
       Lines({"Cmp MSG+2,WORD [P]", "JBE QXC_IF0", "QXC_IF0:"}),
       Lines({"Cmp Word [p],Msg+2", "JAE QXC_IF0", "QXC_IF0:"})},
      // Two memory operands or two registers stay as they are.
      {{"IF [a] = [b]", "ENDIF"},
       Lines({"Cmp [A],[B]", "JNE QXC_IF0", "QXC_IF0:"}),
       Lines({"Cmp [a],[b]", "JNE QXC_IF0", "QXC_IF0:"})},
      // "->": Lea wants a memory operand, a store into memory its size.
      {{"BX->Msg"}, Lines({"Lea BX,Msg"}), Lines({"Lea BX,[Msg]"})},
      {{"SI->[Msg+BX]"}, Lines({"Lea SI,[Msg+BX]"}), Lines({"Lea SI,[Msg+BX]"})},
      {{"[p]->Msg"}, Lines({"Mov [p],OFFSET Msg"}), Lines({"Mov Word [p],OFFSET Msg"})},
      {{"Word [p]->Msg"}, Lines({"Mov Word [p],OFFSET Msg"}), Lines({"Mov Word [p],OFFSET Msg"})},
      // OFFSET of a bracketed name, also of the pending label, takes the name.
      {{"[p]->[Msg]"}, Lines({"Mov [p],OFFSET [Msg]"}), Lines({"Mov Word [p],OFFSET Msg"})},
      {{"[p]->"}, Lines({"Mov [p],OFFSET QXC_IF0"}), Lines({"Mov Word [p],OFFSET QXC_IF0"})},
      {{"VAR q->"}, Lines({"Mov q,OFFSET QXC_IF0"}), Lines({"Mov WORD [q],OFFSET QXC_IF0"})},
      {{"SI->"}, Lines({"Lea SI,QXC_IF0"}), Lines({"Lea SI,[QXC_IF0]"})},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message. It dereferences begin(), so every case needs at least
    // one source line.
    const std::string first(*c.source.begin());
    EXPECT_EQ(Translate(c.source, {false}), c.tasm) << first;
    EXPECT_EQ(Translate(c.source, {true}), c.nasm) << first;
  }
}

// With the immediate first, the operands are exchanged and the relation is turned: 'a' <= AL
// becomes AL >= 'a'. The jump that skips the block tests the opposite, hence "Cmp AL,'a'" followed
// by JB.
TEST(NasmForms, SwappedImmediateWarnsAsASwappedNumberDoes) {
  uint32_t warnings = 0;
  Translate({"IF 'a' <= AL", "ENDIF"}, {true}, &warnings);
  EXPECT_EQ(warnings, 1u);
  // The expected 1 belongs to this call alone, not to a running total, because Translate
  // overwrites the variable.
  Translate({"IF 5 <= AL", "ENDIF"}, {true}, &warnings);
  EXPECT_EQ(warnings, 1u);
  // A bit test commutes: exchanged without a word.
  EXPECT_EQ(Translate({"IF 'a' & AL", "ENDIF"}, {true}, &warnings),
            Lines({"Test AL,'a'", "JE  QXC_IF0", "QXC_IF0:"}));
  EXPECT_EQ(warnings, 0u);
}

// LoadAddress compares the target with real mode only, so both protected-mode targets must give
// Dword. The real-mode Word is checked by the table above.
TEST(NasmForms, AddressStoreTakesTheTargetsWidth) {
  EXPECT_EQ(Translate({"[p]->Msg"}, {true, output::TargetMode::kPmodeW}),
            Lines({"Mov Dword [p],OFFSET Msg"}));
  EXPECT_EQ(Translate({"[p]->Msg"}, {true, output::TargetMode::kPmode}),
            Lines({"Mov Dword [p],OFFSET Msg"}));
}

// The segment check comes before any look at the syntax option, so both flavours must behave
// alike: one error for each statement, two in all, and no output. The lower-case "ds" checks that
// register names are recognized in either case.
TEST(NasmForms, NoAddressIntoASegmentRegister) {
  for (const bool nasm : {false, true}) {
    uint32_t errors = 0;
    EXPECT_EQ(Translate({"ES->Msg", "ds->Msg"}, {nasm}, nullptr, &errors), "") << nasm;
    EXPECT_EQ(errors, 2u) << nasm;
  }
}

}  // namespace
}  // namespace qndx::translate
