#!/usr/bin/env python3
"""Times the compiler against cat and nasm -E; see bench/run.sh.

measure.py QNDX PLAIN WORK: QNDX is the optimised build, PLAIN the plain
Release build, WORK the folder bench/run.sh filled.
"""
import os
import subprocess
import sys
import time


def outputs_of(source):
    """The output and, with two passes, the intermediate file."""
    return [os.path.splitext(source)[0] + ".ASM", "QNDX$OBJ.QX2"]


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
        sys.exit(f"{argv} in {cwd} failed with {code}: the benchmark measures "
                 "runs that succeed")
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


def count_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.count(b"\r\n"), len(data)


def compile_run(binary, folder, source, passes="/1"):
    return (folder, [binary, passes, source], outputs_of(source))


def main():
    qndx, plain, work = sys.argv[1], sys.argv[2], sys.argv[3]
    x1, x10 = os.path.join(work, "x1"), os.path.join(work, "x10")
    lines, size = count_lines(os.path.join(x1, "BENCH.QX3"))
    core_lines, _ = count_lines(os.path.join(x1, "CORE.QX3"))

    runs = {
        "1 pass": compile_run(qndx, x1, "BENCH.QX3"),
        "2 passes": compile_run(qndx, x1, "BENCH.QX3", "/2"),
        "1 pass x10": compile_run(qndx, x10, "BENCH.QX3"),
        "2 passes x10": compile_run(qndx, x10, "BENCH.QX3", "/2"),
        "plain 1 pass": compile_run(plain, x1, "BENCH.QX3"),
        "cat": (x1, ["cat", "BENCH.QX3"], []),
        "core 1 pass": compile_run(qndx, x1, "CORE.QX3"),
        "core plain 1 pass": compile_run(plain, x1, "CORE.QX3"),
        "core nasm -E": (x1, ["nasm", "-E", "-o", "bench_nasm.i", "bench_nasm.asm"],
                         ["bench_nasm.i"]),
    }
    scale = {name: (10 if name.endswith("x10") else 1) *
             (core_lines if name.startswith("core") else lines) for name in runs}
    rows = measure_all(runs)
    print(f"mixed source: {lines} lines, {size / 1048576:.1f} MB (x10: {lines * 10} lines); "
          f"core source and its NASM twin: {core_lines} lines")
    print("optimised build unless named plain; best of 7 rounds")
    print(f"{'run':<20} {'seconds':>9} {'lines/s':>12} {'peak KB':>9}")
    for name, (t, m) in rows.items():
        print(f"{name:<20} {t:9.3f} {scale[name] / t:12.0f} {m:9d}")
    t1, m1 = rows["1 pass"]
    t2, m2 = rows["2 passes"]
    t10, m10 = rows["1 pass x10"]
    t210, m210 = rows["2 passes x10"]
    tn = rows["core nasm -E"][0]
    tcore, tcore_plain = rows["core 1 pass"][0], rows["core plain 1 pass"][0]
    print(f"nasm -E / qndx time on the core source: optimised {tn / tcore:.2f}x, "
          f"plain {tn / tcore_plain:.2f}x")
    print(f"qndx / cat time on the mixed source: {t1 / rows['cat'][0]:.1f}; "
          f"plain / optimised: {rows['plain 1 pass'][0] / t1:.2f}")

    kinds = sorted(d[len("kind_"):] for d in os.listdir(work) if d.startswith("kind_"))
    kind_runs = {k: compile_run(qndx, os.path.join(work, "kind_" + k), "BENCH.QX3")
                 for k in kinds}
    kind_rows = measure_all(kind_runs, rounds=3)
    print()
    print("each kind of statement alone, optimised build, 1 pass, best of 3:")
    print(f"{'kind':<14} {'lines':>8} {'seconds':>9} {'lines/s':>12} {'peak KB':>9}")
    for k in kinds:
        t, m = kind_rows[k]
        n, _ = count_lines(os.path.join(work, "kind_" + k, "BENCH.QX3"))
        print(f"{k:<14} {n:8d} {t:9.3f} {n / t:12.0f} {m:9d}")

    checks = [
        ("plain build at least 5x faster than nasm -E", tn >= 5 * tcore_plain),
        ("optimised build at least 8x faster than nasm -E", tn >= 8 * tcore),
        ("2 passes at most 2.1x 1 pass", t2 <= 2.1 * t1),
        ("peak memory below 16 MB", max(m1, m2, m10, m210) < 16384),
        ("peak memory flat from 1x to 10x input (within 10%)",
         max(m10, m210) <= max(m1, m2) * 1.1),
        ("time linear (10x input within 11x time)", t10 <= 11 * t1),
    ]
    deep = {}
    for name, folder, source in [("FPU= depth 10", "fpu1", "FPU.QX3"),
                                 ("FPU= depth 100", "fpu10", "FPU.QX3"),
                                 ("nesting depth 4", "nest1", "NEST.QX3"),
                                 ("nesting depth 40", "nest10", "NEST.QX3")]:
        if os.path.isdir(os.path.join(work, folder)):
            deep[name] = compile_run(qndx, os.path.join(work, folder), source)
    if deep:
        deep_rows = measure_all(deep)
        print()
        for name, (t, m) in deep_rows.items():
            n, _ = count_lines(os.path.join(deep[name][0], deep[name][1][2]))
            print(f"{name:<18} {n:8d} lines {t:9.3f} s {m:9d} KB")
        if "FPU= depth 10" in deep_rows:
            checks.append(("FPU= nesting linear (depth 100 within 11x time of depth 10)",
                           deep_rows["FPU= depth 100"][0] <= 11 * deep_rows["FPU= depth 10"][0]))
        if "nesting depth 4" in deep_rows:
            checks.append(("IF/WHILE/CASE nesting linear (depth 40 within 11x time of depth 4)",
                           deep_rows["nesting depth 40"][0]
                           <= 11 * deep_rows["nesting depth 4"][0]))
    print()
    for text, ok in checks:
        print(("met:     " if ok else "NOT MET: ") + text)


if __name__ == "__main__":
    main()
