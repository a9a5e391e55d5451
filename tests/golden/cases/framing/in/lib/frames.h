..SECTION NASM-COM-REAL
wrong section
..END
..SECTION NASM-EXE2-REAL
; prologue for %1, stack %2
..CODE
; before the constants
..CONST
; before the variables
..VAR
; the end
..MAKE
%1.EXE: %2
	nasm %O -o %1.EXE %2 %L %%
..END
