; qndx header library.
; One section per header type: "..SECTION " and the type name, then the
; prologue (written at the first processor directive), "..CODE", the piece
; written before the constant data, "..CONST", the piece before the
; uninitialised data, "..VAR", the piece at the end of the program, "..MAKE",
; the MAKEFILE template, "..END". In the pieces %1 is the processor
; directive's text (386), %2 the stack size (a line with %2 is left out when
; there is none) and %% a percent sign. In the template %1 is the source name
; without its extension, %2 the assembler file, %T the temporary directory,
; %O and %L the assembler and linker options.
;
; NASM sections: NASM syntax; real-mode programs assemble with nasm -f bin
; alone (the EXE forms write their MZ header themselves), extender programs
; with nasm -f obj and the extender's linker. T2N sections: the same frame
; for /T2N text, NASM directives with TASM-style operands; nasm takes it
; where those operands are NASM's too (offset and ptr are defined away),
; not PROC and ENDP, memory names without brackets or the AND, SHR and SHL
; operators of LDDI and "EAX := hi:lo": /NASM writes text nasm assembles.
; TASM sections: TASM and TLINK (WLINK for PMODE/W).
;
; EXE1 is one segment for code, data and stack; EXE2 a code segment and a
; data segment that holds the stack; EXE3 code, data and stack segments.

..SECTION NASM-COM-REAL
; qndx header NASM-COM-REAL: COM program, processor %1.
; Build: nasm -f bin -o PROG.COM PROG.ASM
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
; REP32: repeat with ECX as the count (address-size prefix)
%idefine rep32 a32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 16
        ORG 100h
        SECTION .text
qx_start:
..CODE
; end of the code; the constant data follows
        SECTION .data
..CONST
; the uninitialised data follows
        SECTION .bss
..VAR
; end of the program
..MAKE
# Made by qndx from its header library: builds %1.COM from %1.QX3.
# Usage: make -f <this file> [QNDX=<the compiler>]
QNDX ?= qndx
%1.COM: %2
	nasm -f bin %O -o %1.COM %2
%2: %1.QX3
	$(QNDX) /NASM %1.QX3 %2
..END
..SECTION NASM-EXE1-REAL
; qndx header NASM-EXE1-REAL: EXE program in one segment: code, data and stack share it (CS=DS=ES=SS), processor %1.
; Build: nasm -f bin -o PROG.EXE PROG.ASM (the MZ header is written here)
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
; REP32: repeat with ECX as the count (address-size prefix)
%idefine rep32 a32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 16
%define QX_STACK_SIZE %2
%ifndef QX_STACK_SIZE
%define QX_STACK_SIZE 512
%endif
        SECTION qxhead start=0 vstart=0
        DB 'MZ'
        DW qx_file_size % 512         ; bytes in the last page
        DW (qx_file_size + 511) / 512 ; pages of 512 bytes
        DW 0                          ; relocations
        DW 2                          ; header paragraphs
        DW qx_extra_paras             ; paragraphs needed beyond the image
        DW 0FFFFh                     ; paragraphs wanted
        DW qx_stack_para              ; SS, relative to the image
        DW qx_stack_top               ; SP
        DW 0                          ; checksum
        DW qx_start                   ; IP
        DW 0                          ; CS, relative to the image
        DW 1Ch                        ; relocation table
        DW 0                          ; overlay
        TIMES 32-($-$$) DB 0
        SECTION .text follows=qxhead vstart=0 align=16
qx_text_start:
qx_start:
START_OF_SEG:
        Mov AX,CS
        Mov DS,AX
        Mov ES,AX
..CODE
; end of the code; the constant data follows
        SECTION .text
qx_text_end:
        SECTION .data follows=.text vfollows=.text align=16 valign=16
qx_data_start:
..CONST
; the uninitialised data follows
        SECTION .data
qx_data_end:
        SECTION .bss
qx_bss_start:
..VAR
; end of the program: the stack and the sizes of the MZ header
        SECTION .bss
qx_bss_end:
        SECTION .bss
        ALIGNB 2
        RESB QX_STACK_SIZE
