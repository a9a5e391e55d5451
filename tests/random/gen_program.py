#!/usr/bin/env python3
"""Random well-formed qndx programs, each with the output it prints.

gen_program.py SEED COUNT OUTDIR [FIRST] writes OUTDIR/sSEEDnI.qx3 for I =
FIRST (default 0) .. COUNT-1, and beside each program NAME.out (what it
prints) and NAME.exit (its exit code): the generator runs every program on
a model of the machine while it writes it. Program I of a seed is always
the same, so a failing program is rebuilt from its name alone:
gen_program.py SEED I+1 DIR I.

A program mixes pass-through assembler with the statements of the
language: IF/ELSE with its one-line forms and jumps, WHILE, REPEAT/UNTIL,
FOR with its modifiers, LOOP and REP, CASE, conditions with AND, OR, NOT,
parentheses, double comparisons, bit, sign and flag tests, IN lists and
remembered operands, operator statements on 8-, 16- and 32-bit registers,
memory and numbers, push lists, procedures with calls, register groups,
scopes and carry returns, macros, and VAR, CONST and TEXT data, in a COM
program or one of the EXE forms. Every loop ends after a few turns and
every value printed is known, so a program may be run and its output
compared with NAME.out.
"""
import random
import sys
from fractions import Fraction

MASK = {8: 0xFF, 16: 0xFFFF, 32: 0xFFFFFFFF}

# Register name -> (register file slot, bit offset, size).
REGS = {
    "AX": ("A", 0, 16), "BX": ("B", 0, 16), "CX": ("C", 0, 16), "DX": ("D", 0, 16),
    "SI": ("SI", 0, 16), "DI": ("DI", 0, 16), "BP": ("BP", 0, 16),
    "AL": ("A", 0, 8), "AH": ("A", 8, 8), "BL": ("B", 0, 8), "BH": ("B", 8, 8),
    "CL": ("C", 0, 8), "CH": ("C", 8, 8), "DL": ("D", 0, 8), "DH": ("D", 8, 8),
    "EAX": ("A", 0, 32), "EBX": ("B", 0, 32), "ECX": ("C", 0, 32), "EDX": ("D", 0, 32),
}
HALVES = {"AX": ("AL", "AH"), "BX": ("BL", "BH"), "CX": ("CL", "CH"), "DX": ("DL", "DH")}
WORD_REGS = ["AX", "BX", "CX", "DX", "SI", "DI", "BP"]

# Runs longer than this many steps, or printing more lines, are not kept.
STEP_LIMIT = 20000
LINE_LIMIT = 120

PRINTNUM = """\
; PrintNum: AX as unsigned decimal and CR LF; keeps every register.
PrintNum:
        push ax
        push bx
        push cx
        push dx
        mov bx, 10
        xor cx, cx
pn_div: xor dx, dx
        div bx
        push dx
        inc cx
        test ax, ax
        jnz pn_div
pn_out: pop dx
        add dl, '0'
        mov ah, 2
        int 21h
        loop pn_out
        mov dl, 13
        int 21h
        mov dl, 10
        int 21h
        pop dx
        pop cx
        pop bx
        pop ax
        ret
"""


class TooLong(Exception):
    """The run exceeded the step or output limit."""


class Return(Exception):
    """A procedure returns; carry is None when it leaves the flag alone."""

    def __init__(self, carry=None):
        super().__init__()
        self.carry = carry


class GotoPending(Exception):
    """A jump to the pending label of the innermost open IF."""


def hex_text(v, suffix="h"):
    h = "%X" % v
    return ("0" + h if h[0] in "ABCDEF" else h) + suffix


def signed(v, size):
    v &= MASK[size]
    return v - (1 << size) if v >> (size - 1) else v


class Machine:
    def __init__(self):
        self.regs = {k: 0 for k in ("A", "B", "C", "D", "SI", "DI", "BP")}
        self.mem = {}
        self.stack = []
        self.out = []
        self.carry = 0
        self.steps = 0

    def tick(self):
        self.steps += 1
        if self.steps > STEP_LIMIT:
            raise TooLong()

    def write(self, text):
        self.out.append(text)
        if "".join(self.out).count("\n") > LINE_LIMIT:
            raise TooLong()


# Operands ----------------------------------------------------------------

class Reg:
    def __init__(self, name):
        self.name = name
        self.slot, self.shift, self.size = REGS[name]

    def text(self, style=None):
        return self.name if style != "lower" else self.name.lower()

    def get(self, m):
        return (m.regs[self.slot] >> self.shift) & MASK[self.size]

    def set(self, m, v):
        mask = MASK[self.size] << self.shift
        m.regs[self.slot] = (m.regs[self.slot] & ~mask & 0xFFFFFFFF) | ((v & MASK[self.size]) << self.shift)

    is_imm = False
    is_mem = False


class Mem:
    def __init__(self, name, size, offset=0):
        self.name, self.size, self.offset = name, size, offset

    def text(self, style=None):
        word = {8: "byte", 16: "word"}[self.size]
        if style == "upper":
            word = word.upper()
        where = self.name + ("+%d" % self.offset if self.offset else "")
        if style == "prefix":
            return "%sPT[%s]" % (word[0].upper(), where)
        return "%s [%s]" % (word, where)

    def get(self, m):
        return m.mem[(self.name, self.offset)]

    def set(self, m, v):
        m.mem[(self.name, self.offset)] = v & MASK[self.size]

    is_imm = False
    is_mem = True


class Imm:
    """A number, a character or an EQU name; value is the signed value."""

    def __init__(self, value, spelling):
        self.value, self.spelling = value, spelling

    def text(self, style=None):
        return self.spelling

    def get(self, m):
        return self.value

    size = None
    is_imm = True
    is_mem = False


# Conditions --------------------------------------------------------------

REL = {
    "<": lambda a, b: a < b, ">": lambda a, b: a > b, "<=": lambda a, b: a <= b,
    ">=": lambda a, b: a >= b, "=": lambda a, b: a == b, "<>": lambda a, b: a != b,
}
SPELLINGS = {"<": ["<"], ">": [">"], "<=": ["<=", "=<"], ">=": [">=", "=>"],
             "=": ["=", "=="], "<>": ["<>", "!="]}


def compare(m, left, op, right, sgn):
    """The relation as the generated compare decides it."""
    if left.is_imm and right.is_imm:
        a, b = left.value & MASK[32], right.value & MASK[32]
        if sgn:
            a, b = signed(a, 32), signed(b, 32)
        return REL[op](a, b)
    size = left.size or right.size
    a, b = left.get(m) & MASK[size], right.get(m) & MASK[size]
    if sgn:
        a, b = signed(a, size), signed(b, size)
    return REL[op](a, b)


class Cmp:
    compound = False

    def __init__(self, left, op, right, spelling):
        self.left, self.op, self.right, self.spelling = left, op, right, spelling
        self.constant = left.is_imm and right.is_imm

    def text(self):
        return "%s %s %s" % (self.left.text(), self.spelling, self.right.text())

    def eval(self, m, sgn):
        return compare(m, self.left, self.op, self.right, sgn)


class Double:
    """lo op1 x op2 hi."""
    compound = False
    constant = False

    def __init__(self, lo, op1, x, op2, hi):
        self.lo, self.op1, self.x, self.op2, self.hi = lo, op1, x, op2, hi

    def text(self):
        return "%s %s %s %s %s" % (self.lo.text(), self.op1, self.x.text(), self.op2, self.hi.text())

    def eval(self, m, sgn):
        return compare(m, self.lo, self.op1, self.x, sgn) and compare(m, self.x, self.op2, self.hi, sgn)


class BitTest:
    compound = False
    constant = False

    def __init__(self, x, mask):
        self.x, self.mask = x, mask

    def text(self):
        return "%s & %s" % (self.x.text(), self.mask.text())

    def eval(self, m, sgn):
        return (self.x.get(m) & self.mask.get(m) & MASK[self.x.size]) != 0


class SignTest:
    compound = False
    constant = False

    def __init__(self, x, negative, suffix):
        self.x, self.negative, self.suffix = x, negative, suffix

    def text(self):
        return self.x.text() + self.suffix

    def eval(self, m, sgn):
        return bool(self.x.get(m) >> (self.x.size - 1)) == self.negative


class Bare:
    compound = False
    constant = False

    def __init__(self, x):
        self.x = x

    def text(self):
        return self.x.text()

    def eval(self, m, sgn):
        return self.x.get(m) != 0


class Cxz:
    compound = False
    constant = False

    def text(self):
        return "CXZ"

    def eval(self, m, sgn):
        return (m.regs["C"] & 0xFFFF) == 0


class InList:
    compound = False
    constant = False

    def __init__(self, x, elements, inverted, lower_open, upper_open):
        self.x, self.elements, self.inverted = x, elements, inverted
        self.lower_open, self.upper_open = lower_open, upper_open

    def text(self):
        parts = []
        for lo, hi, single in self.elements:
            if single:
                parts.append(lo.text())
            else:
                parts.append((lo.text() if lo else "") + ".." + (hi.text() if hi else ""))
        return "%s %s%s%s%s" % (self.x.text(), "NIN" if self.inverted else "IN",
                                "]" if self.lower_open else "[", ",".join(parts),
                                "[" if self.upper_open else "]")

    def eval(self, m, sgn):
        size = self.x.size
        v = self.x.get(m) & MASK[size]
        if sgn:
            v = signed(v, size)

        def val(c):
            w = c.value & MASK[size]
            return signed(w, size) if sgn else w
        hit = False
        for lo, hi, single in self.elements:
            if single:
                ok = v == val(lo)
            else:
                ok = True
                if lo is not None:
                    ok = ok and (v > val(lo) if self.lower_open else v >= val(lo))
                if hi is not None:
                    ok = ok and (v < val(hi) if self.upper_open else v <= val(hi))
            hit = hit or ok
        return hit != self.inverted


class Not:
    def __init__(self, inner):
        self.inner = inner
        self.compound = inner.compound
        self.constant = inner.constant

    def text(self):
        if self.inner.compound or isinstance(self.inner, Not):
            return "NOT (%s)" % self.inner.text()
        return "NOT " + self.inner.text()

    def eval(self, m, sgn):
        return not self.inner.eval(m, sgn)


class Join:
    compound = True

    def __init__(self, word, parts, parens):
        self.word, self.parts, self.parens = word, parts, parens
        self.constant = any(p.constant for p in parts)

    def text(self):
        out = []
        for p, paren in zip(self.parts, self.parens):
            t = p.text()
            if paren or (isinstance(p, Join) and p.word != self.word) or \
                    (isinstance(p, Not) and p.compound):
                t = "(" + t + ")"
            out.append(t)
        return (" %s " % self.word).join(out)

    def eval(self, m, sgn):
        values = [p.eval(m, sgn) for p in self.parts]
        return all(values) if self.word == "AND" else any(values)


def has_constant(cond):
    """Whether a part of the condition may be decided while compiling."""
    if isinstance(cond, Join):
        return any(has_constant(p) for p in cond.parts)
    if isinstance(cond, Not):
        return has_constant(cond.inner)
    return cond.constant


