#!/usr/bin/env python3
"""Times the compiler against cat and nasm -E; see bench/run.sh."""
import os
import subprocess
import sys
import time


# The output and, with two passes, the intermediate file.
QNDX_OUTPUTS = ["BENCH.ASM", "QNDX$OBJ.QX2"]


def run_once(cwd, argv, outputs):
    """Wall time in seconds of one run.

    The files the previous run wrote are removed first, and what the system
    still has to write back is written: a run should not wait for the disk,
    nor share the machine with the writing back of an earlier run's output.
    """
    for output in outputs:
        try:
            os.remove(os.path.join(cwd, output))
        except FileNotFoundError:
            pass
    os.sync()
    start = time.perf_counter()
    code = subprocess.call(argv, cwd=cwd, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if code != 0:
        sys.exit(f"{argv} failed with {code}: the benchmark measures runs "
                 "that succeed")
    return elapsed


def peak_memory(cwd, argv):
    """Peak RSS in KB; GNU time reports the program's own, not a fork's."""
    report = os.path.join(cwd, ".peak")
    subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + argv, cwd=cwd,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(report) as f:
        return int(f.read().split()[-1])


def measure_all(runs, rounds=7):
    """Best wall time and peak RSS of each run. The runs take turns, round by
    round, so that a machine whose speed drifts treats them alike."""
    best = {name: None for name in runs}
    for _ in range(rounds):
        for name, (cwd, argv, outputs) in runs.items():
            t = run_once(cwd, argv, outputs)
            best[name] = t if best[name] is None else min(best[name], t)
    return {name: (best[name], peak_memory(cwd, argv))
            for name, (cwd, argv, _) in runs.items()}


def main():
    qndx, work = sys.argv[1], sys.argv[2]
    plain = sys.argv[3] if len(sys.argv) > 3 else None
    x1, x10 = os.path.join(work, "x1"), os.path.join(work, "x10")
    src = os.path.join(x1, "BENCH.QX3")
    with open(src, "rb") as f:
        data = f.read()
    lines, size = data.count(b"\r\n"), len(data)

    runs = {
        "qndx 1 pass": (x1, [qndx, "/1", "BENCH.QX3"], QNDX_OUTPUTS[:1]),
        "qndx 2 passes": (x1, [qndx, "/2", "BENCH.QX3"], QNDX_OUTPUTS),
        "qndx 1 pass x10": (x10, [qndx, "/1", "BENCH.QX3"], QNDX_OUTPUTS[:1]),
        **({"plain build 1 pass": (x1, [plain, "/1", "BENCH.QX3"], QNDX_OUTPUTS[:1])}
           if plain else {}),
        "cat": (x1, ["cat", "BENCH.QX3"], []),
        "nasm -E": (x1, ["nasm", "-E", "-o", "bench_nasm.i", "bench_nasm.asm"],
                    ["bench_nasm.i"]),
    }
    scale = {name: 10 if name.endswith("x10") else 1 for name in runs}
    rows = {name: (result, scale[name]) for name, result in measure_all(runs).items()}
    print(f"input: {lines} lines, {size / 1048576:.1f} MB (x10: {lines * 10} lines)")
    print(f"{'run':<18} {'seconds':>9} {'lines/s':>12} {'MB/s':>8} {'peak KB':>9}")
    for name, ((t, m), scale) in rows.items():
        print(f"{name:<18} {t:9.3f} {lines * scale / t:12.0f} "
              f"{size * scale / 1048576 / t:8.1f} {m:9d}")
    t1, m1 = rows["qndx 1 pass"][0]
    t2, m2 = rows["qndx 2 passes"][0]
    t10, m10 = rows["qndx 1 pass x10"][0]
    tn, _ = rows["nasm -E"][0]
    tc, _ = rows["cat"][0]
    print(f"qndx / nasm -E time: {t1 / tn:.3f}   qndx / cat time: {t1 / tc:.1f}")
    if plain:
        print(f"plain build / nasm -E time: {rows['plain build 1 pass'][0][0] / tn:.3f}")
    print()
    checks = [
        ("1 pass at least 1,000,000 lines/s", lines / t1 >= 1_000_000),
        ("2 passes at most 2.2 x 1 pass", t2 <= 2.2 * t1),
        ("peak memory below 16 MB", max(m1, m2, m10) < 16384),
        ("peak memory independent of input size (x10 within 10%)", m10 <= m1 * 1.1),
        ("time linear (x10 input within 11x time)", t10 <= 11 * t1),
        ("qndx at least 5 times faster than nasm -E", tn >= 5 * t1),
    ]
    fpu1, fpu10 = os.path.join(work, "fpu1"), os.path.join(work, "fpu10")
    if os.path.isdir(fpu1) and os.path.isdir(fpu10):
        fpu = measure_all({
            "FPU= depth N": (fpu1, [qndx, "/1", "FPU.QX3"], ["FPU.ASM"]),
            "FPU= depth 10N": (fpu10, [qndx, "/1", "FPU.QX3"], ["FPU.ASM"]),
        })
        with open(os.path.join(fpu1, "FPU.QX3"), "rb") as f:
            statements = f.read().count(b"\r\n")
        print(f"FPU= statements: {statements} per run")
        for name, (t, m) in fpu.items():
            print(f"{name:<18} {t:9.3f} s {t / statements * 1e6:9.1f} us/statement {m:9d} KB")
        tf1, tf10 = fpu["FPU= depth N"][0], fpu["FPU= depth 10N"][0]
        checks.append(("FPU= nesting linear (depth 10N within 11x time of depth N)",
                       tf10 <= 11 * tf1))
    for text, ok in checks:
        print(("met:     " if ok else "NOT MET: ") + text)


if __name__ == "__main__":
    main()
