#!/usr/bin/python3
"""Maps where the results jitter between neighbouring inputs at the default settings.

usage: jitter_map.py VANTREL [--jobs N] [--points N] [--step REL] [--settings LINES]

Around every point of a grid over the five ratios, and along each ratio in turn, solves a short
line of neighbouring inputs (N points, default 9, spaced REL, default 1e-4, of the value; of
max(|h1/h|, 1) for h1/h) at the default settings (or after the setting lines LINES, such as
"[S 1e-8"), and takes the second differences of each result along the line. Over such a step a
smooth result's second difference stays far below a unit of its sixth significant digit (the
same lines at strict settings show it); a result that steps where the outer iteration's pass
count changes does not. A line is jittery for a result when its largest
second difference exceeds a unit of the sixth significant digit (the printed digits) of the
result's largest value on the line. Prints Markdown tables: the share of jittery lines by L/h
and h1/h (all results, every other ratio and axis), the share and the largest ratio of second
difference to printed unit for each result, and the share by axis. The results come from the
results table (--tables), which carries every digit.
"""

import argparse
import csv
import itertools
import math
import os
import subprocess
import tempfile
import time

RATIOS = ("L_h", "B_h", "L1_L", "b_h", "h1_h")
RESULTS = ("qc_kh", "qci_kh", "hf_h", "qd_kh")
GRID = {"L_h": (2.5, 5, 10, 20, 50, 200), "B_h": (0.1, 1, 10), "L1_L": (0.2, 0.5, 0.8),
        "b_h": (0.1, 1, 3), "h1_h": (-1.8, -1, -0.5, 0, 0.25, 0.5, 0.75, 1.25, 1.5, 1.65, 1.9)}


def accepted(point):
    """The reader's bounds that the grid can break: b/h at most L/h - L1/h."""
    L_h, _, L1_L, b_h, _ = point
    return 0 < L1_L < 1 and 0 < b_h <= L_h - L1_L * L_h


def printed_unit(value):
    """A unit of the sixth significant digit of value (0 for 0)."""
    return 0.0 if value == 0 else 10.0 ** (math.floor(math.log10(abs(value))) - 5)


def lines(points, step):
    """(base point, axis, the inputs of the line) for every base point and axis."""
    half = points // 2
    for point in itertools.product(*(GRID[r] for r in RATIOS)):
        if not accepted(point):
            continue
        for axis, name in enumerate(RATIOS):
            width = step * (max(abs(point[axis]), 1.0) if name == "h1_h" else point[axis])
            line = []
            for j in range(-half, points - half):
                moved = list(point)
                moved[axis] = point[axis] + j * width
                line.append(tuple(moved))
            if all(accepted(p) for p in line):
                yield point, name, line


def solve(vantrel, inputs, jobs, settings):
    """The results of every input set in order (None for a failed set), and the seconds."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "map.in"), "w") as f:
            f.write("[F 0\n[W 0\n" + "".join(s + "\n" for s in settings.split(";") if s))
            f.writelines(" ".join(repr(v) for v in p) + "\n" for p in inputs)
        start = time.monotonic()
        subprocess.run([vantrel, "--tables", f"--jobs={jobs}", "map.in"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.monotonic() - start
        with open(os.path.join(work, "map.csv"), newline="") as f:
            rows = [None if r["failed"] != "0" else tuple(float(r[n]) for n in RESULTS)
                    for r in csv.DictReader(f)]
    if len(rows) != len(inputs):
        raise SystemExit(f"{len(inputs)} sets written, {len(rows)} solved")
    return rows, seconds


def jitter(values):
    """Largest |second difference| over a unit of the printed digit, per result; None where
    the result is 0 along the whole line."""
    ratios = []
    for k in range(len(RESULTS)):
        column = [v[k] for v in values]
        unit = printed_unit(max(column, key=abs))
        second = max(abs(column[i - 1] - 2 * column[i] + column[i + 1])
                     for i in range(1, len(column) - 1))
        ratios.append(None if unit == 0 else second / unit)
    return ratios


def share(count, total):
    return f"{100 * count / total:.0f}%" if total else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("vantrel")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--points", type=int, default=9)
    parser.add_argument("--step", type=float, default=1e-4)
    parser.add_argument("--settings", default="", help="setting lines, split by ';'")
    options = parser.parse_args()
    found = list(lines(options.points, options.step))
    inputs = [p for _, _, line in found for p in line]
    results, seconds = solve(os.path.abspath(options.vantrel), inputs, options.jobs,
                             options.settings)

    by_cell, by_result, by_axis, failed = {}, {r: [0, 0, 0.0] for r in RESULTS}, {}, 0
    for index, (point, axis, line) in enumerate(found):
        values = results[index * options.points:(index + 1) * options.points]
        cell = by_cell.setdefault((point[0], point[4]), [0, 0, 0, 0])
        along = by_axis.setdefault(axis, [0, 0])
        if any(v is None for v in values):
            cell[3] += 1
            failed += 1
            continue
        ratios = dict(zip(RESULTS, (r is not None and r > 1 for r in jitter(values))))
        cell[0] += ratios["hf_h"]
        cell[1] += ratios["qc_kh"] or ratios["qci_kh"] or ratios["qd_kh"]
        cell[2] += 1
        along[0] += any(ratios.values())
        along[1] += 1
        for name, r in zip(RESULTS, jitter(values)):
            if r is not None:
                entry = by_result[name]
                entry[0] += r > 1
                entry[1] += 1
                entry[2] = max(entry[2], r)

    print(f"Input: {len(found)} lines of {options.points} sets ({len(inputs)} sets), steps "
          f"{options.step:g} of the value (of max(|h1/h|, 1) for h1/h), around every point "
          f"of L/h {GRID['L_h']}, B/h {GRID['B_h']}, L1/L {GRID['L1_L']}, b/h "
          f"{GRID['b_h']}, h1/h {GRID['h1_h']} (b/h at most L/h - L1/h) along each ratio; "
          f"settings: {options.settings or 'the defaults'}; {failed} lines with a failed set "
          f"left out; solved in {seconds:.0f} s at --jobs {options.jobs}.\n")
    print("Share of lines on which hf/h jitters beyond its printed digits / share on which one "
          "of the discharges qc/kh, qci/kh, qd/kh does, by L/h (columns) and h1/h (rows); a "
          "line with a failed set counts in neither:\n")
    print("| h1/h | " + " | ".join(f"L/h {v:g}" for v in GRID["L_h"]) + " |")
    print("|---" * (len(GRID["L_h"]) + 1) + "|")
    for h1 in GRID["h1_h"]:
        cells = []
        for L in GRID["L_h"]:
            hf, discharges, total, fails = by_cell.get((L, h1), (0, 0, 0, 0))
            cells.append(f"{share(hf, total)} / {share(discharges, total)}" if total else "-")
            cells[-1] += f" ({fails} failed)" if fails else ""
        print(f"| {h1:g} | " + " | ".join(cells) + " |")
    print("\nBy result: the share of lines that jitter and the largest second difference in "
          "units of the printed digit:\n")
    print("| result | jittery lines | largest |\n|---|---|---|")
    for name, (rough, total, largest) in by_result.items():
        print(f"| {name} | {share(rough, total)} of {total} | {largest:.3g} |")
    print("\nBy the ratio along which the line runs (any result):\n")
    print("| along | jittery lines |\n|---|---|")
    for axis, (rough, total) in by_axis.items():
        print(f"| {axis} | {share(rough, total)} of {total} |")


if __name__ == "__main__":
    main()
