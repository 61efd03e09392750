#!/usr/bin/python3
"""Times the Python package at 100,000 sets: building and writing a deck, reading the files,
and a real study run through the package against the program's own run.

usage: VANTREL=build/vantrel /usr/bin/python3 bench/python_package.py [--sets N] [--keep DIR]
           [--study REPS] [--against PACKAGE [--reps R]]

The program solves 100 sets once, at the default settings (20 surface points, free surfaces
and the comparison on); their files are repeated, renumbered, up to N sets, so that the
readers meet files of a real run's shape without solving them all. Each step runs in a
process of its own and reports its time, the size of what it returns and its peak memory
above that.

With --against, the readers of another copy of the package (the folder that holds its
vantrel, such as an export of an earlier commit's python folder) are timed beside these on
the same files, R times each in turns, the order changed each time; the medians and their
ratios are printed, with the load first and last.

With --study, the readers are skipped: the full factorial of bench/factorial_study.py
(100,000 sets, rejected and failed ones among them) runs on every core REPS times in turns,
as the program's own run with --tables and as vantrel.run with run.data, and then
run.surface_frame() on top; the medians and their ratios are printed, with the load first
and last.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python"))

STEPS = {
    "deck": "table = vantrel.Deck()\n"
            "for i in range(N):\n"
            "    table.add_set(5 + i * 1e-4, 1, 0.3 + (i % 7) * 0.05, 1, 0.25 + (i % 4) * 0.25)\n"
            "table.write(os.path.join(DIR, 'deck.in'))\n",
    "read_dat": "table = vantrel.read_dat(os.path.join(DIR, 'big.dat'))\n",
    "read_out": "table = vantrel.read_out(os.path.join(DIR, 'big.out'))\n",
    "read_fs": "table = vantrel.read_fs(os.path.join(DIR, 'big.fs'))\n",
    "read_fs, report": "table = vantrel.read_fs(os.path.join(DIR, 'big.fs'), report=REPORT)\n",
}

# Time first; then the memory, traced in a second pass (tracing slows the step down): the
# table's own size once the step is done, and the peak above it during the step.
MEASURE = """
import os, sys, time, tracemalloc
sys.path.insert(0, {package!r})
import vantrel, numpy, pandas
N, DIR = {sets}, {directory!r}
REPORT = vantrel.read_out(os.path.join(DIR, 'big.out')) if {report} else None
start = time.perf_counter()
{step}
seconds = time.perf_counter() - start
del table
tracemalloc.start()
{step}
size, peak = tracemalloc.get_traced_memory()
print(seconds, size / 1e6, (peak - size) / 1e6)
"""


def replicate(directory, run_dir, sets):
    """Writes big.out, big.dat and big.fs: the run's sets repeated up to `sets`."""
    with open(os.path.join(run_dir, "run.dat")) as f:
        header, *lines = f.read().splitlines()
    with open(os.path.join(run_dir, "run.out")) as f:
        blocks = f.read().split("\n\n*****\nInput set no. ")[1:]
    with open(os.path.join(run_dir, "run.fs")) as f:
        tables = f.read().split("\n\nSet No. ")[1:]
    count = len(lines)
    with open(os.path.join(directory, "big.dat"), "w") as f:
        f.write(header + "\n")
        for n in range(1, sets + 1):
            f.write(str(n) + lines[(n - 1) % count][lines[(n - 1) % count].index("   "):] + "\n")
    with open(os.path.join(directory, "big.out"), "w") as f:
        for n in range(1, sets + 1):
            block = blocks[(n - 1) % count]
            f.write("\n\n*****\nInput set no. " + str(n) + block[block.index("\n"):])
    with open(os.path.join(directory, "big.fs"), "w") as f:
        for n in range(1, sets + 1):
            table = tables[(n - 1) % count]
            f.write("\n\nSet No. " + str(n) + table[table.index("\n"):])