qx_stack_top:
qx_data_para EQU (qx_text_end - qx_text_start + 15) / 16
qx_stack_para EQU 0
qx_file_size EQU 32 + qx_data_para * 16 + (qx_data_end - qx_data_start)
qx_extra_paras EQU (qx_bss_end - qx_bss_start + 15) / 16 + 1
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
# Usage: make -f <this file> [QNDX=<the compiler>]
QNDX ?= qndx
%1.EXE: %2
	nasm -f bin %O -o %1.EXE %2
%2: %1.QX3
	$(QNDX) /NASM %1.QX3 %2
..END
..SECTION NASM-EXE2-REAL
; qndx header NASM-EXE2-REAL: EXE program with a code segment and a data segment that holds the stack too (DS=ES=SS), processor %1.
; Build: nasm -f bin -o PROG.EXE PROG.ASM (the MZ header is written here)
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
; REP32: repeat with ECX as the count (address-size prefix)
%idefine rep32 a32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 16
%define QX_STACK_SIZE %2
%ifndef QX_STACK_SIZE
%define QX_STACK_SIZE 512
%endif
        SECTION qxhead start=0 vstart=0
        DB 'MZ'
        DW qx_file_size % 512         ; bytes in the last page
        DW (qx_file_size + 511) / 512 ; pages of 512 bytes
        DW 0                          ; relocations
        DW 2                          ; header paragraphs
        DW qx_extra_paras             ; paragraphs needed beyond the image
        DW 0FFFFh                     ; paragraphs wanted
        DW qx_stack_para              ; SS, relative to the image
        DW qx_stack_top               ; SP
        DW 0                          ; checksum
        DW qx_start                   ; IP
        DW 0                          ; CS, relative to the image
        DW 1Ch                        ; relocation table
        DW 0                          ; overlay
        TIMES 32-($-$$) DB 0
        SECTION .text follows=qxhead vstart=0 align=16
qx_text_start:
qx_start:
START_OF_SEG:
        Mov AX,SS
        Mov DS,AX
        Mov ES,AX
..CODE
; end of the code; the constant data follows
        SECTION .text
qx_text_end:
        SECTION .data follows=.text vstart=0 align=16
qx_data_start:
..CONST
; the uninitialised data follows
        SECTION .data
qx_data_end:
        SECTION .bss
qx_bss_start:
..VAR
; end of the program: the stack and the sizes of the MZ header
        SECTION .bss
qx_bss_end:
        SECTION .bss
        ALIGNB 2
        RESB QX_STACK_SIZE
qx_stack_top:
qx_data_para EQU (qx_text_end - qx_text_start + 15) / 16
qx_stack_para EQU qx_data_para
qx_file_size EQU 32 + qx_data_para * 16 + (qx_data_end - qx_data_start)
qx_extra_paras EQU (qx_bss_end - qx_bss_start + 15) / 16 + 1
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
# Usage: make -f <this file> [QNDX=<the compiler>]
QNDX ?= qndx
%1.EXE: %2
	nasm -f bin %O -o %1.EXE %2
%2: %1.QX3
	$(QNDX) /NASM %1.QX3 %2
..END
..SECTION NASM-EXE3-REAL
; qndx header NASM-EXE3-REAL: EXE program with three segments: code, data (DS=ES) and stack (SS), processor %1.
; Build: nasm -f bin -o PROG.EXE PROG.ASM (the MZ header is written here)
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
; REP32: repeat with ECX as the count (address-size prefix)
%idefine rep32 a32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 16
%define QX_STACK_SIZE %2
%ifndef QX_STACK_SIZE
%define QX_STACK_SIZE 512
%endif
        SECTION qxhead start=0 vstart=0
        DB 'MZ'
        DW qx_file_size % 512         ; bytes in the last page
        DW (qx_file_size + 511) / 512 ; pages of 512 bytes
        DW 0                          ; relocations
        DW 2                          ; header paragraphs
        DW qx_extra_paras             ; paragraphs needed beyond the image
        DW 0FFFFh                     ; paragraphs wanted
        DW qx_stack_para              ; SS, relative to the image
        DW qx_stack_top               ; SP
        DW 0                          ; checksum
        DW qx_start                   ; IP
        DW 0                          ; CS, relative to the image
        DW 1Ch                        ; relocation table
        DW 0                          ; overlay
        TIMES 32-($-$$) DB 0
        SECTION .text follows=qxhead vstart=0 align=16
