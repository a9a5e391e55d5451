#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above its own.

The folders are layered bottom first as listed; a file may include headers of
its own folder and of folders below. session/session.h gathers the state
blocks of every folder and may be included from anywhere, and so may the
state-block headers it names (plain data: they link nothing). Test files and
test harnesses sit above all.
"""
import pathlib
import re
import sys

LAYERS = ["common", "diag", "labels", "output", "session", "framing", "statement", "expr", "control", "translate", "source",
          "driver", "testing"]
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^#include "(\w+)/([\w.]+)"', re.M)


def is_test_code(path):
    return path.stem.endswith("_test") or "test_" in path.stem or path.stem.endswith("_harness")


def main(src):
    faults = []
    session = pathlib.Path(src) / "session" / "session.h"
    blocks = {"/".join(m) for m in INCLUDE.findall(session.read_text())}
    for path in sorted(pathlib.Path(src).glob("*/*.[ch]*")):
        folder = path.parent.name
        if folder not in RANK:
            faults.append(f"{path}: folder is not in the layer list")
            continue
        if is_test_code(path):
            continue
        for match in INCLUDE.finditer(path.read_text()):
            target, header = match.groups()
            if target not in RANK:
                faults.append(f"{path}: includes {target}/{header} of an unknown folder")
            elif RANK[target] > RANK[folder]:
                if f"{target}/{header}" in blocks or path == session:
                    continue
                if target == "session" and header == "session.h":
                    continue
                faults.append(f"{path}: {folder} includes {target}/{header} from above")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
