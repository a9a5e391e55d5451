nop;[PROG.QX3#1]
Inc AX;[SUB.INC#1]
ret;[PROG.QX3#3]