qx_text_start:
qx_start:
START_OF_SEG:
        Mov AX,SS
        Sub AX,qx_stack_para - qx_data_para
        Mov DS,AX
        Mov ES,AX
..CODE
; end of the code; the constant data follows
        SECTION .text
qx_text_end:
        SECTION .data follows=.text vstart=0 align=16
qx_data_start:
..CONST
; the uninitialised data follows
        SECTION .data
qx_data_end:
        SECTION .bss
qx_bss_start:
..VAR
; end of the program: the stack and the sizes of the MZ header
        SECTION .bss
qx_bss_end:
        SECTION qxstack nobits vstart=0
        RESB QX_STACK_SIZE
qx_stack_top:
qx_data_para EQU (qx_text_end - qx_text_start + 15) / 16
qx_stack_para EQU qx_data_para + (qx_data_end - qx_data_start + qx_bss_end - qx_bss_start + 4 + 15) / 16
qx_file_size EQU 32 + qx_data_para * 16 + (qx_data_end - qx_data_start)
qx_extra_paras EQU qx_stack_para - (qx_file_size - 32) / 16 + (QX_STACK_SIZE + 15) / 16 + 1
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
# Usage: make -f <this file> [QNDX=<the compiler>]
QNDX ?= qndx
%1.EXE: %2
	nasm -f bin %O -o %1.EXE %2
%2: %1.QX3
	$(QNDX) /NASM %1.QX3 %2
..END
..SECTION NASM-EXE-PMODE
; qndx header NASM-EXE-PMODE: protected-mode program under the PMODE
; extender, processor %1; 32-bit code in one flat segment.
; The extender's files (its start-up object, linked in front of this
; program) must supply:
;   - the start-up code, which switches to protected mode and calls _main
;     with CS, DS and ES set to the program's flat segment;
;   - _exit, a label that ends the program with the exit code held in the
;     byte _exitcode (DOSEXIT and EXIT set it and jump there);
;   - the real-mode register structure: the fields v86r_AX, v86r_BX,
;     v86r_CX, v86r_DX, v86r_AH, v86r_AL, v86r_BH, v86r_BL, v86r_DH,
;     v86r_DL, v86r_DS, v86r_ES that the generated code fills before a DOS,
;     BIOS or mouse call, and interrupt 33h, which runs the real-mode
;     interrupt numbered in AL with that structure.
; Build: nasm -f obj -o PROG.OBJ PROG.ASM, then link with the extender's
; object first.
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
%idefine small
%idefine rep32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        EXTERN _exit, _exitcode
        EXTERN v86r_AX, v86r_BX, v86r_CX, v86r_DX, v86r_DS, v86r_ES
        EXTERN v86r_AH, v86r_AL, v86r_BH, v86r_BL, v86r_DH, v86r_DL
; The generated text names the fields as memory operands (Mov v86r_AH,9).
%define _exitcode byte [_exitcode]
%define v86r_AX word [v86r_AX]
%define v86r_BX word [v86r_BX]
%define v86r_CX word [v86r_CX]
%define v86r_DX word [v86r_DX]
%define v86r_DS word [v86r_DS]
%define v86r_ES word [v86r_ES]
%define v86r_AH byte [v86r_AH]
%define v86r_AL byte [v86r_AL]
%define v86r_BH byte [v86r_BH]
%define v86r_BL byte [v86r_BL]
%define v86r_DH byte [v86r_DH]
%define v86r_DL byte [v86r_DL]
        BITS 32
        SEGMENT qx_code PUBLIC ALIGN=16 USE32 CLASS=CODE
        GLOBAL _main
_main:
..CODE
; end of the code; the constant data follows
..CONST
; the uninitialised data follows
..VAR
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
# PMODE names the extender's start-up object, LINK the linker.
QNDX ?= qndx
PMODE ?= pmode.obj
LINK ?= tlink
%1.EXE: %1.OBJ
	$(LINK) %L $(PMODE) %1.OBJ,%1.EXE
