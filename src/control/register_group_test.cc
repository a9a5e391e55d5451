#include "control/register_group.h"

#include <gtest/gtest.h>

#include "control/condition_test_support.h"

namespace qndx::control {
namespace {

TEST(RegisterGroup, OrderNamesAndSkippedItems) {
  CheckAll({
      {"INT 21h #(AH=9, DX=OFFSET MSG)", "Mov AH,9\nMov DX,OFFSET MSG\nINT 21h"},
      {"CALL DRAW #(10, 20)", "Mov AX,10\nMov BX,20\nCALL DRAW"},
      {"#(1,2,3)", "Mov AX,1\nMov BX,2\nMov CX,3"},
      {"#(1,,3)", "Mov AX,1\nMov CX,3"},
      {"#(,,,4,)", "Mov DX,4"},
      {"#()", ""},
      // A named item moves the current register; the next item follows it.
      {"#(DX=5,6)", "Mov DX,5\nMov SI,6"},
      {"#(CL=0)", "Xor CL,CL"},
      {"#(EAX=BX)", "MovZX EAX,BX"},
      {"#(ch:=7,8)", "Mov CH,7\nMov DH,8"},
      {"#(AH = 9)", "Mov AH,9"},
      // Names by prefix; a whole name wins over a longer one it begins.
      {"#(D=1,E=2,S=3,B=4,A=5)", "Mov DX,1\nMov EAX,2\nMov SI,3\nMov BX,4\nMov AX,5"},
      {"#(ES=AX,DS=AX)", "Mov ES,AX\nMov DS,AX"},
      // After GS the order starts again at EAX.
      {"#(GS=AX,BX)", "Mov GS,AX\nMovZX EAX,BX"},
      // Commas inside quotes and parentheses belong to the item.
      {"#(AL=',', AH=')', CX=(1,2))", "Mov AL,','\nMov AH,')'\nMov CX,(1,2)"},
      // Values are rewritten and evaluated as operands.
      {"#(AX=OFS X, BL=BPT[SI])", "Mov AX,OFFSET X\nMov BL,BYTE PTR [SI]"},
      {"#(AX=CX(3))", "Mov CX,3\nMov AX,CX"},
  });
}

TEST(RegisterGroup, WhereStatementsCarryThem) {
  CheckAll({
      // The text after the group stays in the statement.
      {"Mov BX,1 #(5) // nop", "Mov AX,5\nMov BX,1\nnop"},
      {"#(AH=2,DL='A') // INT 21h", "Mov AH,2\nMov DL,'A'\nINT 21h"},
      // Only the first group of a statement is loaded.
      {"CALL X #(1) #(2)", "Mov AX,1\nCALL X #(2)"},
      {"DB '#(1)'", "DB '#(1)'"},
      {"!Draw #(1)", "Mov AX,1\nCall Draw"},
      {"IF AX=0 DO INT 21h #(AH=4Ch)", "Test AX,AX\nJNE QXC_IF0\nMov AH,4Ch\nINT 21h\nQXC_IF0:"},
      {"REP(2) #(7) // nop", "Mov AX,7\nnop\nMov AX,7\nnop"},
      {"FOR SI=0 TO 3 DO INT 10h #(AH=0Eh)",
       "Xor SI,SI\nQXC_IF0:\nMov AH,0Eh\nINT 10h\nInc SI\nCmp SI,3\nJB QXC_IF0"},
      {"Lbl: #(7) // nop", "Lbl:\nMov AX,7\nnop"},
      {"CASE AL\n1: INT 21h #(AH=9)\nENDCASE",
       "Cmp AL,1\nJNE QXC_CASE2\nQXC_IF0:\nMov AH,9\nINT 21h\nJmp QXC_CASE1\nQXC_CASE2:\n"
       "QXC_CASE1:"},
  });
}

TEST(RegisterGroup, Errors) {
  CheckAll({
      // Without its ")" the group stays in the statement.
      {"INT 21h #(AH=9", "INT 21h #(AH=9", 1},
      {"INT 21h #(AH=(9)", "INT 21h #(AH=(9)", 1},
      // An unknown name keeps the current register.
      {"#(XX=5,6)", "Mov AX,5\nMov BX,6", 1},
      {"#(EAXX=5)", "Mov AX,5", 1},
  });
}

}  // namespace
}  // namespace qndx::control
