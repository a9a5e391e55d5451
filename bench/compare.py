#!/usr/bin/env python3
"""Compares the translations of two compiler builds byte for byte.

compare.py REF NEW [PROGRAMS] runs both binaries on every source of the
tests and examples and on PROGRAMS (default 300) random programs mixed from
their lines, each with several option sets, and reports every difference in
the files written, the console text (timings aside) or the exit code.
Used to check that a change meant to be invisible (a speed-up) is.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

OPTION_SETS = [[], ["/NASM"], ["/PM"], ["/PMW"], ["/MASM"], ["/2"], ["/2", "/NASM"]]
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOURCE_ENDINGS = (".qx3", ".inc", ".qdx")


def sources():
    found = []
    for top in ("tests", "examples"):
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if name.lower().endswith(SOURCE_ENDINGS):
                    found.append(os.path.join(folder, name))
    return found


def run(binary, folder, options, source):
    work = tempfile.mkdtemp()
    try:
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                shutil.copy(path, work)
        proc = subprocess.run([binary] + options + [source], cwd=work, capture_output=True,
                              timeout=60, stdin=subprocess.DEVNULL)
        # The timing differs from run to run, and the configuration file is
        # looked for beside each binary and in the share folder above it.
        home = os.path.dirname(binary).encode() + b"/"
        root = os.path.dirname(os.path.dirname(binary)).encode() + b"/"
        console = b"\n".join(line.replace(home, b"<bin>/").replace(root, b"<root>/")
                             for line in proc.stdout.split(b"\n")
                             if not line.startswith(b"Total time:"))
        files = {}
        for name in sorted(os.listdir(work)):
            with open(os.path.join(work, name), "rb") as f:
                files[name] = f.read()
        return proc.returncode, console, files
    finally:
        shutil.rmtree(work)


def random_programs(count, pool, scratch, includes):
    rng = random.Random(1)
    registers = [b"AX", b"BX", b"CX", b"DX", b"SI", b"DI", b"AL", b"BL", b"CL", b"DL", b"EAX", b"ES",
                 b"DS"]
    programs = []
    for n in range(count):
        lines = []
        for _ in range(rng.randint(20, 300)):
            line = rng.choice(pool)
            if rng.random() < 0.2:
                words = line.split(b" ")
                i = rng.randrange(len(words))
                words[i] = rng.choice(registers + [str(rng.randint(0, 300)).encode(), words[i].lower()])
                line = b" ".join(words)
            lines.append(line)
        folder = os.path.join(scratch, f"rnd{n:04d}")
        os.mkdir(folder)
        for include in includes:
            shutil.copy(include, folder)
        name = f"RND{n:04d}.QX3"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"\r\n".join(lines) + b"\r\n")
        programs.append(os.path.join(folder, name))
    return programs


def main():
    ref, new = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    files = sources()
    pool = []
    for path in files:
        with open(path, "rb") as f:
            pool += [line for line in f.read().replace(b"\r\n", b"\n").split(b"\n") if line]
    scratch = tempfile.mkdtemp()
    try:
        includes = [p for p in files if p.lower().endswith(".inc")]
        files += random_programs(count, pool, scratch, includes)
        runs = differences = 0
        for path in files:
            if path.lower().endswith(".inc"):
                continue
            for options in OPTION_SETS:
                folder, name = os.path.split(path)
                a = run(ref, folder, options, name)
                b = run(new, folder, options, name)
                runs += 1
                if a != b:
                    differences += 1
                    print(f"DIFFERS: {' '.join(options)} {path}")
        print(f"{runs} runs, {differences} differ")
        sys.exit(1 if differences else 0)
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