%1.OBJ: %2
	nasm -f obj %O -o %1.OBJ %2
%2: %1.QX3
	$(QNDX) /NASM /PM %1.QX3 %2
..END
..SECTION NASM-EXE-PMW
; qndx header NASM-EXE-PMW: protected-mode program under the PMODE/W
; extender, processor %1; 32-bit flat model.
; The extender must supply its stub (PMODEW.EXE), which the linker binds in
; front of the program: it switches to protected mode and starts the program
; at its entry with flat CS, DS, ES and SS; DOS calls (INT 21h) go through
; it, and the program ends with INT 21h function 4Ch.
; Build: nasm -f obj -o PROG.OBJ PROG.ASM, wlink system pmodew file PROG.OBJ
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
%idefine rep32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 32
        SEGMENT _TEXT PUBLIC ALIGN=16 USE32 CLASS=CODE
        ..start:
..CODE
; end of the code; the constant data follows
        SEGMENT _DATA PUBLIC ALIGN=16 USE32 CLASS=DATA
..CONST
; the uninitialised data follows
        SEGMENT _BSS PUBLIC ALIGN=16 USE32 CLASS=BSS
..VAR
; the stack
        SEGMENT _STACK STACK ALIGN=16 USE32 CLASS=STACK
        RESB %2
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
QNDX ?= qndx
%1.EXE: %1.OBJ
	wlink system pmodew %L file %1.OBJ name %1.EXE
%1.OBJ: %2
	nasm -f obj %O -o %1.OBJ %2
%2: %1.QX3
	$(QNDX) /NASM /PMW %1.QX3 %2
..END
..SECTION T2N-COM-REAL
; qndx header T2N-COM-REAL: COM program, processor %1.
; Build: nasm -f bin -o PROG.COM PROG.ASM
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
; REP32: repeat with ECX as the count (address-size prefix)
%idefine rep32 a32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 16
        ORG 100h
        SECTION .text
qx_start:
..CODE
; end of the code; the constant data follows
        SECTION .data
..CONST
; the uninitialised data follows
        SECTION .bss
..VAR
; end of the program
..MAKE
# Made by qndx from its header library: builds %1.COM from %1.QX3.
# Usage: make -f <this file> [QNDX=<the compiler>]
QNDX ?= qndx
%1.COM: %2
	nasm -f bin %O -o %1.COM %2
%2: %1.QX3
	$(QNDX) /T2N %1.QX3 %2
..END
..SECTION T2N-EXE1-REAL
; qndx header T2N-EXE1-REAL: EXE program in one segment: code, data and stack share it (CS=DS=ES=SS), processor %1.
; Build: nasm -f bin -o PROG.EXE PROG.ASM (the MZ header is written here)
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
; REP32: repeat with ECX as the count (address-size prefix)
%idefine rep32 a32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 16
%define QX_STACK_SIZE %2
%ifndef QX_STACK_SIZE
%define QX_STACK_SIZE 512
%endif
        SECTION qxhead start=0 vstart=0
        DB 'MZ'
        DW qx_file_size % 512         ; bytes in the last page
        DW (qx_file_size + 511) / 512 ; pages of 512 bytes
        DW 0                          ; relocations
        DW 2                          ; header paragraphs
        DW qx_extra_paras             ; paragraphs needed beyond the image
        DW 0FFFFh                     ; paragraphs wanted
        DW qx_stack_para              ; SS, relative to the image
        DW qx_stack_top               ; SP
        DW 0                          ; checksum
        DW qx_start                   ; IP
        DW 0                          ; CS, relative to the image
        DW 1Ch                        ; relocation table
        DW 0                          ; overlay
        TIMES 32-($-$$) DB 0
        SECTION .text follows=qxhead vstart=0 align=16
qx_text_start:
qx_start:
START_OF_SEG:
        Mov AX,CS
        Mov DS,AX
        Mov ES,AX
..CODE
; end of the code; the constant data follows
        SECTION .text
qx_text_end:
        SECTION .data follows=.text vfollows=.text align=16 valign=16
qx_data_start:
..CONST
; the uninitialised data follows
        SECTION .data
qx_data_end:
        SECTION .bss