# The package's run of the study, timed after the imports, as a notebook has them done.
PACKAGE_RUN = """
import sys, time
sys.path.insert(0, {package!r})
import vantrel, pandas
start = time.perf_counter()
run = vantrel.run({path!r}, progress=False)
data = run.data
ran = time.perf_counter()
surfaces = run.surface_frame()
done = time.perf_counter()
print(ran - start, done - ran, len(data), int(data['failed'].sum()), len(run.rejected),
      len(surfaces))
"""


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def study(directory, reps):
    """The factorial study run by the program and through the package, in turns."""
    places = {who: os.path.join(directory, who) for who in ("program", "package")}
    for place in places.values():
        os.makedirs(place, exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "factorial_study.py"),
                        os.path.join(place, "study.in")], check=True)
    program = os.path.abspath(os.environ.get("VANTREL", "vantrel"))
    jobs = os.cpu_count()
    print(f"full factorial study, {jobs} cores, {reps} runs of each in turns; "
          f"load {load()} at the start", flush=True)
    own, package, frame = [], [], []
    for _ in range(reps):
        start = time.perf_counter()
        subprocess.run([program, "--tables", f"--jobs={jobs}", "study.in"], cwd=places["program"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        own.append(time.perf_counter() - start)
        code = PACKAGE_RUN.format(package=os.path.join(HERE, "..", "python"),
                                  path=os.path.join(places["package"], "study.in"))
        result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                                check=True)
        ran, surfaces, sets, failed, rejected, rows = result.stdout.split()
        package.append(float(ran))
        frame.append(float(surfaces))
        print(f"  program {own[-1]:6.2f} s   package run + data {package[-1]:6.2f} s   "
              f"surface_frame {frame[-1]:5.2f} s   (load {load()})", flush=True)
    print(f"{sets} sets solved ({failed} failed), {rejected} rejected, {rows} surface rows")
    own, package, frame = map(statistics.median, (own, package, frame))
    print(f"medians: program {own:.2f} s, package run + data {package:.2f} s "
          f"({package / own:.3f}x), surface_frame {frame:.2f} s ({frame / own:.3f}x of the "
          f"program's run); load {load()} at the end")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sets", type=int, default=100000)
    parser.add_argument("--keep", help="directory for the files (default: a temporary one)")
    parser.add_argument("--study", type=int, metavar="REPS",
                        help="run the factorial study REPS times each way instead")
    parser.add_argument("--against", metavar="PACKAGE",
                        help="time the readers of this copy of the package beside these")
    parser.add_argument("--reps", type=int, default=5, help="turns each with --against")
    args = parser.parse_args()
    import vantrel

    directory = args.keep or tempfile.mkdtemp(prefix="vantrel-bench-")
    os.makedirs(directory, exist_ok=True)
    if args.study:
        study(directory, args.study)
        return
    deck = vantrel.Deck()
    deck.add_sets(vantrel.sweep(L_h=[5, 7.5, 10, 15, 20, 30, 40, 50, 70, 100], B_h=[1, 2],
                                L1_L=[0.3, 0.5, 0.7], b_h=1, h1_h=[0.25, 0.5, 0.75, 1, 1.5],
                                invalid="skip"))
    deck = vantrel.Deck().add_sets(deck.sets[:100])
    run = vantrel.run(deck, workdir=os.path.join(directory, "small"), progress=False)
    replicate(directory, os.path.dirname(run.data_path), args.sets)
    sizes = {ext: os.path.getsize(os.path.join(directory, f"big.{ext}")) / 1e6
             for ext in ("dat", "out", "fs")}
    print(f"{args.sets} sets; files: " + ", ".join(f".{e} {s:.0f} MB" for e, s in sizes.items()))
    if args.against:
        against(directory, args.sets, os.path.abspath(args.against), args.reps)
        return
    for name, step in STEPS.items():
        seconds, size, above = measure(PACKAGE, directory, args.sets, step)
        print(f"{name:16} {seconds:6.2f} s   table {size:5.0f} MB   peak {above:5.0f} MB above it")


PACKAGE = os.path.join(HERE, "..", "python")


def measure(package, directory, sets, step):
    """A step in a process of its own: its seconds, the result's size and the peak above it
    (MB)."""
    code = MEASURE.format(package=package, sets=sets, directory=directory, step=step,
                          report="REPORT" in step)
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            check=True)
    return tuple(map(float, result.stdout.split()))


def against(directory, sets, other, reps):
    """The readers of this package and of other, in turns on the same files."""
    packages = {"these": PACKAGE, "other": other}
    print(f"readers against {other}, {reps} turns each; load {load()} at the start", flush=True)
    for name, step in STEPS.items():
        if not name.startswith("read"):
            continue
        figures = {who: [] for who in packages}
        for turn in range(reps):
            for who in (list(packages) if turn % 2 == 0 else list(packages)[::-1]):
                figures[who].append(measure(packages[who], directory, sets, step))
        medians = {who: [statistics.median(f[k] for f in runs) for k in range(3)]
                   for who, runs in figures.items()}
        (these, size, above), (was, was_size, was_above) = medians["these"], medians["other"]
        print(f"{name:16} {these:6.2f} s ({min(f[0] for f in figures['these']):.2f} to "
              f"{max(f[0] for f in figures['these']):.2f})  other {was:6.2f} s "
              f"({min(f[0] for f in figures['other']):.2f} to "
              f"{max(f[0] for f in figures['other']):.2f})  ratio {these / was:5.2f}   "
              f"table {size:4.0f}/{was_size:4.0f} MB   peak above it {above:4.0f}/"
              f"{was_above:4.0f} MB   (load {load()})", flush=True)


if __name__ == "__main__":
    main()
