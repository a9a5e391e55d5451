#!/usr/bin/env python3
"""Writes a large mixed source for the compiler and an equivalent NASM program.

gen_source.py BLOCKS OUTDIR writes OUTDIR/BENCH.QX3 (+ BENCHINC.INC) and
OUTDIR/bench_nasm.asm, whose IF/WHILE structures use NASM's context stack.
gen_source.py --fpu DEPTH STATEMENTS OUTDIR writes OUTDIR/FPU.QX3: FPU=
expressions nested DEPTH parentheses deep.
"""
import os
import sys

# Label names repeat: the label store has a fixed capacity (64 KB at most), so
# a source of any size must define a bounded number of distinct names to be
# compiled without error.  A repeated code label updates its record silently.
LABELS = 1000

QX_BLOCK = """\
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


def main():
    if sys.argv[1] == "--fpu":
        write_fpu(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
        return
    blocks = int(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "BENCHINC.INC"), "wb") as f:
        f.write(b"; included\r\n  Nop\r\n")
    with open(os.path.join(out, "BENCH.QX3"), "wb") as f:
        for n in range(blocks):
            text = QX_BLOCK.format(n=n, lbl=n % LABELS, a=n % 250, b=(n % 50) + 1)
            if n % 100 == 0:
                text += "INCLUDE BENCHINC.INC\n"
            f.write(text.replace("\n", "\r\n").encode("ascii"))
    with open(os.path.join(out, "bench_nasm.asm"), "w") as f:
        f.write(NASM_MACROS)
        for n in range(blocks):
            f.write(NASM_BLOCK.format(n=n, lbl=n % LABELS, a=n % 250, b=(n % 50) + 1))


if __name__ == "__main__":
    main()