# Statements --------------------------------------------------------------

class Leaf:
    """One statement of one line; a Line joins leaves with "//"."""

    def __init__(self, text, run):
        self.text, self.run_fn = text, run

    def lines(self, ind):
        return [ind + self.text]

    def run(self, m):
        m.tick()
        self.run_fn(m)


class Line:
    def __init__(self, leaves):
        self.leaves = leaves

    def lines(self, ind):
        return [ind + " // ".join(x.text for x in self.leaves)]

    def run(self, m):
        for x in self.leaves:
            x.run(m)


class Block:
    def __init__(self, items):
        self.items = items

    def lines(self, ind):
        out = []
        for x in self.items:
            out += x.lines(ind)
        return out

    def run(self, m):
        for x in self.items:
            x.run(m)


def one_line(node):
    """The text of a leaf or of a one-line IF, on one line."""
    if isinstance(node, Leaf):
        return node.text
    return node.lines("")[0]


def run_block(items, m):
    for x in items:
        x.run(m)


def block_lines(items, ind):
    out = []
    for x in items:
        out += x.lines(ind)
    return out


class If:
    def __init__(self, keyword, cond, sgn, then, other, form, else_text=None):
        self.keyword, self.cond, self.sgn = keyword, cond, sgn
        self.then, self.other, self.form = then, other, form

    def lines(self, ind):
        head = "%s %s" % (self.keyword, self.cond.text())
        if self.form == "thencmd":
            return [ind + head + " THENCMD " + " // ".join(x.text for x in self.then)]
        if self.form == "do":
            return [ind + head + " DO " + " // ".join(x.text for x in self.then)]
        out = [ind + head + (" THEN" if self.form == "then" else "")]
        out += block_lines(self.then, ind + "  ")
        if self.other is not None:
            if self.other and isinstance(self.other[0], Leaf) and self.form != "then" and \
                    "//" not in self.other[0].text:
                out.append(ind + "ELSE " + self.other[0].text)
                out += block_lines(self.other[1:], ind + "  ")
            else:
                out.append(ind + "ELSE")
                out += block_lines(self.other, ind + "  ")
        out.append(ind + "ENDIF")
        return out

    def run(self, m):
        m.tick()
        truth = self.cond.eval(m, self.sgn)
        if "N" in self.keyword[2:]:
            truth = not truth
        try:
            if truth:
                run_block(self.then, m)
                return
        except GotoPending:
            if self.other is None:
                return
        if self.other is not None:
            try:
                run_block(self.other, m)
            except GotoPending:
                pass


class IfJump:
    """IF cond THEN label, the statements it jumps over, the label."""

    def __init__(self, keyword, cond, sgn, target, body, label_line):
        self.keyword, self.cond, self.sgn = keyword, cond, sgn
        self.target, self.body, self.label_line = target, body, label_line

    def lines(self, ind):
        out = [ind + "%s %s THEN %s" % (self.keyword, self.cond.text(), self.target)]
        out += block_lines(self.body, ind)
        if self.label_line is not None:
            out.append(self.label_line)
        return out

    def run(self, m):
        m.tick()
        truth = self.cond.eval(m, self.sgn)
        if "N" in self.keyword[2:]:
            truth = not truth
        if self.target == "ENDIF":
            if truth:
                raise GotoPending()
            return
        if self.target in ("RET", "RETC", "RETS"):
            if truth:
                raise Return({"RET": None, "RETC": 0, "RETS": 1}[self.target])
            return
        if not truth:
            run_block(self.body, m)


class While:
    def __init__(self, keyword, cond, sgn, body, one_line):
        self.keyword, self.cond, self.sgn, self.body, self.one_line = keyword, cond, sgn, body, one_line
        self.trailing = ""

    def lines(self, ind):
        head = "%s %s" % (self.keyword, self.cond.text())
        if self.one_line:
            return [ind + head + " DO " + " // ".join(x.text for x in self.body)]
        return [ind + head + self.trailing] + block_lines(self.body, ind + "  ") + [ind + "ENDWHILE"]

    def run(self, m):
        while True:
            m.tick()
            truth = self.cond.eval(m, self.sgn)
            if not truth:
                return
            run_block(self.body, m)


class Repeat:
    def __init__(self, keyword, cond, sgn, body, first_on_line):
        self.keyword, self.cond, self.sgn, self.body = keyword, cond, sgn, body
        self.first_on_line = first_on_line

    def lines(self, ind):
        body = self.body
        if self.first_on_line and body and isinstance(body[0], Leaf) and "//" not in body[0].text:
            out = [ind + "REPEAT " + body[0].text]
            body = body[1:]
        else:
            out = [ind + "REPEAT"]
        return out + block_lines(body, ind + "  ") + [ind + "%s %s" % (self.keyword, self.cond.text())]

    def run(self, m):
        while True:
            m.tick()
            run_block(self.body, m)
            truth = self.cond.eval(m, self.sgn)
            if truth:
                return


class For:
    """FOR with a variable: the loop as the generated code runs it."""

    def __init__(self, letters, var, start, direction, end, step, body, one_line):
        self.letters, self.var, self.start, self.direction = letters, var, start, direction
        self.end, self.step, self.body, self.one_line = end, step, body, one_line
        self.trailing = ""

    def lines(self, ind):
        head = "FOR%s %s=%s" % (self.letters, self.var.text(), self.start.text())
        if self.direction:
            head += " %s %s" % (self.direction, self.end.text())
        if self.step is not None:
            head += " STEP " + self.step.text()
        if self.one_line:
            return [ind + head + " DO " + one_line(self.body[0])]
        return [ind + head + self.trailing] + block_lines(self.body, ind + "  ") + [ind + "NEXT"]

    def keep_going(self, m):
        size = self.var.size
        v, e = self.var.get(m) & MASK[size], self.end.value & MASK[size]
        if "S" in self.letters:
            v, e = signed(v, size), signed(e, size)
        inclusive = "E" in self.letters
        if self.direction == "DOWNTO":
            return v >= e if inclusive else v > e
        return v <= e if inclusive else v < e

    def run(self, m):
        m.tick()
        self.var.set(m, self.start.get(m))
        first = "F" in self.letters
        while True:
            m.tick()
            if first and not self.keep_going(m):
                return
            if "P" in self.letters:
                m.stack.append(self.var.get(m))
            run_block(self.body, m)
            if "P" in self.letters:
                self.var.set(m, m.stack.pop())
            amount = self.step.get(m) if self.step is not None else 1
            if self.direction == "DOWNTO":
                amount = -amount
            self.var.set(m, self.var.get(m) + amount)
            if not first and not self.keep_going(m):
                return


class ForCount:
    """FORL: CX (ECX with 3) counts the turns down."""

    def __init__(self, letters, count, body):
        self.letters, self.count, self.body = letters, count, body

    def lines(self, ind):
        return [ind + "FOR%s(%s)" % (self.letters, self.count.text())] + \
            block_lines(self.body, ind + "  ") + [ind + "NEXT"]

    def run(self, m):
        m.tick()
        cx = Reg("ECX" if "3" in self.letters else "CX")
        cx.set(m, self.count.get(m))
        if "F" in self.letters and cx.get(m) == 0:
            return
        while True:
            m.tick()
            if "P" in self.letters:
                m.stack.append(cx.get(m))
            run_block(self.body, m)
            if "P" in self.letters:
                cx.set(m, m.stack.pop())
            if "S" in self.letters and "3" not in self.letters:
                cx = Reg("CX")
            cx.set(m, cx.get(m) - 1)
            if cx.get(m) == 0:
                return


class LoopLine:
    """LOOP(count) statement and LOOPF(count) statement."""

    def __init__(self, first, count, body):
        self.first, self.count, self.body = first, count, body

    def lines(self, ind):
        return [ind + "LOOP%s(%s) %s" % ("F" if self.first else "", self.count.text(),
                                          " // ".join(x.text for x in self.body))]

    def run(self, m):
        m.tick()
        cx = Reg("CX")
        cx.set(m, self.count.get(m))
        if self.first and cx.get(m) == 0:
            return
        while True:
            m.tick()
            run_block(self.body, m)
            cx.set(m, cx.get(m) - 1)
            if cx.get(m) == 0:
                return


class Case:
    def __init__(self, expr, of, branches, default):
        self.expr, self.of, self.branches, self.default = expr, of, branches, default

    def lines(self, ind):
        out = [ind + "CASE " + self.expr.text() + (" OF" if self.of else "")]
        for b in self.branches:
            head = ind + "  " + b["values"] + ":"
            if b["kind"] == "jump":
                out.append(head + ">" + b["label"])
            elif b["kind"] == "line":
                out.append(head + " " + " // ".join(one_line(x) for x in b["body"]))
            else:
                out.append(head)
                out += block_lines(b["body"], ind + "    ")
                out.append(ind + "  END")
        if self.default is not None:
            out.append(ind + "ELSE")
            out += block_lines(self.default, ind + "    ")
        out.append(ind + "ENDCASE")
        jumps = [b for b in self.branches if b["kind"] == "jump"]
        if jumps:
            out.append(ind + "jmp " + self.done)
            for b in jumps:
                out.append(b["label"] + ":")
                out += block_lines(b["body"], ind)
                out.append(ind + "jmp " + self.done)
            out.append(self.done + ":")
        return out

    def run(self, m):
        m.tick()
        v = self.expr.get(m) & MASK[self.expr.size]
        for b in self.branches:
            if any(match(v, e, self.expr.size) for e in b["elements"]):
                run_block(b["body"], m)
                return
        if self.default is not None:
            run_block(self.default, m)


def match(v, element, size):
    lo, hi, single = element
    if single:
        return v == lo.value & MASK[size]
    return (lo is None or v >= lo.value & MASK[size]) and (hi is None or v <= hi.value & MASK[size])


class PushBlock:
    """PUSH list, the statements between, POP (bare or with the list)."""

    def __init__(self, regs, body, bare_pop):
        self.regs, self.body, self.bare_pop = regs, body, bare_pop

    def lines(self, ind):
        lst = ",".join(r.text() for r in self.regs)
        out = [ind + "PUSH " + lst]
        out += block_lines(self.body, ind + "  ")
        out.append(ind + ("POP" if self.bare_pop else "POP " + lst))
        return out

    def run(self, m):
        m.tick()
        saved = [r.get(m) for r in self.regs]
        run_block(self.body, m)
        for r, v in zip(self.regs, saved):
            r.set(m, v)


class Call:
    def __init__(self, text, proc, loads):
        self.text, self.proc, self.loads = text, proc, loads

    def lines(self, ind):
        return [ind + self.text]

    def run(self, m):
        m.tick()
        for reg, src in self.loads:
            reg.set(m, src.get(m))
        self.proc.call(m)


