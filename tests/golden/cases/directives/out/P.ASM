; Directives: settings, messages and includes in two passes.
nop; kept
; qndx header TASM-COM-REAL: COM program, processor 386.
; Build: tasm PROG.ASM, tlink /t PROG.OBJ
        .MODEL TINY
        .386
; REP32: repeat with ECX as the count (address-size prefix)
REP32   MACRO Instruction:REST
        DB 67h
        REP Instruction
        ENDM
        .CODE
        ORG 100h
START:
mov eax,1
.486
from a
from b
db 1
last
; end of the code; the constant data follows
        .DATA
; the uninitialised data follows
        .DATA?
        END START