qx_bss_start:
..VAR
; end of the program: the stack and the sizes of the MZ header
        SECTION .bss
qx_bss_end:
        SECTION .bss
        ALIGNB 2
        RESB QX_STACK_SIZE
qx_stack_top:
qx_data_para EQU (qx_text_end - qx_text_start + 15) / 16
qx_stack_para EQU 0
qx_file_size EQU 32 + qx_data_para * 16 + (qx_data_end - qx_data_start)
qx_extra_paras EQU (qx_bss_end - qx_bss_start + 15) / 16 + 1
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
# Usage: make -f <this file> [QNDX=<the compiler>]
QNDX ?= qndx
%1.EXE: %2
	nasm -f bin %O -o %1.EXE %2
%2: %1.QX3
	$(QNDX) /T2N %1.QX3 %2
..END
..SECTION T2N-EXE2-REAL
; qndx header T2N-EXE2-REAL: EXE program with a code segment and a data segment that holds the stack too (DS=ES=SS), processor %1.
; Build: nasm -f bin -o PROG.EXE PROG.ASM (the MZ header is written here)
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
; REP32: repeat with ECX as the count (address-size prefix)
%idefine rep32 a32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 16
%define QX_STACK_SIZE %2
%ifndef QX_STACK_SIZE
%define QX_STACK_SIZE 512
%endif
        SECTION qxhead start=0 vstart=0
        DB 'MZ'
        DW qx_file_size % 512         ; bytes in the last page
        DW (qx_file_size + 511) / 512 ; pages of 512 bytes
        DW 0                          ; relocations
        DW 2                          ; header paragraphs
        DW qx_extra_paras             ; paragraphs needed beyond the image
        DW 0FFFFh                     ; paragraphs wanted
        DW qx_stack_para              ; SS, relative to the image
        DW qx_stack_top               ; SP
        DW 0                          ; checksum
        DW qx_start                   ; IP
        DW 0                          ; CS, relative to the image
        DW 1Ch                        ; relocation table
        DW 0                          ; overlay
        TIMES 32-($-$$) DB 0
        SECTION .text follows=qxhead vstart=0 align=16
qx_text_start:
qx_start:
START_OF_SEG:
        Mov AX,SS
        Mov DS,AX
        Mov ES,AX
..CODE
; end of the code; the constant data follows
        SECTION .text
qx_text_end:
        SECTION .data follows=.text vstart=0 align=16
qx_data_start:
..CONST
; the uninitialised data follows
        SECTION .data
qx_data_end:
        SECTION .bss
qx_bss_start:
..VAR
; end of the program: the stack and the sizes of the MZ header
        SECTION .bss
qx_bss_end:
        SECTION .bss
        ALIGNB 2
        RESB QX_STACK_SIZE
qx_stack_top:
qx_data_para EQU (qx_text_end - qx_text_start + 15) / 16
qx_stack_para EQU qx_data_para
qx_file_size EQU 32 + qx_data_para * 16 + (qx_data_end - qx_data_start)
qx_extra_paras EQU (qx_bss_end - qx_bss_start + 15) / 16 + 1
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
# Usage: make -f <this file> [QNDX=<the compiler>]
QNDX ?= qndx
%1.EXE: %2
	nasm -f bin %O -o %1.EXE %2
%2: %1.QX3
	$(QNDX) /T2N %1.QX3 %2
..END
..SECTION T2N-EXE3-REAL
; qndx header T2N-EXE3-REAL: EXE program with three segments: code, data (DS=ES) and stack (SS), processor %1.
; Build: nasm -f bin -o PROG.EXE PROG.ASM (the MZ header is written here)
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
; REP32: repeat with ECX as the count (address-size prefix)
%idefine rep32 a32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 16
%define QX_STACK_SIZE %2
%ifndef QX_STACK_SIZE
%define QX_STACK_SIZE 512
%endif
        SECTION qxhead start=0 vstart=0
        DB 'MZ'
        DW qx_file_size % 512         ; bytes in the last page
        DW (qx_file_size + 511) / 512 ; pages of 512 bytes
        DW 0                          ; relocations
        DW 2                          ; header paragraphs
        DW qx_extra_paras             ; paragraphs needed beyond the image
        DW 0FFFFh                     ; paragraphs wanted
        DW qx_stack_para              ; SS, relative to the image
        DW qx_stack_top               ; SP
        DW 0                          ; checksum
        DW qx_start                   ; IP
        DW 0                          ; CS, relative to the image
        DW 1Ch                        ; relocation table
        DW 0                          ; overlay
        TIMES 32-($-$$) DB 0
        SECTION .text follows=qxhead vstart=0 align=16
