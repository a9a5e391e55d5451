#!/usr/bin/env python3
"""Writes large sources for the compiler and an equivalent NASM program.

gen_source.py BLOCKS OUTDIR writes OUTDIR/BENCH.QX3, the mixed source: every
block holds the core block (assembler, structures, an operator) and one more
kind in turn, so that every kind of statement is there in a realistic
proportion. OUTDIR/CORE.QX3 holds the core blocks alone and
OUTDIR/bench_nasm.asm the same program with NASM's context stack.
gen_source.py --kind NAME LINES OUTDIR writes OUTDIR/BENCH.QX3 made of the
one kind NAME, about LINES lines; --kinds lists the names.
gen_source.py --fpu DEPTH STATEMENTS OUTDIR writes OUTDIR/FPU.QX3: FPU=
expressions nested DEPTH parentheses deep.
gen_source.py --nest DEPTH COUNT OUTDIR writes OUTDIR/NEST.QX3: COUNT
structures of IF, WHILE and CASE nested DEPTH deep.

Beside each source: the include file, the raw data file, a package source
BENCHPKG.INC (to be compiled with /QXO before BENCH.QX3 is: bench/run.sh
does it) and the library BENCHLIB.LIB.
"""
import os
import sys

# Label names repeat: the label store has a fixed capacity (64 KB at most), so
# a source of any size must define a bounded number of distinct names to be
# compiled without error.  A repeated code label updates its record silently.
LABELS = 1000
# Names of procedures and data of the kinds that take turns: fewer, since the
# core block's labels take a third of the store.
FEW_LABELS = 200
# Procedures of the package and of the library; calls name them in turn.
PACKAGE_PROCS = 50

KINDS = {
    "assembler": """\
; block {n}: pass-through assembler, labels, comments
Lbl{lbl}: Mov AX,{a}
@@: Inc CX
  Mov BX,[SI+{a}] ; load
  Add DX,BX /* sum */
  Jmp @B
""",
    "structures": """\
IF AX = {a}
  IF BX > 3 AND CX < 2
    Mov DX,1
  ELSE
    Mov DX,2
  ENDIF
ENDIF
WHILE SI < {b}
  Inc SI
ENDWHILE
FOR DI=0 TO 10
  Shl AX,1
NEXT
""",
    "operators": """\
  AX += 5
  BX := {a} // CX -= BX // AX *= BX*3
  AX <> BX // AX |= 1 // ++AX
""",
    "builtins": """\
  WRITECHR 'S',':',32
  WRITESTR title
  mov dl,'*' // DOS 2
  UPCASE AL
  STOSB 'a','b'
  REP STOSB '-'
  GOTOXY 10,{b}
""",
    "procedures": """\
Proc{few} PROC
  Mov AX,{a}
  RET
Proc{few} ENDP
Sub{few}::
  cmp ax,{a}
  jb RETC
  RETS
  !Sub{few}
""",
    "registers": """\
  PUSH(AX,BX) AX := 0 // BX := {a}
  PUSH AX,BX // POP
  DS=CS // ES=DS
  LDD DX:AX,[hi] // SDD [copy],DX:AX
  RMOV SI,AX // SI->buffer+{a}
""",
    "declarations": """\
  VAR Count{few}:DW={a}
  CONST Lim{few}={a}
  VAR: Raw{few} DW ?
  TEXT: Msg{few} DB 'text {a}$'
  WRITE 'A=',65
  WRITELN ' (',{a},')'
""",
    "case": """\
CASE AL
  'a','e','i': WRITECHR 'v'
  '0'..'9': mov ax,{a}
  ..31:
    inc di
    mov ax,{b}
  END
ELSE
  mov ax,2
ENDCASE
""",
    "macros": """\
  PRINT {a}
  PUTALL 'a','b'
  BX:=SQUARE({b})
  COUNT 1,2,3
""",
    "fpu": """\
  FPU=(dword [x]*2+dword [y]/{b})*10
  fistp word [res]
  FLD 2.5 // FMUL {b}
  AX := .EVALI 2*ABS(-{a})+SQR 3
""",
    "files": """\
  FILECREATE VAR Fh
  FILEWRITE #(CX=16, DX=digits)
  FILEPOS:={a}
  FILEREAD #(CX=6, DX=buf)
  FILECLOSE=
""",
    "groups": """\
  INT 21h #(AH=2, DL='#')
  CALL Show #(AX={a}, BX=CX)
""",
    "directives": """\
.ALIGN 4
.386
""",
    "includes": """\
INCLUDE BENCHINC.INC
  INCLUDEDB BENCH.BIN[0,+{b}]
""",
    "packages": """\
  CALL PkgProc{p}
  CALL LibProc{p}
""",
}
# Every block of the mixed source begins with the core block, which
# bench_nasm.asm matches: assembler, labels, structures and an operator.
KINDS["core"] = """\
; block {n}: pass-through assembler, labels, structures, operators
Lbl{lbl}: Mov AX,{a}
@@: Inc CX
  Mov BX,[SI+{a}] ; load
  Add DX,BX /* sum */
IF AX = {a}
  IF BX > 3 AND CX < 2
    Mov DX,1
  ELSE
    Mov DX,2
  ENDIF
ENDIF
WHILE SI < {b}
  Inc SI
ENDWHILE
FOR DI=0 TO 10
  Shl AX,1
NEXT
  AX += 5
  Jmp @B
"""
TURNS = [k for k in KINDS if k not in ("core", "assembler", "structures")]

MACROS = """\
#PRINT(AX)=mov bx,ax
#PUTC=WRITECHR %1
#PUTALL
PUTC %1
%<IF .NB %* = 1 THENCMD PUTALL %*%R
ENDM
#SQUARE(AX):AX=mul ax
#COUNT=mov al, %N
"""

