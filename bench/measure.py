#!/usr/bin/env python3
"""Times the compiler against cat and nasm -E; see bench/run.sh."""
import os
import subprocess
import sys
import time


# The output and, with two passes, the intermediate file.
QNDX_OUTPUTS = ["BENCH.ASM", "QNDX$OBJ.QX2"]


def measure(cwd, argv, outputs=(), runs=5):
    """Best wall time in seconds over the runs, and peak RSS in KB.

    The files the previous run wrote are removed before each run: replacing a
    file whose data the system is still writing back waits for the disk,
    which is not the program's time.
    """
    best = None
    for _ in range(runs):
        for output in outputs:
            try:
                os.remove(os.path.join(cwd, output))
            except FileNotFoundError:
                pass
        start = time.perf_counter()
        code = subprocess.call(argv, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if code != 0:
            sys.exit(f"{argv} failed with {code}: the benchmark measures runs "
                     "that succeed")
        best = elapsed if best is None else min(best, elapsed)
    # GNU time reports the peak of the program itself, not of a forked copy.
    report = os.path.join(cwd, ".peak")
    subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + argv, cwd=cwd,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(report) as f:
        peak = int(f.read().split()[-1])
    return best, peak


def main():
    qndx, work = sys.argv[1], sys.argv[2]
    plain = sys.argv[3] if len(sys.argv) > 3 else None
    x1, x10 = os.path.join(work, "x1"), os.path.join(work, "x10")
    src = os.path.join(x1, "BENCH.QX3")
    with open(src, "rb") as f:
        data = f.read()
    lines, size = data.count(b"\r\n"), len(data)

    rows = {
        "qndx 1 pass": (measure(x1, [qndx, "/1", "BENCH.QX3"], QNDX_OUTPUTS[:1]), 1),
        "qndx 2 passes": (measure(x1, [qndx, "/2", "BENCH.QX3"], QNDX_OUTPUTS), 1),
        "qndx 1 pass x10": (measure(x10, [qndx, "/1", "BENCH.QX3"], QNDX_OUTPUTS[:1]), 10),
        **({"plain build 1 pass": (measure(x1, [plain, "/1", "BENCH.QX3"], QNDX_OUTPUTS[:1]), 1)}
           if plain else {}),
        "cat": (measure(x1, ["cat", "BENCH.QX3"]), 1),
        "nasm -E": (measure(x1, ["nasm", "-E", "-o", "bench_nasm.i", "bench_nasm.asm"],
                            ["bench_nasm.i"]), 1),
    }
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
    for text, ok in checks:
        print(("met:     " if ok else "NOT MET: ") + text)


if __name__ == "__main__":
    main()