qx_text_start:
qx_start:
START_OF_SEG:
        Mov AX,SS
        Sub AX,qx_stack_para - qx_data_para
        Mov DS,AX
        Mov ES,AX
..CODE
; end of the code; the constant data follows
        SECTION .text
qx_text_end:
        SECTION .data follows=.text vstart=0 align=16
qx_data_start:
..CONST
; the uninitialised data follows
        SECTION .data
qx_data_end:
        SECTION .bss
qx_bss_start:
..VAR
; end of the program: the stack and the sizes of the MZ header
        SECTION .bss
qx_bss_end:
        SECTION qxstack nobits vstart=0
        RESB QX_STACK_SIZE
qx_stack_top:
qx_data_para EQU (qx_text_end - qx_text_start + 15) / 16
qx_stack_para EQU qx_data_para + (qx_data_end - qx_data_start + qx_bss_end - qx_bss_start + 4 + 15) / 16
qx_file_size EQU 32 + qx_data_para * 16 + (qx_data_end - qx_data_start)
qx_extra_paras EQU qx_stack_para - (qx_file_size - 32) / 16 + (QX_STACK_SIZE + 15) / 16 + 1
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
# Usage: make -f <this file> [QNDX=<the compiler>]
QNDX ?= qndx
%1.EXE: %2
	nasm -f bin %O -o %1.EXE %2
%2: %1.QX3
	$(QNDX) /T2N %1.QX3 %2
..END
..SECTION T2N-EXE-PMODE
; qndx header T2N-EXE-PMODE: protected-mode program under the PMODE
; extender, processor %1; 32-bit code in one flat segment.
; The extender's files (its start-up object, linked in front of this
; program) must supply:
;   - the start-up code, which switches to protected mode and calls _main
;     with CS, DS and ES set to the program's flat segment;
;   - _exit, a label that ends the program with the exit code held in the
;     byte _exitcode (DOSEXIT and EXIT set it and jump there);
;   - the real-mode register structure: the fields v86r_AX, v86r_BX,
;     v86r_CX, v86r_DX, v86r_AH, v86r_AL, v86r_BH, v86r_BL, v86r_DH,
;     v86r_DL, v86r_DS, v86r_ES that the generated code fills before a DOS,
;     BIOS or mouse call, and interrupt 33h, which runs the real-mode
;     interrupt numbered in AL with that structure.
; Build: nasm -f obj -o PROG.OBJ PROG.ASM, then link with the extender's
; object first.
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
%idefine small
%idefine rep32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        EXTERN _exit, _exitcode
        EXTERN v86r_AX, v86r_BX, v86r_CX, v86r_DX, v86r_DS, v86r_ES
        EXTERN v86r_AH, v86r_AL, v86r_BH, v86r_BL, v86r_DH, v86r_DL
; The generated text names the fields as memory operands (Mov v86r_AH,9).
%define _exitcode byte [_exitcode]
%define v86r_AX word [v86r_AX]
%define v86r_BX word [v86r_BX]
%define v86r_CX word [v86r_CX]
%define v86r_DX word [v86r_DX]
%define v86r_DS word [v86r_DS]
%define v86r_ES word [v86r_ES]
%define v86r_AH byte [v86r_AH]
%define v86r_AL byte [v86r_AL]
%define v86r_BH byte [v86r_BH]
%define v86r_BL byte [v86r_BL]
%define v86r_DH byte [v86r_DH]
%define v86r_DL byte [v86r_DL]
        BITS 32
        SEGMENT qx_code PUBLIC ALIGN=16 USE32 CLASS=CODE
        GLOBAL _main