DATA = """\
Show:.
  ret
.ASM
title   db 'bench', 13, 10, '$'
buffer  db 300 dup (0)
hi      dw 0
copy    dd 0
x       dd 3.5
y       dd 10.0
res     dw 0
Fh      dw 0
digits  db '0123456789ABCDEF'
buf     db 8 dup (0)
.QDX
"""

NASM_MACROS = """\
%macro IF 3
  %push if
  cmp %1, %3
  j%-2 %$else
%endmacro
%macro IFAND 6
  %push if
  cmp %1, %3
  j%-2 %$else
  cmp %4, %6
  j%-5 %$else
%endmacro
%macro ELSE 0
  %ifctx if
    %repl else
    jmp %$endif
  %$else:
  %endif
%endmacro
%macro ENDIF 0
  %ifctx if
  %$else:
  %else
  %$endif:
  %endif
  %pop
%endmacro
%macro WHILE 3
  %push while
  %$top:
  cmp %1, %3
  j%-2 %$exit
%endmacro
%macro ENDWHILE 0
  jmp %$top
  %$exit:
  %pop
%endmacro
"""

# The core block, as NASM's context stack writes it.
NASM_BLOCK = """\
; block {n}: pass-through assembler, labels, structures, operators
Lbl{lbl}: mov ax,{a}
..@l{n}: inc cx
  mov bx,[si+{a}] ; load
  add dx,bx ; sum
IF ax, e, {a}
  IFAND bx, a, 3, cx, b, 2
    mov dx,1
  ELSE
    mov dx,2
  ENDIF
ENDIF
WHILE si, b, {b}
  inc si
ENDWHILE
  mov di,0
..@f{n}:
  shl ax,1
  inc di
  cmp di,10
  jb ..@f{n}
  add ax,5
  jmp ..@l{n}
"""


def fields(n):
    return {"n": n, "lbl": n % LABELS, "few": n % FEW_LABELS,
            "a": n % 250, "b": (n % 50) + 1,
            "p": n % PACKAGE_PROCS}


def write_source(path, blocks, kinds):
    """The blocks, each of KINDS (a function of the block number), with the
    prelude and the data the kinds need."""
    used = set()
    with open(path, "wb") as f:
        f.write(b".386\r\n")
        body = []
        for n in range(blocks):
            names = kinds(n)
            used.update(names)
            body.append("".join(KINDS[k].format(**fields(n)) for k in names))
        text = (MACROS if "macros" in used else "") + "".join(body) + DATA
        if "packages" in used:
            text += "INCLUDE BENCHPKG.QXO\nUSES benchlib\n"
        f.write(text.replace("\n", "\r\n").encode("ascii"))


def write_companions(out):
    """The include file, raw data, package source and library."""
    def write(name, text):
        with open(os.path.join(out, name), "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("ascii"))
    write("BENCHINC.INC", "; included\n  Nop\n")
    with open(os.path.join(out, "BENCH.BIN"), "wb") as f:
        f.write(bytes(range(256)))
    proc = "{p}{i}::\n  mov ax,{i}\n  AX += BX\n  Ret\n"
    write("BENCHPKG.INC", "".join(proc.format(p="PkgProc", i=i) for i in range(PACKAGE_PROCS)))
    write("BENCHLIB.LIB", "".join(proc.format(p="LibProc", i=i)
                                  for i in range(PACKAGE_PROCS * 2)))


def fpu_expression(depth):
    """((X+A)-A)*A ... with DEPTH parentheses; 4 characters a level."""
    text = "X"
    for level in range(depth):
        text = "(" + text + "+-*/"[level % 4] + "A)"
    return text


def write_fpu(depth, statements, out):
    os.makedirs(out, exist_ok=True)
    line = " FPU=" + fpu_expression(depth) + "\r\n"
    with open(os.path.join(out, "FPU.QX3"), "wb") as f:
        f.write((line * statements).encode("ascii"))


def write_nest(depth, count, out):
    """IF, WHILE and CASE in turn, DEPTH deep, COUNT times."""
    os.makedirs(out, exist_ok=True)
    opening = ["IF AX = {i}", "WHILE CX < {i}", "CASE AL\n{i}:"]
    closing = ["ENDIF", "ENDWHILE", "END\nENDCASE"]
    lines = []
    for _ in range(count):
        lines += [opening[i % 3].format(i=i) for i in range(depth)]
        lines.append("  nop")
        lines += [closing[i % 3] for i in reversed(range(depth))]
    with open(os.path.join(out, "NEST.QX3"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").replace("\n", "\r\n").replace("\r\r", "\r")
                .encode("ascii"))


def main():
    if sys.argv[1] == "--kinds":
        print(" ".join(KINDS))
        return
    if sys.argv[1] == "--fpu":
        write_fpu(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
        return
    if sys.argv[1] == "--nest":
        write_nest(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
        return
    if sys.argv[1] == "--kind":
        kind, lines, out = sys.argv[2], int(sys.argv[3]), sys.argv[4]
        os.makedirs(out, exist_ok=True)
        write_companions(out)
        blocks = max(1, lines // KINDS[kind].count("\n"))
        write_source(os.path.join(out, "BENCH.QX3"), blocks, lambda n: [kind])
        return
    blocks = int(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    write_companions(out)
    write_source(os.path.join(out, "BENCH.QX3"), blocks,
                 lambda n: ["core", TURNS[n % len(TURNS)]])
    write_source(os.path.join(out, "CORE.QX3"), blocks, lambda n: ["core"])
    with open(os.path.join(out, "bench_nasm.asm"), "w") as f:
        f.write(NASM_MACROS)
        for n in range(blocks):
            f.write(NASM_BLOCK.format(**fields(n)))


if __name__ == "__main__":
    main()