class Proc:
    def __init__(self, name, form, body, saves, carry):
        self.name, self.form, self.body, self.saves, self.carry = name, form, body, saves, carry

    def lines(self):
        out = []
        if self.form == "proc":
            out.append("%s PROC" % self.name)
        elif self.form == "scope":
            out.append("%s::" % self.name)
        else:
            out.append("%s:" % self.name)
        if self.saves:
            out.append("        PUSH " + ",".join(r.text() for r in self.saves))
        out += block_lines(self.body, "        ")
        if self.saves:
            out.append("        POP")
        if self.carry:
            out += ["        RETC", "        RETS"]
        else:
            out.append("        ret" if self.form != "scope" else "        RET")
        if self.form == "proc":
            out.append("%s ENDP" % self.name)
        return out

    def call(self, m):
        saved = [r.get(m) for r in self.saves]
        try:
            run_block(self.body, m)
            if self.carry:
                m.carry = 0
        except Return as r:
            if r.carry is not None:
                m.carry = r.carry
        for r, v in zip(self.saves, saved):
            r.set(m, v)


# The generator -----------------------------------------------------------

class Gen:
    def __init__(self, rng):
        self.r = rng
        self.cpu386 = rng.random() < 0.8
        self.cpu = ".386" if self.cpu386 else rng.choice([".8086", ".186", ".286"])
        self.header = rng.choice([None] * 7 + [".EXE1", ".EXE2", ".EXE3"])
        self.locked = set()          # register slots and memory names loops count in
        self.serial = 0
        self.procs = []
        self.words = []              # (name, offset) of word data
        self.bytes = []
        self.equs = {}
        self.decls = []              # declaration lines at the top of the code
        self.data = []               # data lines after the code
        self.dead_risk = 0           # inside a structure that may be decided while compiling
        self.if_labels = []          # open block IFs: whether each defines its labels
        self.depth = 0
        self.in_proc = None
        self.cx_busy = 0
        self.cxz_ok = False
        self.text_equs = {}
        self.eval_plain = False
        # Some programs nest deeper and write longer texts and conditions.
        self.deep = rng.random() < 0.15
        self.max_depth = rng.randint(5, 8) if self.deep else 4
        self.macros = []
        self.in_scope = False
        self.counters = []           # loop counters in memory
        self.pushed = 0              # values on the stack that the current code must pop

    def name(self, stem):
        self.serial += 1
        stem = self.r.choice([stem, stem.lower(), stem.upper(), stem.capitalize()])
        return "%s%d" % (stem, self.serial)

    def chance(self, p):
        return self.r.random() < p

    # operands
    def number(self, size, lo=None, hi=None, allow_neg=True):
        r = self.r
        if lo is not None:
            v = r.randint(lo, hi)
        else:
            v = r.choice([r.randint(0, 9), r.randint(0, 300), r.randint(0, MASK[size])])
            v &= MASK[size]
            if allow_neg and self.chance(0.1):
                v = -r.randint(1, 100 if size == 16 else 100)
        return self.spell(v, size)

    def spell(self, v, size=16):
        r = self.r
        if v < 0:
            return Imm(v, str(v))
        choice = r.random()
        if choice < 0.2:
            return Imm(v, hex_text(v, r.choice("hH")))
        if choice < 0.3 and 48 <= v <= 122 and chr(v).isalnum():
            return Imm(v, "'%s'" % chr(v))
        if choice < 0.35 and self.equs:
            for n, val in self.equs.items():
                if val == v:
                    return Imm(v, n)
        return Imm(v, str(v))

    def size(self):
        """An operand size: words mostly, bytes, double words on the 386."""
        x = self.r.random()
        if self.cpu386 and x < 0.12:
            return 32
        return 16 if x < 0.72 else 8

    def free_regs(self, size):
        if size == 32:
            return [Reg("E" + n) for n in ("AX", "BX", "CX", "DX")
                    if REGS[n][0] not in self.locked and not (n == "CX" and self.cx_busy) and
                    (self.in_proc is None or n in self.in_proc)]
        out = []
        for name in WORD_REGS:
            slot = REGS[name][0]
            if slot in self.locked or (slot == "C" and self.cx_busy):
                continue
            if self.in_proc is not None and name not in self.in_proc:
                continue
            if size == 16:
                out.append(Reg(name))
            elif name in HALVES:
                out += [Reg(h) for h in HALVES[name]]
        return out

    def read_regs(self, size):
        names = [n for n in REGS if REGS[n][2] == size and (size != 32 or self.cpu386)]
        return [Reg(n) for n in names if n != "BP" or size == 16]

    def mems(self, size, writable):
        if size == 32:
            return []
        pool = self.words if size == 16 else self.bytes
        out = []
        for name, off in pool:
            if writable and (name in self.locked):
                continue
            out.append(Mem(name, size, off))
        return out

    def dest(self, size=None):
        size = size or self.size()
        regs = self.free_regs(size)
        mems = self.mems(size, True)
        if mems and (not regs or self.chance(0.3)):
            return self.r.choice(mems)
        if regs:
            return self.r.choice(regs)
        return None

    def source(self, size, dst=None, imm=True):
        """A readable operand of size; never memory when dst is memory."""
        r = self.r
        kinds = ["reg"] * 3 + (["imm"] * 3 if imm else [])
        if dst is None or not dst.is_mem:
            kinds += ["mem"] * 2
        k = r.choice(kinds)
        if k == "imm":
            return self.number(size)
        if k == "mem":
            mems = self.mems(size, False)
            if mems:
                return r.choice(mems)
        return r.choice(self.read_regs(size))

    def value(self, size):
        """Any readable operand: register, memory or number."""
        return self.source(size)

    # leaf statements
    def leaf(self):
        r = self.r
        kinds = ["move"] * 5 + ["arith"] * 5 + ["shift"] * 2 + ["unary"] * 2 + ["asm"] * 4 + \
            ["swap"] * 2 + ["mul"] + ["print"] * 3 + ["text"] + ["pair"] + ["addr"] + \
            ["double"] + ["through"] + ["dos"] + ["upcase"] + ["pointer"] + ["local_data"] + \
            ["macro"] * 2 + ["align", "offset", "with", "evali"]
        for _ in range(20):
            k = r.choice(kinds)
            made = getattr(self, "leaf_" + k)()
            if made is not None:
                return made
        return Leaf("nop", lambda m: None)

    def leaves(self, least, most):
        """Leaves for one line: a PUSH( leaf takes the rest of its line, so it comes last."""
        out = [self.leaf() for _ in range(self.r.randint(least, most))]
        tails = [x for x in out if "PUSH(" in x.text]
        return [x for x in out if "PUSH(" not in x.text] + tails[:1]

    def single_leaf(self):
        """A leaf that is one statement: a FOR line takes "//" as its own text."""
        for _ in range(50):
            x = self.leaf()
            if "//" not in x.text:
                return x
        return Leaf("nop", lambda m: None)

    def leaf_move(self):
        dst = self.dest()
        if dst is None:
            return None
        if self.cpu386 and not dst.is_mem and dst.size >= 16 and self.chance(0.15):
            src = self.r.choice(self.read_regs(8) + (self.read_regs(16) if dst.size == 32 else []))
            return Leaf("%s := %s" % (dst.text(), src.text()), lambda m: dst.set(m, src.get(m)))
        src = self.source(dst.size, dst)
        if src.is_mem and src.name == getattr(dst, "name", None) and src.offset == dst.offset:
            return None
        if not src.is_mem and not src.is_imm and src.name == getattr(dst, "name", None):
            return None
        form = self.r.choice([":=", ":=", "mov", "assign"])
        if form == "mov":
            text = "mov %s, %s" % (dst.text("lower"), src.text("lower"))
        elif form == "assign" and src.is_imm and src.value >= 0 and not dst.is_mem:
            unit = {8: 16, 16: 256, 32: 65536}[dst.size]
            hi, lo = self.r.randint(0, unit - 1), self.r.randint(0, unit - 1)
            v = hi * unit + lo
            return Leaf("%s := %d:%d" % (dst.text(), hi, lo), lambda m: dst.set(m, v))
        else:
            text = "%s := %s" % (dst.text(), src.text())
        return Leaf(text, lambda m: dst.set(m, src.get(m)))

    def leaf_arith(self):
        dst = self.dest()
        if dst is None:
            return None
        src = self.source(dst.size, dst)
        op = self.r.choice(["+", "-", "&", "|", "^"])
        fn = {"+": lambda a, b: a + b, "-": lambda a, b: a - b, "&": lambda a, b: a & b,
              "|": lambda a, b: a | b, "^": lambda a, b: a ^ b}[op]
        if op == "^" or self.chance(0.3):
            mnem = {"+": "add", "-": "sub", "&": "and", "|": "or", "^": "xor"}[op]
            text = "%s %s, %s" % (mnem, dst.text("lower"), src.text("lower"))
        elif op == "+" and self.chance(0.2):
            return Leaf("%s +=" % dst.text(), lambda m: dst.set(m, dst.get(m) + 1))
        else:
            text = "%s %s= %s" % (dst.text(), op, src.text())
        return Leaf(text, lambda m: dst.set(m, fn(dst.get(m), src.get(m))))

    def leaf_shift(self):
        dst = self.dest()
        if dst is None:
            return None
        size = dst.size
        n = self.r.randint(1, size - 1)
        kind = self.r.choice(["shl", "shr", "rol", "ror"])

        def run(m):
            v = dst.get(m) & MASK[size]
            if kind == "shl":
                v <<= n
            elif kind == "shr":
                v >>= n
            elif kind == "rol":
                v = (v << n) | (v >> (size - n))
            else:
                v = (v >> n) | (v << (size - n))
            dst.set(m, v)
        ops = {"shl": "<0<", "shr": ">0>", "rol": "<<", "ror": ">>"}
        if self.chance(0.3):
            return Leaf("%s %s, %d" % (kind, dst.text("lower"), n), run)
        return Leaf("%s %s %d" % (dst.text(), ops[kind], n), run)

    def leaf_unary(self):
        dst = self.dest()
        if dst is None:
            return None
        k = self.r.choice(["++", "--", "<<", ">>", "neg", "not", "xor", "shl"])
        if k == "xor" and dst.is_mem:
            k = "neg"
        fn = {"++": lambda v: v + 1, "--": lambda v: v - 1, "<<": lambda v: v << 1,
              ">>": lambda v: (v & MASK[dst.size]) >> 1, "neg": lambda v: -v, "not": lambda v: ~v,
              "xor": lambda v: 0, "shl": lambda v: v << 1}[k]
        if k in ("neg", "not"):
            text = "%s %s" % (k, dst.text("lower"))
        elif k in ("xor", "shl"):
            text = "%s %s" % (k.upper(), dst.text())
        else:
            text = k + dst.text()
        return Leaf(text, lambda m: dst.set(m, fn(dst.get(m))))

    def leaf_asm(self):
        dst = self.dest()
        if dst is None:
            return None
        k = self.r.choice(["inc", "dec", "mov", "add", "sub"])
        if k in ("inc", "dec"):
            d = 1 if k == "inc" else -1
            return Leaf("%s %s" % (k, dst.text("lower")), lambda m: dst.set(m, dst.get(m) + d))
        src = self.source(dst.size, dst)
        fn = {"mov": lambda a, b: b, "add": lambda a, b: a + b, "sub": lambda a, b: a - b}[k]
        style = "prefix" if self.chance(0.3) else "lower"
        return Leaf("%s %s,%s" % (k, dst.text(style), src.text(style)),
                    lambda m: dst.set(m, fn(dst.get(m), src.get(m))))

    def leaf_swap(self):
        a = self.dest()
        if a is None:
            return None
        if a.is_mem:
            choices = self.free_regs(a.size) + (self.mems(16, True) if a.size == 16 else [])
        else:
            choices = self.free_regs(a.size) + self.mems(a.size, True)
        choices = [b for b in choices if b.text() != a.text()]
        if not choices:
            return None
        b = self.r.choice(choices)

        def run(m):
            va, vb = a.get(m), b.get(m)
            a.set(m, vb)
            b.set(m, va)
        return Leaf("%s <> %s" % (a.text(), b.text()), run)

    def leaf_mul(self):
        dst = self.dest(16)
        if dst is None or dst.is_mem:
            return None
        c = self.r.choice([0, 1, 2, 4, 8, 3, 5, 6, 7, 10, 12, 14, 15, 24, 100])
        if c in (0, 1, 2, 4, 8) and self.chance(0.5):
            return Leaf("%s *= %d" % (dst.text(), c), lambda m: dst.set(m, dst.get(m) * c))
        srcs = [x for x in self.read_regs(16) if x.name != dst.name]
        src = self.r.choice(srcs)
        return Leaf("%s *= %s*%d" % (dst.text(), src.text(), c), lambda m: dst.set(m, src.get(m) * c))

    def leaf_print(self):
        r = self.r
        size = 16 if self.chance(0.75) or not self.cpu386 else 8
        if size == 8:
            # AX := takes a byte register or a number, not a byte of memory.
            x = r.choice(self.read_regs(8)) if self.chance(0.8) else self.number(8, 0, 255)
        else:
            x = self.value(16)
        if x.is_imm and x.value < 0:
            x = Imm(x.value & 0xFFFF, x.spelling)

        def run(m):
            m.write("%d\n" % (x.get(m) & MASK[size]))
        if not x.is_imm and not x.is_mem and x.name == "AX" and self.chance(0.5):
            return Leaf("!PrintNum", run)
        form = r.choice(["group", "list", "call"])
        if form == "group":
            return Leaf("PUSH(AX) AX := %s // !PrintNum" % x.text(), run)
        if size == 8:
            return Leaf("PUSH AX // AX := %s // CALL PrintNum // POP" % x.text(), run)
        if form == "list":
            return Leaf("PUSH AX // mov ax, %s // call PrintNum // POP AX" % x.text("lower"), run)
        return Leaf("PUSH AX // CALL PrintNum #(AX=%s) // POP" % x.text(), run)

    def text_value(self):
        r = self.r
        # Quotes and "$" aside, any character: separators and comment marks are text here.
        alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" + \
            " .,-=+;:/*%#\"<>&!?[](){}|~^@\\"
        return "".join(r.choice(alphabet) for _ in range(r.randint(1, 60 if self.deep else 8)))

    def leaf_text(self):
        r = self.r
        k = r.choice(["write", "writeln", "chr", "str", "ofs"])
        s = self.text_value()
        if k in ("write", "writeln"):
            nl = "\n" if k == "writeln" else ""
            if r.random() < 0.3:
                code = r.randint(65, 90)
                spelled = "'%s',%d" % (s, code)
                shown = s + chr(code)
            else:
                spelled, shown = "'%s'" % s, s
            word = "WRITELN" if k == "writeln" else "WRITE"
            return Leaf("PUSH(AX,DX) %s %s" % (word, spelled), lambda m: m.write(shown + nl))
        if k == "ofs":
            form = r.choice(["mov dx, OFSSTR '%s$'", "DX->'%s$'", "mov dx, STROFS '%s$'"])
            return Leaf("PUSH(AX,DX) " + (form % s) + " // mov ah, 9 // int 21h", lambda m: m.write(s))
        if k == "chr":
            c = r.choice("abcxyz0189;/,*")
            return Leaf("PUSH(AX,DX) WRITECHR '%s'" % c, lambda m: m.write(c))
        name = self.name("Msg")
        if r.random() < 0.5:
            self.decls.append("        CONST %s DB '%s$'" % (name, s))
        else:
            self.decls.append("        TEXT: %s DB '%s$'" % (name, s))
        return Leaf("PUSH(AX,DX) WRITESTR %s" % name, lambda m: m.write(s))

    def leaf_pair(self):
        """Double words through two word registers."""
        if not self.cpu386:
            return None
        regs = self.free_regs(16)
        if len(regs) < 2 or not self.dwords:
            return None
        hi, lo = self.r.sample(regs, 2)
        name = self.r.choice(self.dwords)
        k = self.r.choice(["LDD", "LDDM"])

        def run(m):
            lo.set(m, m.mem[(name, 0)])
            hi.set(m, m.mem[(name, 2)])
        return Leaf("%s %s:%s,[%s]" % (k, hi.text(), lo.text(), name), run)

    def leaf_addr(self):
        """An address taken with "->" and read through; the register is kept."""
        regs = [x for x in self.read_regs(16) if x.name in ("BX", "SI", "DI")]
        if not self.tables:
            return None
        reg = self.r.choice(regs)
        name, values = self.r.choice(self.tables)
        k = self.r.randrange(len(values))
        dst = self.dest(16)
        if dst is None or dst.is_mem or dst.name == reg.name:
            return None
        off = "+%d" % (2 * k) if k else ""
        return Leaf("PUSH(%s) %s->%s%s // mov %s, [%s]" % (reg.text(), reg.text(), name, off,
                                                          dst.text("lower"), reg.text("lower")),
                    lambda m: dst.set(m, m.mem[(name, 2 * k)]))

    def leaf_double(self):
        """Double words: LDDI, SDD and SDDM into a DD constant."""
        if not self.cpu386 or not self.dwords:
            return None
        r = self.r
        name = r.choice(self.dwords)
        k = r.choice(["lddi", "sdd", "sddm", "eax"])
        if k == "lddi":
            regs = self.free_regs(16)
            v = r.randint(0, 0xFFFFFFFF)
            if len(regs) >= 2 and self.chance(0.5):
                hi, lo = r.sample(regs, 2)
                return Leaf("LDDI %s:%s,%s" % (hi.text(), lo.text(), hex_text(v)),
                            lambda m: (lo.set(m, v), hi.set(m, v >> 16)))
            hi, lo = Mem(name, 16, 2), Mem(name, 16, 0)
            return Leaf("LDDI [%s+2]:[%s],%d" % (name, name, v),
                        lambda m: (lo.set(m, v), hi.set(m, v >> 16)))
        if k == "eax":
            if "A" in self.locked or (self.in_proc is not None and "AX" not in self.in_proc):
                return None
            hi, lo = r.randint(0, 65535), r.randint(0, 65535)
            return Leaf("EAX := %d:%d" % (hi, lo), lambda m: Reg("EAX").set(m, (hi << 16) | lo))
        regs = self.read_regs(16)
        hi, lo = r.sample(regs, 2)
        dst_lo, dst_hi = Mem(name, 16, 0), Mem(name, 16, 2)
        if dst_lo.name in self.locked:
            return None
        word = "SDD" if k == "sdd" else "SDDM"
        return Leaf("%s [%s],%s:%s" % (word, name, hi.text(), lo.text()),
                    lambda m: (lambda a, b: (dst_lo.set(m, b), dst_hi.set(m, a)))(hi.get(m), lo.get(m)))

    def leaf_through(self):
        """RMOV through AX or a named register, SMOV through the stack."""
        r = self.r
        dst = self.dest(16)
        if dst is None:
            return None
        src = self.source(16, dst, imm=not dst.is_mem)
        k = r.choice(["rmov", "rmovr", "smov"])
        if k == "smov":
            if src.is_imm and not self.cpu386:
                return None
            return Leaf("SMOV %s,%s" % (dst.text(), src.text()), lambda m: dst.set(m, src.get(m)))
        via = "AX" if k == "rmov" else r.choice(["AX", "BX", "DX", "SI", "DI"])
        reg = Reg(via)
        if reg.slot in self.locked or (self.in_proc is not None and via not in self.in_proc):
            return None
        if not dst.is_mem and dst.name == via:
            return None
        word = "RMOV" if k == "rmov" else "RMOV(%s)" % via

        def run(m):
            reg.set(m, src.get(m))
            dst.set(m, reg.get(m))
        return Leaf("%s %s,%s" % (word, dst.text(), src.text()), run)

    def leaf_dos(self):
        """Characters written through DOS: a register group, DOS 2, WRITECHR lists."""
        r = self.r
        chars = [r.choice("abcdefxyz0123456789;,/*%#:") for _ in range(r.randint(1, 3))]
        k = r.choice(["int", "dos", "chr"])
        text = "".join(chars)
        if k == "int":
            return Leaf("PUSH AX,DX // INT 21h #(AH=2, DL='%s') // POP" % chars[0],
                        lambda m: m.write(chars[0]))
        if k == "dos":
            return Leaf("PUSH AX,DX // mov dl,'%s' // DOS 2 // POP" % chars[0], lambda m: m.write(chars[0]))
        items = ",".join("'%s'" % c if self.chance(0.6) else str(ord(c)) for c in chars)
        return Leaf("PUSH(AX,DX) WRITECHR %s" % items, lambda m: m.write(text))

    def leaf_local_data(self):
        """A VAR or CONST where it is used, on the same line."""
        r = self.r
        dst = self.dest(16)
        if dst is None or dst.is_mem:
            return None
        k = r.choice(["var", "varreg", "const"])
        if k == "const":
            name = self.name("Kon")
            v = r.randint(0, 65535)
            return Leaf("CONST %s=%d // mov %s, [%s]" % (name, v, dst.text("lower"), name),
                        lambda m: dst.set(m, v))
        src = r.choice(self.read_regs(16))
        name = self.name("Tmp")
        decl = "VAR %s:DW=%s" % (name, src.text()) if k == "var" else "VAR %s=%s" % (name, src.text())
        return Leaf("%s // mov %s, word [%s]" % (decl, dst.text("lower"), name),
                    lambda m: dst.set(m, src.get(m)))

    def leaf_macro(self):
        """A call of one of the program's macros."""
        r = self.r
        if not self.macros:
            return None
        name, kind, fn = r.choice(self.macros)
        if kind == "sum":
            if "A" in self.locked or (self.in_proc is not None and "AX" not in self.in_proc):
                return None
            args = [r.choice(self.read_regs(16) + [self.number(16, 0, 999)]) for _ in range(r.randint(1, 4))]

            def run(m):
                for a in args:
                    Reg("AX").set(m, Reg("AX").get(m) + a.get(m))
            return Leaf("%s %s" % (name, ",".join(a.text() for a in args)), run)
        if kind == "write":
            t = "".join(r.choice("abcxyz019 .-") for _ in range(r.randint(1, 6)))
            return Leaf("%s '%s'" % (name, t), lambda m: m.write(t))
        if kind in ("count", "pick"):
            dst = self.dest(16)
            if dst is None or dst.is_mem:
                return None
            args = [self.number(16, 0, 999) for _ in range(r.randint(1 if kind == "pick" else 0, 4))]
            value = len(args) + 1 if kind == "count" else None
            if kind == "pick":
                pick = args[0]                # %(2) is argument 2, as %2 is
            text = "%s %s" % (name, ",".join([dst.text()] + [a.text() for a in args]))
            if kind == "count":
                return Leaf(text, lambda m: dst.set(m, value))
            return Leaf(text, lambda m: dst.set(m, pick.get(m)))
        if kind == "param":
            # The parameter DX takes the argument; the body adds DX to AX.
            if {"A", "D"} & self.locked or (self.in_proc is not None and not {"AX", "DX"} <= self.in_proc):
                return None
            v = self.number(16)

            def run(m):
                Reg("DX").set(m, v.get(m))
                Reg("AX").set(m, Reg("AX").get(m) + Reg("DX").get(m))
            return Leaf("%s %s" % (r.choice([name, name.upper(), name.lower()]), v.text()), run)
        dst = self.dest(16)
        if dst is None or dst.is_mem:
            return None
        src = r.choice([x for x in self.read_regs(16) if x.name != dst.name] + [self.number(16)])
        return Leaf("%s %s,%s" % (name, dst.text(), src.text()),
                    lambda m: dst.set(m, fn(dst.get(m), src.get(m))))

    def macro_definitions(self):
        r = self.r
        self.macros = []
        lines = []
        forms = [
            ("add %1,%2", lambda d, s: d + s),
            ("sub %1,%2 // inc %1", lambda d, s: d - s + 1),
            ("xor %1,%2 // add %1,%2", lambda d, s: (d ^ s) + s),
            ("mov %1,%2\nshl %1,1", lambda d, s: s << 1),
            ("or %1,%2\nsub %1,%2\nnot %1", lambda d, s: ~((d | s) - s)),
        ]
        for _ in range(r.randint(0, 3)):
            name = self.name("Mac")
            k = r.random()
            if k < 0.12:
                # Adds its arguments to AX one by one: %< drops the first, the
                # line calls the macro itself (%R) while arguments remain.
                lines += ["#" + name, "        add ax,%1",
                          "%%<IF .NB %%* = 1 THENCMD %s %%*%%R" % name, "ENDM"]
                self.macros.append((name, "sum", None))
                continue
            if k < 0.2:
                lines.append("#%s=mov %%1,%%N" % name)
                self.macros.append((name, "count", None))
                continue
            if k < 0.28:
                lines.append("#%s=mov %%1,%%(2)" % name)
                self.macros.append((name, "pick", None))
                continue
            if k < 0.34:
                lines.append("#%s=PUSH(AX,DX) WRITE '%%I1'" % name)
                self.macros.append((name, "write", None))
                continue
            if self.chance(0.25):
                lines.append("#%s(DX)=add ax,dx" % name)
                self.macros.append((name, "param", None))
                continue
            body, fn = r.choice(forms)
            if "\n" in body:
                lines.append("#" + name)
                lines += ["        " + x for x in body.split("\n")]
                lines.append("ENDM")
            else:
                lines.append("#%s=%s" % (name, body))
            self.macros.append((name, "text", fn))
        return lines

    def eval_atom(self, depth):
        """An operand of a constant expression: its text and value. A minus
        sign belongs to the operand behind it, also before "^"."""
        r = self.r
        k = r.random()
        if self.eval_plain:
            # Text for an EQU line, which the assembler reads as well.
            k = min(k, 0.5)
        if depth >= 3 or k < 0.35:
            if self.text_equs and self.chance(0.2) and not self.eval_plain:
                # A text constant: its text is evaluated as an expression of its own.
                n = r.choice(list(self.text_equs))
                text, v = n, self.text_equs[n][1]
            elif self.equs and self.chance(0.25):
                n = r.choice(list(self.equs))
                text, v = n, Fraction(self.equs[n])
            elif self.chance(0.15) and not self.eval_plain:
                v = Fraction(r.randint(1, 40), r.choice([2, 4]))
                text = str(float(v))
            else:
                v = Fraction(r.randint(1, 12))
                text = str(v)
        elif k < 0.55:
            t, v = self.eval_expr(depth + 1)
            text = "(%s)" % t
        elif k < 0.65:
            t, v = self.eval_expr(depth + 1)
            text, v = "ABS(%s)" % t, abs(v)
        elif k < 0.75:
            t, v = self.eval_atom(depth + 1)
            text, v = "SQR " + t, v * v
        elif k < 0.85:
            t, v = self.eval_expr(depth + 1)
            # Halves round to even; they are left out.
            text, v = ("(%s)" % t, v) if v.denominator == 2 else ("INT(%s)" % t, Fraction(round(v)))
        else:
            n = r.randint(0, 6)
            text, v = "!%d" % n, Fraction(__import__("math").factorial(n))
        if self.chance(0.15):
            text, v = "-" + text, -v
        return text, v

    def eval_expr(self, depth):
        """A constant expression: * and / bind closer than + and -; each
        chain groups to the left."""
        r = self.r
        for _ in range(20):
            made = self.eval_sum(depth)
            if made is not None:
                return made
        return "1", Fraction(1)

    def eval_sum(self, depth):
        r = self.r
        first = self.eval_product(depth)
        if first is None:
            return None
        text, v = first
        for _ in range(r.randint(0, 2) if depth < 3 else 0):
            nxt = self.eval_product(depth)
            if nxt is None:
                return None
            op = r.choice("+-")
            text, v = text + op + nxt[0], v + nxt[1] if op == "+" else v - nxt[1]
        return text, v

    def eval_product(self, depth):
        r = self.r
        first = self.eval_power(depth)
        if first is None:
            return None
        text, v = first
        for _ in range(r.randint(0, 2) if depth < 3 else 0):
            nxt = self.eval_power(depth)
            if nxt is None:
                return None
            op = r.choice("**/") if not self.eval_plain else "*"
            if op == "/" and nxt[1] == 0:
                return None
            text, v = text + op + nxt[0], v * nxt[1] if op == "*" else v / nxt[1]
        return text, v

    def eval_power(self, depth):
        r = self.r
        # No "^": in a statement it stands for the scope prefix before the
        # expression is evaluated.
        return self.eval_atom(depth)

    def leaf_evali(self):
        """.EVALI: a constant expression evaluated while compiling, rounded."""
        dst = self.dest(16)
        if dst is None or dst.is_mem:
            return None
        text, v = self.eval_expr(0)
        # The compiler keeps an expression's tokens in a bounded buffer, which
        # about 400 characters of functions and numbers overflow.
        if len(text) > 300:
            return None
        # Far from a half: the rounding does not depend on the last bit.
        if abs(v) >= 30000 or abs(v - round(v)) > Fraction(49, 100):
            return None
        result = round(v)
        return Leaf("%s := .EVALI %s" % (dst.text(), text), lambda m: dst.set(m, result))

    def leaf_align(self):
        r = self.r
        return Leaf(r.choice([".ALIGN", ".ALIGN 2", ".ALIGN 4", ".ALIGN 8,NOP", ".ALIGN 16"]),
                    lambda m: None)

    def leaf_offset(self):
        """An address through OFS and a read with a segment prefix line."""
        if not self.tables:
            return None
        name, values = self.r.choice(self.tables)
        k = self.r.randrange(len(values))
        dst = self.dest(16)
        if dst is None or dst.is_mem or dst.name == "SI":
            return None
        off = "+%d" % (2 * k) if k else ""
        return Leaf("PUSH(SI) mov si, OFS %s%s // DS: mov %s, [si]" % (name, off, dst.text("lower")),
                    lambda m: dst.set(m, m.mem[(name, 2 * k)]))

    def fpu_expression(self, depth):
        """An FPU= expression and its exact value: floats that are sums of
        powers of two, small integers, + - *, and divisions by 2, 4 or 8."""
        r = self.r
        if depth >= 3 or self.chance(0.3):
            if self.chance(0.6):
                name, value, size = r.choice(self.floats)
                return "%s [%s]" % (size, name), value
            n = r.randint(1, 9)
            return str(n), Fraction(n)
        k = r.choice(["+", "-", "*", "*", "/", "neg"])
        if k == "/":
            text, value = self.fpu_expression(depth + 1)
            d = r.choice([2, 4, 8])
            return "(%s)/%d" % (text, d), value / d
        if k == "neg":
            text, value = self.fpu_expression(depth + 1)
            return "-(%s)" % text, -value
        a, va = self.fpu_expression(depth + 1)
        b, vb = self.fpu_expression(depth + 1)
        value = {"+": va + vb, "-": va - vb, "*": va * vb}[k]
        return "(%s%s%s)" % (a, k, b), value

    def fpu_constant(self):
        """A constant operand of an FPU instruction and its value."""
        r = self.r
        k = r.random()
        if k < 0.3:
            return r.choice([("SQR 3", Fraction(9)), ("2*3", Fraction(6)), ("1000/8", Fraction(125)),
                             ("ABS(-4)", Fraction(4)), ("10-7", Fraction(3))])
        v = Fraction(r.randint(-40, 40), r.choice([1, 2, 4]))
        if v.denominator == 1 and self.chance(0.5):
            return str(v.numerator), v
        return str(float(v)), v

    def st_fpu(self):
        """FPU= and the result stored as a word integer, rounded to even."""
        if not self.floats:
            return None
        for _ in range(10):
            text, value = self.fpu_expression(0)
            if "word [" in text and abs(value) < 30000:
                break
        else:
            return None
        r = self.r
        first = "FPU=" + text
        if self.chance(0.2):
            c, value = self.fpu_constant()
            first = "FLD " + r.choice(["", "QWORD PTR ", "DWORD PTR "]) + c
        # Instructions with constant operands: the constants become data items.
        chain = []
        for _ in range(r.randint(0, 3)):
            k = r.choice(["FADD", "FSUB", "FMUL", "FDIV", "FIADD", "FISUB", "FIMUL"])
            if k.startswith("FI"):
                n = r.randint(-20, 20)
                size = r.choice(["", "WORD PTR ", "DWORD PTR "])
                new = {"FIADD": value + n, "FISUB": value - n, "FIMUL": value * n}[k]
                c = str(n)
            elif k == "FDIV":
                d = r.choice([Fraction(2), Fraction(4), Fraction(1, 2), Fraction(1, 4)])
                new, c, size = value / d, str(float(d)), ""
            else:
                c, v = self.fpu_constant()
                size = r.choice(["", "", "QWORD PTR "])
                new = {"FADD": value + v, "FSUB": value - v, "FMUL": value * v}[k]
            if abs(new) >= 30000:
                break
            value = new
            chain.append("%s %s%s" % (k, size, c))
        result = round(value) & 0xFFFF
        res = self.fpu_result

        class Fpu:
            def lines(s_, ind):
                return [ind + first] + [ind + x for x in chain] + [
                    ind + "fistp word [%s] // PUSH AX // mov ax, [%s] // call PrintNum // POP AX"
                    % (res, res)]

            def run(s_, m):
                m.tick()
                m.write("%d\n" % result)
        return Fpu()

    def st_raw(self):
        """A raw assembler section: its lines reach the output as written."""
        r = self.r
        body = []
        for _ in range(r.randint(1, 3)):
            dst = self.dest()
            if dst is None:
                continue
            src = self.source(dst.size, dst)
            k = r.choice(["mov", "add", "sub", "and", "or", "xor"])
            fn = {"mov": lambda a, b: b, "add": lambda a, b: a + b, "sub": lambda a, b: a - b,
                  "and": lambda a, b: a & b, "or": lambda a, b: a | b, "xor": lambda a, b: a ^ b}[k]
            body.append(Leaf("%s %s, %s" % (k, dst.text("lower"), src.text("lower")),
                             (lambda d, x, f: lambda m: d.set(m, f(d.get(m), x.get(m))))(dst, src, fn)))

        class RawSection:
            def lines(s_, ind):
                return [ind + ".ASM"] + block_lines(body, ind) + [ind + ".QDX"]

            def run(s_, m):
                run_block(body, m)
        return RawSection()

    def st_tilde(self):
        """The tilde text set in the first column and used in the next line."""
        dst = self.dest(16)
        if dst is None or dst.is_mem:
            return None
        src = self.r.choice(self.read_regs(16) + [self.number(16, 0, 9999)])
        leaf = Leaf("mov %s, ~" % dst.text("lower"), lambda m: dst.set(m, src.get(m)))
        setter = "~=" + src.text()

        class Tilde:
            def lines(s_, ind):
                return [setter, ind + leaf.text]

            def run(s_, m):
                leaf.run(m)
        return Tilde()

    def leaf_with(self):
        """A WITH scope names the fields of a record: ^x stands for NAME_x."""
        if not self.records:
            return None
        name, fields = self.r.choice(self.records)
        field = self.r.choice(list(fields))
        dst = self.dest(16)
        if dst is None or dst.is_mem:
            return None
        # "//" right behind the name keeps the scope open up to ENDWITH; behind a
        # blank the line would be rewritten in the enclosing scope first.
        return Leaf("WITH %s//mov %s, [^%s] // ENDWITH" % (name, dst.text("lower"), field),
                    lambda m: dst.set(m, m.mem[("%s_%s" % (name, field), 0)]))

    def leaf_upcase(self):
        dst = self.dest(8)
        if dst is None or dst.is_mem:
            return None

        def run(m):
            v = dst.get(m)
            if ord("a") <= v <= ord("z"):
                dst.set(m, v - 32)
        return Leaf("UPCASE %s" % dst.text(), run)

    def leaf_pointer(self):
        """An address kept by VAR name->target, read back through BX."""
        if not self.pointers:
            return None
        name, table, values = self.r.choice(self.pointers)
        dst = self.dest(16)
        if dst is None or dst.is_mem or dst.name == "BX":
            return None
        return Leaf("PUSH(BX) mov bx, [%s] // mov %s, [bx]" % (name, dst.text("lower")),
                    lambda m: dst.set(m, m.mem[(table, 0)]))

    # conditions
    def operand_pair(self):
        """Two operands that may be compared."""
        r = self.r
        size = self.size()
        left = self.source(size, imm=False)
        right = self.source(size, left)
        if self.chance(0.15):
            left, right = right, left
        if left.is_mem and right.is_mem:
            right = self.number(size)
        return left, right

    def condition(self, depth=0, constant_ok=True):
        r = self.r
        if depth < (3 if self.deep else 2) and self.chance(0.3):
            word = r.choice(["AND", "OR"])
            parts = [self.condition(depth + 1, constant_ok) for _ in range(r.randint(2, 4 if self.deep else 3))]
            cond = Join(word, parts, [self.chance(0.2) for _ in parts])
            return Not(cond) if self.chance(0.15) else cond
        # JCXZ reaches 127 bytes: CX-is-zero tests stand in the short conditions
        # of one-line IFs only.
        k = r.choice(["cmp"] * 6 + ["double", "bit", "sign", "bare", "in", "in"] +
                     (["cxz"] if self.cxz_ok else []) +
                     (["const"] if constant_ok else []))
        if k == "cmp":
            left, right = self.operand_pair()
            op = r.choice(list(REL))
            cond = Cmp(left, op, right, r.choice(SPELLINGS[op]))
        elif k == "const":
            a = self.spell(r.randint(0, 5))
            b = self.spell(r.randint(0, 5))
            if self.equs and self.chance(0.5):
                n = r.choice(list(self.equs))
                a = Imm(self.equs[n], n)
            elif self.chance(0.3):
                # .DEF NAME is 1 for a defined name, 0 for another.
                n = r.choice(list(self.equs) + ["Missing%d" % self.serial])
                a = Imm(1 if n in self.equs else 0, ".DEF " + n)
                b = self.spell(r.randint(0, 1))
            op = r.choice(list(REL))
            cond = Cmp(a, op, b, SPELLINGS[op][0])
        elif k == "double":
            size = self.size()
            x = self.source(size, imm=False)
            lo = r.randint(0, 20)
            hi = lo + r.randint(0, 40)
            cond = Double(self.spell(lo), r.choice(["<", "<="]), x, r.choice(["<", "<="]), self.spell(hi))
        elif k == "bit":
            size = self.size()
            x = self.source(size, imm=False)
            cond = BitTest(x, self.spell(1 << r.randrange(size), size))
        elif k == "sign":
            size = self.size()
            x = self.source(size, imm=False)
            neg = self.chance(0.5)
            cond = SignTest(x, neg, (":S" if neg else ":NS") if self.chance(0.7) else (":s" if neg else ":ns"))
        elif k == "bare":
            cond = Bare(self.source(self.size(), imm=False))
        elif k == "cxz":
            cond = Cxz()
        else:
            cond = self.in_list()
        if self.chance(0.12) and not isinstance(cond, Cxz):
            cond = Not(cond)
        return cond

    def element_value(self, size):
        return self.spell(self.r.randint(0, 20) if self.chance(0.6) else self.r.randint(0, MASK[size]), size)

    def elements(self, size):
        out = []
        for _ in range(self.r.randint(1, 4)):
            k = self.r.random()
            if k < 0.45:
                out.append((self.element_value(size), None, True))
            else:
                a, b = sorted([self.element_value(size), self.element_value(size)], key=lambda x: x.value)
                if k < 0.6:
                    a = None
                elif k < 0.7:
                    b = None
                out.append((a, b, False))
        return out

    def in_list(self):
        size = self.size()
        x = self.source(size, imm=False)
        return InList(x, self.elements(size), self.chance(0.3), self.chance(0.2), self.chance(0.2))

    # structures
    def body(self, n=None):
        n = n if n is not None else self.r.randint(1, 4)
        return [self.statement() for _ in range(n)]

    def statement(self):
        r = self.r
        if self.depth >= self.max_depth:
            return self.st_simple()
        k = r.choice(["simple"] * 6 + ["if"] * 3 + ["ifline", "ifjump", "while", "repeat", "for",
                                                    "forl", "loop", "case", "push", "call", "rep",
                                                    "local", "again", "flag", "tilde", "raw",
                                                    "fpu"])
        self.depth += 1
        try:
            made = getattr(self, "st_" + k)()
        finally:
            self.depth -= 1
        return made if made is not None else self.st_simple()

    def st_simple(self):
        if self.chance(0.3):
            return Line(self.leaves(2, 3))
        return self.leaf()

    def if_keyword(self, base):
        sgn = self.chance(0.3)
        neg = self.chance(0.2)
        letters = ("S" if sgn else "") + ("N" if neg else "")
        if letters == "SN" and self.chance(0.5):
            letters = "NS"
        return base + letters, sgn

    def st_if(self):
        keyword, sgn = self.if_keyword("IF")
        cond = self.condition()
        risky = has_constant(cond)
        self.dead_risk += risky
        self.if_labels.append(None if risky else self.pushed)
        then = self.body()
        other = self.body() if self.chance(0.5) else None
        self.if_labels.pop()
        self.dead_risk -= risky
        return If(keyword, cond, sgn, then, other, "then" if self.chance(0.1) else "block")

    def st_ifline(self):
        keyword, sgn = self.if_keyword("IF")
        self.cxz_ok = not self.deep
        cond = self.condition()
        self.cxz_ok = False
        stmts = self.leaves(1, 2)
        return If(keyword, cond, sgn, stmts, None, self.r.choice(["thencmd", "do"]))

    def one_line_if(self):
        """IF ... THENCMD with one statement: it fits where one statement stands."""
        keyword, sgn = self.if_keyword("IF")
        return If(keyword, self.condition(constant_ok=False), sgn, [self.single_leaf()], None, "thencmd")

    def st_ifjump(self):
        keyword, sgn = self.if_keyword("IF")
        cond = self.condition(constant_ok=False)
        if self.if_labels and self.if_labels[-1] == self.pushed and self.chance(0.3):
            return IfJump(keyword, cond, sgn, "ENDIF", [], None)
        label = self.name("Skip")
        body = self.body(self.r.randint(1, 3))
        label_line = label + ":"
        return IfJump(keyword, cond, sgn, label, body, label_line)

    def counter(self):
        """A register or word of memory that nothing else in the loop writes."""
        regs = [x for x in self.free_regs(16) if x.name in ("SI", "DI", "BP", "BX", "DX")]
        if regs and self.chance(0.6):
            c = self.r.choice(regs)
            return c, c.slot
        name = self.name("Cnt")
        self.decls.append("        VAR %s:DW" % name)
        self.counters.append(name)
        return Mem(name, 16), name

    def st_while(self):
        r = self.r
        c, lock = self.counter()
        n = r.randint(0, 4)
        start = r.randint(0, 50)
        keyword, sgn = self.if_keyword("WHILE")
        # A negated loop condition would not end the loop.
        keyword = "WHILE" + ("S" if sgn else "")
        init = Leaf("%s := %d" % (c.text(), start), lambda m: c.set(m, start))
        bound = Cmp(c, "<", self.spell(start + n), "<")
        if self.chance(0.3):
            bound = Double(self.spell(max(0, start - 1)), "<", c, "<=", self.spell(start + n - 1)) \
                if n else bound
        self.locked.add(lock)
        extra = self.condition(1, constant_ok=False) if self.chance(0.4) else None
        cond = Join("AND", [bound, extra], [False, False]) if extra else bound
        step = Leaf(r.choice(["inc %s" % c.text("lower"), "++%s" % c.text(), "%s += 1" % c.text()]),
                    lambda m: c.set(m, c.get(m) + 1))
        if self.chance(0.25):
            body = [step] + ([self.leaf()] if self.chance(0.5) else [])
            self.locked.discard(lock)
            return Block([init, While(keyword, cond, sgn, body, True)])
        body = self.body() + [step]
        self.locked.discard(lock)
        loop = While(keyword, cond, sgn, body, False)
        loop.trailing = " DO" if self.chance(0.15) else ""
        return Block([init, loop])

    def st_repeat(self):
        r = self.r
        c, lock = self.counter()
        start = r.randint(0, 50)
        n = r.randint(1, 4)
        keyword, sgn = self.if_keyword("UNTIL")
        keyword = "UNTIL" + ("S" if sgn else "")
        init = Leaf("%s := %d" % (c.text(), start), lambda m: c.set(m, start))
        bound = Cmp(c, r.choice([">=", "="]), self.spell(start + n), ">=")
        bound.spelling = bound.op
        self.locked.add(lock)
        extra = self.condition(1, constant_ok=False) if self.chance(0.4) else None
        cond = Join("OR", [bound, extra], [False, False]) if extra else bound
        step = Leaf("inc %s" % c.text("lower"), lambda m: c.set(m, c.get(m) + 1))
        body = self.body() + [step]
        self.locked.discard(lock)
        return Block([init, Repeat(keyword, cond, sgn, body, self.chance(0.3))])

    def st_for(self):
        r = self.r
        c, lock = self.counter()
        letters = ""
        if self.chance(0.3):
            letters += "F"
        if self.chance(0.3):
            letters += "E"
        if self.chance(0.2):
            letters += "S"
        if self.chance(0.15):
            letters += "P"
        if self.chance(0.1):
            letters += r.choice(["A4", "A8", "A2", "A6", "A3"])
        letters = "".join(r.sample(letters, len(letters))) if "A" not in letters else letters
        down = self.chance(0.35)
        step = r.choice([None, None, 1, 2, 3])
        turns = r.randint(0 if "F" in letters else 1, 4)
        s = step or 1
        signed_loop = "S" in letters
        base = r.randint(-20 if signed_loop else 0, 40)
        inclusive = "E" in letters
        if down:
            end = base
            if inclusive and not signed_loop and end < s:
                end = s
            start = end + s * turns
        else:
            start = base
            end = start + s * turns
        if not down and not inclusive and turns == 0:
            end = start
        direction = "DOWNTO" if down else "TO"
        end_imm = self.spell(end) if end >= 0 else Imm(end, str(end))
        start_imm = self.spell(start) if start >= 0 else Imm(start, str(start))
        step_imm = self.spell(step) if step is not None else None
        self.locked.add(lock)
        one_line = self.chance(0.15) and "P" not in letters
        self.pushed += "P" in letters
        if one_line:
            body = [self.one_line_if() if self.chance(0.3) else self.single_leaf()]
        else:
            body = self.body()
        self.pushed -= "P" in letters
        self.locked.discard(lock)
        loop = For(letters, c, start_imm, direction, end_imm, step_imm, body, one_line)
        loop.trailing = " DO" if self.chance(0.1) and not one_line else ""
        return loop

    def st_forl(self):
        r = self.r
        if "C" in self.locked or self.cx_busy or (self.in_proc is not None and "CX" not in self.in_proc):
            return None
        letters = "L"
        if self.chance(0.3):
            letters += "S"
        if self.chance(0.3):
            letters += "F"
        if self.chance(0.2):
            letters += "P"
        if self.cpu386 and self.chance(0.2):
            letters = letters.replace("L", "L3")
        if "P" in letters and "3" in letters:
            letters = letters.replace("P", "")
        count = r.randint(0 if "F" in letters else 1, 4)
        self.cx_busy += 1
        self.pushed += "P" in letters
        # LOOP and JCXZ reach 127 bytes: their loops hold a few statements.
        body = [self.leaf() for _ in range(r.randint(1, 3))] if "S" in letters else self.body()
        self.pushed -= "P" in letters
        self.cx_busy -= 1
        return ForCount(letters, self.spell(count), body)

    def st_loop(self):
        if "C" in self.locked or self.cx_busy or (self.in_proc is not None and "CX" not in self.in_proc):
            return None
        first = self.chance(0.4)
        count = self.r.randint(0 if first else 1, 4)
        self.cx_busy += 1
        body = self.leaves(1, 2)
        self.cx_busy -= 1
        return LoopLine(first, self.spell(count), body)

    def st_rep(self):
        n = self.r.randint(1, 3)
        body = self.leaves(1, 2)

        class Rep:
            def lines(s, ind):
                return [ind + "REP(%d) %s" % (n, " // ".join(x.text for x in body))]

            def run(s, m):
                for _ in range(n):
                    run_block(body, m)
        # REP translates its line again each time: declarations would repeat.
        if any(w in x.text for x in body for w in ("PUSH(", "#(", "VAR ", "CONST ")):
            return None
        return Rep()

    def st_local(self):
        """Anonymous and lettered local labels around skipped statements."""
        r = self.r
        skipped = [self.leaf()]
        if self.in_scope and self.chance(0.4):
            label = "^" + self.name("skip")
            lines = ["jmp " + label]
            tail = label + ":"
        elif self.chance(0.2):
            label = self.name("Over")
            lines = ["=> " + label]
            tail = label + ":"
        elif self.chance(0.5):
            letter = r.choice("abcxyz")
            lines = ["jmp @%s1" % letter]
            tail = "@%s:" % letter
        else:
            lines = ["jmp @1" if self.chance(0.7) else "jmp SH @1"]
            tail = "@:"

        class Local:
            def lines(s, ind):
                return [ind + lines[0]] + block_lines(skipped, ind) + [tail]

            def run(s, m):
                m.tick()
        return Local()

    def st_again(self):
        """A comparison, then one that leaves an operand out: the remembered one stands there."""
        r = self.r
        left, right = self.operand_pair()
        if left.is_imm:
            return None
        op = r.choice(list(REL))
        first = Cmp(left, op, right, op)
        size = left.size
        if self.chance(0.5):
            # The left operand is remembered.
            other = self.number(size) if self.chance(0.5) else r.choice(self.read_regs(size))
            op2 = r.choice(list(REL))
            second = Cmp(left, op2, other, op2)
            text2 = "%s %s" % (op2, other.text())
        else:
            other = r.choice(self.read_regs(size))
            op2 = r.choice(list(REL))
            second = Cmp(other, op2, right, op2)
            text2 = "%s %s" % (other.text(), op2)
        then1, then2 = [self.single_leaf()], [self.single_leaf()]
        k1, s1 = self.if_keyword("IF")
        k2, s2 = self.if_keyword("IF")

        class Again:
            def lines(s_, ind):
                return [ind + "%s %s THENCMD %s" % (k1, first.text(), then1[0].text),
                        ind + "%s %s THENCMD %s" % (k2, text2, then2[0].text)]

            def run(s_, m):
                m.tick()
                for k, sg, c, t in ((k1, s1, first, then1), (k2, s2, second, then2)):
                    truth = c.eval(m, sg)
                    if "N" in k[2:]:
                        truth = not truth
                    if truth:
                        run_block(t, m)
        # The statements between must not compare.
        if any("IF" in x.text or "UPCASE" in x.text for x in then1 + then2):
            return None
        return Again()

    def st_flag(self):
        """A compare, then IF on its flags alone."""
        r = self.r
        left, right = self.operand_pair()
        if left.is_imm:
            left, right = right, left
        sgn = self.chance(0.4)
        names = {"E": "=", "Z": "=", "NE": "<>", "NZ": "<>", "A": ">", "B": "<", "C": "<",
                 "NC": ">=", "AE": ">=", "BE": "<=", "NA": "<=", "NB": ">=", "G": "g>", "L": "g<",
                 "GE": "g>=", "LE": "g<=", "NG": "g<=", "NL": "g>="}
        k = r.choice(["flag", "j", "rel"])
        if k == "rel":
            op = r.choice(list(REL))
            text = "FLAG %s" % op
            rel, signed_rel = op, sgn
        else:
            name = r.choice(list(names))
            text = ("FLAG %s" if k == "flag" else "J%s") % name
            rel = names[name].lstrip("g")
            signed_rel = names[name].startswith("g")
            sgn = False
        keyword = "IFS" if sgn else "IF"
        neg = self.chance(0.3)
        if neg:
            keyword = "IFN" + ("S" if sgn else "")
        then = [self.single_leaf()]
        cmp_text = "cmp %s, %s" % (left.text("lower"), right.text("lower"))

        class FlagIf:
            def lines(s_, ind):
                return [ind + cmp_text, ind + "%s %s THENCMD %s" % (keyword, text, then[0].text)]

            def run(s_, m):
                m.tick()
                truth = compare(m, left, rel, right, signed_rel)
                if neg:
                    truth = not truth
                if truth:
                    run_block(then, m)
        return FlagIf()

    def st_case(self):
        r = self.r
        if self.dead_risk and self.chance(0.5):
            return None
        size = self.size()
        expr = self.source(size, imm=False)
        branches = []
        for _ in range(r.randint(1, 4)):
            elements = self.elements(size)
            parts = []
            for lo, hi, single in elements:
                if single:
                    parts.append(lo.text())
                else:
                    parts.append((lo.text() if lo else "") + ".." + (hi.text() if hi else ""))
            kind = r.choice(["line", "block", "block", "jump"])
            if kind == "line" and self.chance(0.25):
                body = [self.one_line_if()]
            elif kind == "line":
                body = self.leaves(1, 2)
            else:
                body = self.body()
            b = {"values": ",".join(parts), "elements": elements, "kind": kind, "body": body}
            if kind == "jump":
                b["label"] = self.name("Case")
            branches.append(b)
        default = None
        if not self.dead_risk and self.chance(0.5):
            default = self.body()
        case = Case(expr, self.chance(0.5), branches, default)
        case.done = self.name("Done")
        return case

    def st_push(self):
        r = self.r
        regs = self.free_regs(16)
        if not regs:
            return None
        chosen = r.sample(regs, r.randint(1, min(3, len(regs))))
        # Inside, the saved registers may change; outside they keep their values.
        self.pushed += 1
        body = self.body()
        self.pushed -= 1
        return PushBlock(chosen, body, self.chance(0.6))

    def st_call(self):
        r = self.r
        if self.in_proc is not None:
            callable_procs = [p for p in self.procs if p.index > self.in_proc_index]
        else:
            callable_procs = list(self.procs)
        if not callable_procs:
            return None
        p = r.choice(callable_procs)
        if any(slot in self.locked for slot in p.clobbers) or ("C" in p.clobbers and self.cx_busy):
            return None
        if self.in_proc is not None and not p.clobbers.issubset(self.in_proc_slots):
            return None
        loads = []
        group = ""
        if self.chance(0.2) and not {"A", "B"} & self.locked and \
                (self.in_proc is None or {"AX", "BX"} <= self.in_proc):
            # Items without a register name load AX, BX, ... in turn; an empty one skips.
            a, b = self.number(16, 0, 999), self.number(16, 0, 999)
            form = r.choice(["a", "ab", "_b"])
            items = {"a": a.text(), "ab": a.text() + "," + b.text(), "_b": "," + b.text()}[form]
            if "a" in form:
                loads.append((Reg("AX"), a))
            if "b" in form:
                loads.append((Reg("BX"), b))
            group = " #(%s)" % items
        elif self.chance(0.4):
            items = []
            for reg in r.sample(["AX", "BX", "DX"], r.randint(1, 2)):
                if REGS[reg][0] in self.locked or (self.in_proc is not None and reg not in self.in_proc):
                    continue
                src = self.number(16, 0, 999)
                items.append("%s=%s" % (reg, src.text()))
                loads.append((Reg(reg), src))
            if items:
                group = " #(%s)" % ", ".join(items)
        form = r.choice(["!%s", "CALL %s", "call %s"]) if not group else "CALL %s"
        call = Call((form % p.name) + group, p, loads)
        if not p.carry:
            return call
        # The carry the procedure returns decides what follows.
        then = [self.leaf()]
        keyword = "IF FLAG C" if self.chance(0.5) else "IF FLAG NC"

        class CarryIf:
            def lines(s, ind):
                return call.lines(ind) + [ind + keyword + " THENCMD " + then[0].text]

            def run(s, m):
                call.run(m)
                if bool(m.carry) == (keyword == "IF FLAG C"):
                    run_block(then, m)
        return CarryIf()

    # procedures
    def make_proc(self, index):
        r = self.r
        name = self.name("Proc")
        form = r.choice(["proc", "scope", "label"])
        carry = self.chance(0.3)
        own = ["AX", "BX", "DX"]
        saves = []
        if not carry and self.chance(0.5):
            saves = [Reg(x) for x in r.sample(["SI", "DI", "CX", "BP"], r.randint(1, 2))]
            own += [x.name for x in saves]
        self.in_proc = set(own)
        self.in_scope = form == "scope"
        self.in_proc_index = index
        self.in_proc_slots = {REGS[x][0] for x in own}
        body = self.body(r.randint(1, 4))
        if carry and self.chance(0.3):
            # A compare and a jump below to the nearest RETS or RETC label.
            left, right = self.operand_pair()
            if left.is_imm:
                left, right = right, left
            target = r.choice(["RETS", "RETC"])
            cmp_text = "cmp %s, %s // jb %s" % (left.text("lower"), right.text("lower"), target)

            def run(m, left=left, right=right, target=target):
                if compare(m, left, "<", right, False):
                    raise Return(1 if target == "RETS" else 0)
            body.append(Leaf(cmp_text, run))
        elif carry:
            cond = self.condition(constant_ok=False)
            body.append(IfJump("IF", cond, False, r.choice(["RETS", "RETC"]), [], None))
        elif not saves and self.chance(0.4):
            # An early return: RET names the nearest return label, any of which returns.
            body.insert(r.randrange(len(body) + 1),
                        IfJump("IF", self.condition(constant_ok=False), False, "RET", [], None))
        self.in_proc = None
        self.in_scope = False
        p = Proc(name, form, body, saves, carry)
        p.index = index
        p.clobbers = {REGS[x][0] for x in ["AX", "BX", "DX"]}
        return p

    def program(self):
        r = self.r
        self.words, self.bytes, self.tables, self.dwords = [], [], [], []
        init_mem = {}
        for _ in range(r.randint(1, 4)):
            name = self.name("Var")
            v = r.randint(0, 65535) if self.chance(0.5) else r.randint(0, 20)
            self.decls.append("        VAR %s:DW=%d" % (name, v))
            init_mem[(name, 0)] = v
            self.words.append((name, 0))
        for _ in range(r.randint(0, 2)):
            name = self.name("Byt")
            v = r.randint(0, 255)
            self.decls.append("        VAR %s:DB=%d" % (name, v))
            init_mem[(name, 0)] = v
            self.bytes.append((name, 0))
        for _ in range(r.randint(0, 2)):
            name = self.name("Cst")
            v = r.randint(0, 999)
            self.decls.append("        CONST %s=%d" % (name, v))
            init_mem[(name, 0)] = v
            self.words.append((name, 0))
        for _ in range(r.randint(0, 2)):
            name = self.name("Tbl")
            values = [r.randint(0, 65535) for _ in range(r.randint(1, 4))]
            self.decls.append("        CONST %s DW %s" % (name, ",".join(map(str, values))))
            for i, v in enumerate(values):
                init_mem[(name, 2 * i)] = v
            self.tables.append((name, values))
            if self.chance(0.5):
                self.words.append((name, 2 * r.randrange(len(values))))
        if self.cpu386 and self.chance(0.5):
            name = self.name("Dbl")
            v = r.randint(0, 0xFFFFFFFF)
            self.decls.append("        CONST %s DD %d" % (name, v))
            init_mem[(name, 0)] = v & 0xFFFF
            init_mem[(name, 2)] = v >> 16
            self.dwords.append(name)
        self.macro_lines = self.macro_definitions()
        self.floats = []
        self.fpu_result = None
        if self.chance(0.3):
            for _ in range(r.randint(1, 3)):
                name = self.name("Flt")
                value = Fraction(r.randint(-64, 64), r.choice([1, 2, 4, 8]))
                # Single and double floats (arithmetic takes no 80-bit operand).
                word, size = r.choice([("DD", "dword"), ("DD", "dword"), ("DQ", "qword")])
                self.decls.append("        CONST %s %s %s" % (name, word, float(value)))
                self.floats.append((name, value, size))
            self.fpu_result = self.name("Res")
            self.decls.append("        VAR %s:DW" % self.fpu_result)
            self.decls.append("        finit")
        self.records = []
        if self.chance(0.4):
            name = self.name("Pt")
            fields = {}
            for field in ("x", "y"):
                v = r.randint(0, 65535)
                self.decls.append("        CONST %s_%s DW %d" % (name, field, v))
                init_mem[("%s_%s" % (name, field), 0)] = v
                fields[field] = v
            self.records.append((name, fields))
        self.pointers = []
        if self.tables and self.chance(0.5):
            name = self.name("Ptr")
            table, values = r.choice(self.tables)
            self.decls.append("        VAR %s->%s" % (name, table))
            self.pointers.append((name, table, values))
        if self.chance(0.4):
            # Names declared together, with one value; an array; a typed word.
            names = [self.name("Two"), self.name("Two")]
            v = r.randint(0, 65535)
            self.decls.append("        VAR %s:DW=%d" % (",".join(names), v))
            for n in names:
                init_mem[(n, 0)] = v
                self.words.append((n, 0))
        if self.chance(0.4):
            name = self.name("Arr")
            n = r.randint(2, 4)
            self.decls.append("        VAR %s:DW*%d" % (name, n))
            for i in range(n):
                v = r.randint(0, 65535)
                self.decls.append("        mov word [%s+%d], %d" % (name, 2 * i, v))
                init_mem[(name, 2 * i)] = v
            self.words.append((name, 2 * r.randrange(n)))
        if self.chance(0.3):
            name = self.name("Sgn")
            v = r.randint(-30000, 30000)
            self.decls.append("        VAR %s:IW=%d" % (name, v))
            init_mem[(name, 0)] = v & 0xFFFF
            self.words.append((name, 0))
        if self.chance(0.3):
            name = self.name("Raw")
            v = r.randint(0, 65535)
            self.decls.append("        VAR: %s DW ?" % name)
            self.decls.append("        mov word [%s], %d" % (name, v))
            init_mem[(name, 0)] = v
            self.words.append((name, 0))
        if self.chance(0.3):
            name = self.name("Cw")
            v = r.randint(0, 255)
            self.decls.append("        CONST: %s DB %d" % (name, v))
            init_mem[(name, 0)] = v
            self.bytes.append((name, 0))
        if self.chance(0.3):
            name = self.name("Chr")
            c = r.choice("abcxyzABC")
            self.decls.append("        VAR %s:DB='%s'" % (name, c))
            init_mem[(name, 0)] = ord(c)
            self.bytes.append((name, 0))
        for _ in range(r.randint(0, 2) if self.chance(0.3) else 0):
            name = self.name("Txt")
            self.eval_plain = True
            for _ in range(20):
                text, v = self.eval_expr(2)
                if not text.lstrip("-").isdigit():
                    self.text_equs[name] = (text, v)
                    break
            self.eval_plain = False
        for _ in range(r.randint(0, 2)):
            name = self.name("Lim").upper() if self.chance(0.5) else self.name("Lim")
            v = r.randint(0, 30)
            self.equs[name] = v
        count = r.randint(0, 3)
        # Procedures are written after the code; each calls only later ones.
        made = []
        for i in reversed(range(count)):
            self.procs = list(made)
            made.insert(0, self.make_proc(i))
        self.procs = made

        init = []
        if self.cpu386:
            for reg in ("EAX", "EBX", "ECX", "EDX"):
                v = r.randint(0, MASK[32])
                init.append(Leaf("%s := %d" % (reg, v), (lambda o, x: lambda m: o.set(m, x))(Reg(reg), v)))
        for reg in WORD_REGS:
            v = r.randint(0, 65535) if self.chance(0.5) else r.randint(0, 9)
            reg_op = Reg(reg)
            spelled = self.spell(v)
            init.append(Leaf("%s := %s" % (reg, spelled.text()), (lambda o, x: lambda m: o.set(m, x))(reg_op, v)))
        main = self.body(r.randint(4, 12))
        exit_reg = r.choice(["AL", "BL", "DL"])
        return init, main, exit_reg, init_mem

    def write(self, seed_text):
        init, main, exit_reg, init_mem = self.program()
        m = Machine()
        m.mem.update(init_mem)
        for name in self.counters:
            m.mem[(name, 0)] = 0
        run_block(init, m)
        run_block(main, m)
        code = Reg(exit_reg).get(m)
        lines = ["; random program %s" % seed_text] + ([self.header] if self.header else []) + [self.cpu]
        for n, v in self.equs.items():
            lines.append("%s EQU %d" % (n, v))
        for n, (t, v) in self.text_equs.items():
            lines.append("%s EQU %s" % (n, t))
        lines += self.macro_lines
        lines += self.decls
        # Loop counters in memory start at zero before anything uses them.
        for name in self.counters:
            lines.append("        mov word [%s], 0" % name)
        lines += block_lines(init, "        ")
        lines += block_lines(main, "        ")
        lines.append("        mov al, %s" % exit_reg.lower())
        lines.append("        DOS 4Ch")
        for p in self.procs:
            lines += p.lines()
        lines += PRINTNUM.rstrip("\n").split("\n")
        # A source line holds 512 characters at most.
        if max(len(x) for x in lines) > 480:
            raise TooLong()
        lines += self.data
        return "\r\n".join(lines) + "\r\n", "".join(m.out), code


def generate(seed, index):
    """Program index of seed: its text, output and exit code."""
    for attempt in range(100):
        rng = random.Random("%s/%d/%d" % (seed, index, attempt))
        g = Gen(rng)
        try:
            return g.write("s%sn%d" % (seed, index))
        except TooLong:
            continue
    raise RuntimeError("no program for seed %s index %d" % (seed, index))


def main():
    seed, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    first = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    import os
    os.makedirs(out, exist_ok=True)
    for i in range(first, count):
        text, output, code = generate(seed, i)
        base = os.path.join(out, "s%sn%d" % (seed, i))
        with open(base + ".qx3", "wb") as f:
            f.write(text.encode("ascii"))
        with open(base + ".out", "wb") as f:
            f.write(output.replace("\n", "\r\n").encode("ascii"))
        with open(base + ".exit", "w") as f:
            f.write("%d\n" % code)


if __name__ == "__main__":
    main()