_main:
..CODE
; end of the code; the constant data follows
..CONST
; the uninitialised data follows
..VAR
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
# PMODE names the extender's start-up object, LINK the linker.
QNDX ?= qndx
PMODE ?= pmode.obj
LINK ?= tlink
%1.EXE: %1.OBJ
	$(LINK) %L $(PMODE) %1.OBJ,%1.EXE
%1.OBJ: %2
	nasm -f obj %O -o %1.OBJ %2
%2: %1.QX3
	$(QNDX) /T2N /PM %1.QX3 %2
..END
..SECTION T2N-EXE-PMW
; qndx header T2N-EXE-PMW: protected-mode program under the PMODE/W
; extender, processor %1; 32-bit flat model.
; The extender must supply its stub (PMODEW.EXE), which the linker binds in
; front of the program: it switches to protected mode and starts the program
; at its entry with flat CS, DS, ES and SS; DOS calls (INT 21h) go through
; it, and the program ends with INT 21h function 4Ch.
; Build: nasm -f obj -o PROG.OBJ PROG.ASM, wlink system pmodew file PROG.OBJ
; TASM-style words in generated and hand-written text
%idefine offset
%idefine ptr
%idefine rep32 rep
; "?" in the constant data stands for zero, as in TASM
[warning -zeroing]
        BITS 32
        SEGMENT _TEXT PUBLIC ALIGN=16 USE32 CLASS=CODE
        ..start:
..CODE
; end of the code; the constant data follows
        SEGMENT _DATA PUBLIC ALIGN=16 USE32 CLASS=DATA
..CONST
; the uninitialised data follows
        SEGMENT _BSS PUBLIC ALIGN=16 USE32 CLASS=BSS
..VAR
; the stack
        SEGMENT _STACK STACK ALIGN=16 USE32 CLASS=STACK
        RESB %2
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
QNDX ?= qndx
%1.EXE: %1.OBJ
	wlink system pmodew %L file %1.OBJ name %1.EXE
%1.OBJ: %2
	nasm -f obj %O -o %1.OBJ %2
%2: %1.QX3
	$(QNDX) /T2N /PMW %1.QX3 %2
..END
..SECTION TASM-COM-REAL
; qndx header TASM-COM-REAL: COM program, processor %1.
; Build: tasm PROG.ASM, tlink /t PROG.OBJ
        .MODEL TINY
        .%1
; REP32: repeat with ECX as the count (address-size prefix)
REP32   MACRO Instruction:REST
        DB 67h
        REP Instruction
        ENDM
        .CODE
        ORG 100h
START:
..CODE
; end of the code; the constant data follows
        .DATA
..CONST
; the uninitialised data follows
        .DATA?
..VAR
        END START
..MAKE
# Made by qndx from its header library: builds %1.COM from %1.QX3.
%1.COM: %2
	tasm %O %2
	tlink /t %L %1
..END
..SECTION TASM-EXE1-REAL
; qndx header TASM-EXE1-REAL: EXE program in one segment: code, data and
; stack share it (CS=DS=ES=SS), processor %1.
; Build: tasm PROG.ASM, tlink PROG.OBJ
        .MODEL TINY
        .%1
QX_STACK_SIZE EQU %2
IFNDEF QX_STACK_SIZE
QX_STACK_SIZE EQU 512
ENDIF
REP32   MACRO Instruction:REST
        DB 67h
        REP Instruction
        ENDM
        .CODE
START:
START_OF_SEG:
        Mov AX,CS
        Mov DS,AX
        Mov ES,AX
        Cli
        Mov SS,AX
        Mov SP,OFFSET qx_stack_top
        Sti
..CODE
; end of the code; the constant data follows
        .DATA
..CONST
; the uninitialised data follows
        .DATA?
..VAR
; the stack
        .DATA?
        EVEN
qx_stack DB QX_STACK_SIZE DUP (?)
qx_stack_top LABEL WORD
        END START
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
%1.EXE: %2
	tasm %O %2
	tlink %L %1
..END
..SECTION TASM-EXE2-REAL
; qndx header TASM-EXE2-REAL: EXE program with a code segment and a data
; segment that holds the stack too (DS=ES=SS), processor %1.
; Build: tasm PROG.ASM, tlink PROG.OBJ
        .MODEL SMALL
        .%1
        .STACK %2
