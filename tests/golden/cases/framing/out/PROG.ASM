; prologue for 386, stack 1024
nop;[PROG.QX3#4]
.486;[PROG.QX3#5]
QXC_RET1:;[PROG.QX3#12]
ret;[PROG.QX3#12]
; before the constants
db 1;[PROG.QX3#7];[DATA.IND#1]
; before the variables
resb 2;[PROG.QX3#10];[VAR.IND#1]
; the end