REP32   MACRO Instruction:REST
        DB 67h
        REP Instruction
        ENDM
        .CODE
START:
START_OF_SEG:
        Mov AX,@DATA
        Mov DS,AX
        Mov ES,AX
..CODE
; end of the code; the constant data follows
        .DATA
..CONST
; the uninitialised data follows
        .DATA?
..VAR
        END START
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
%1.EXE: %2
	tasm %O %2
	tlink %L %1
..END
..SECTION TASM-EXE3-REAL
; qndx header TASM-EXE3-REAL: EXE program with three segments: code, data
; (DS=ES) and stack (SS), processor %1.
; Build: tasm PROG.ASM, tlink PROG.OBJ
        .MODEL SMALL,FARSTACK
        .%1
        .STACK %2
REP32   MACRO Instruction:REST
        DB 67h
        REP Instruction
        ENDM
        .CODE
START:
START_OF_SEG:
        Mov AX,@DATA
        Mov DS,AX
        Mov ES,AX
..CODE
; end of the code; the constant data follows
        .DATA
..CONST
; the uninitialised data follows
        .DATA?
..VAR
        END START
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
%1.EXE: %2
	tasm %O %2
	tlink %L %1
..END
..SECTION TASM-EXE-PMODE
; qndx header TASM-EXE-PMODE: protected-mode program under the PMODE
; extender, processor %1; 32-bit code in one flat segment.
; The extender's files (its include file and start-up object, linked in
; front of this program) must supply:
;   - the start-up code, which switches to protected mode and calls _main
;     with CS, DS and ES set to the program's flat segment;
;   - _exit, a label that ends the program with the exit code held in the
;     byte _exitcode (DOSEXIT and EXIT set it and jump there);
;   - the real-mode register structure: the fields v86r_AX, v86r_BX,
;     v86r_DX, v86r_AH, v86r_AL, v86r_BH, v86r_DL (and the others of the
;     same form) that the generated code fills before a DOS, BIOS or mouse
;     call, and interrupt 33h, which runs the real-mode interrupt numbered
;     in AL with that structure.
; Build: tasm PROG.ASM, tlink with the extender's object first.
        .%1
        EXTRN _exit:NEAR, _exitcode:BYTE
        EXTRN v86r_AX:WORD, v86r_BX:WORD, v86r_CX:WORD, v86r_DX:WORD
        EXTRN v86r_AH:BYTE, v86r_AL:BYTE, v86r_BH:BYTE, v86r_BL:BYTE
        EXTRN v86r_DH:BYTE, v86r_DL:BYTE, v86r_DS:WORD, v86r_ES:WORD
REP32   EQU REP
qx_code SEGMENT PARA PUBLIC USE32 'CODE'
        ASSUME CS:qx_code, DS:qx_code, ES:qx_code
        PUBLIC _main
_main:
START:
START_OF_SEG:
..CODE
; end of the code; the constant data follows
..CONST
; the uninitialised data follows
..VAR
qx_code ENDS
        END
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
# PMODE names the extender's start-up object.
PMODE = pmode
%1.EXE: %2
	tasm %O %2
	tlink %L $(PMODE) %1,%1.EXE
..END
..SECTION TASM-EXE-PMW
; qndx header TASM-EXE-PMW: protected-mode program under the PMODE/W
; extender, processor %1; 32-bit flat model.
; The extender must supply its stub (PMODEW.EXE), which the linker binds in
; front of the program: it switches to protected mode and starts the program
; at START with flat CS, DS, ES and SS; DOS calls (INT 21h) go through it,
; and the program ends with INT 21h function 4Ch.
; Build: tasm PROG.ASM, wlink system pmodew file PROG.OBJ
        .%1
        .MODEL FLAT
        .STACK %2
REP32   EQU REP
        .CODE
START:
START_OF_SEG:
..CODE
; end of the code; the constant data follows
        .DATA
..CONST
; the uninitialised data follows
        .DATA?
..VAR
        END START
..MAKE
# Made by qndx from its header library: builds %1.EXE from %1.QX3.
%1.EXE: %2
	tasm %O %2
	wlink system pmodew %L file %1 name %1.EXE
..END
