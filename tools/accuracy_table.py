#!/usr/bin/env python3
"""Measures how accurate vantrel's results are at several settings.

usage: accuracy_table.py VANTREL [INPUT]   (INPUT defaults to examples/batch.in)

Runs the input once at strict settings (the converged reference) and once per variant of the
settings A, P and S, each time with --tables, whose results table holds every value to the
last bit. The reference itself is checked against an independent quadrature of I3, I4, I9
and I10 at its final tc, tg and ti. Prints Markdown tables of the largest relative deviation of
each result over all sets.
"""

import csv
import math
import os
import subprocess
import sys
import tempfile

REFERENCE = "[A 1e-7\n[P 4000\n[S 1e-10\n[I 10000\n"
VARIANTS = [
    ("defaults (A 0.0001, P 500, S 0.01)", ""),
    ("S 0.001", "[S 0.001\n"),
    ("S 0.0001", "[S 0.0001\n"),
    ("A 0.00001, S 0.0001", "[A 1e-5\n[S 0.0001\n"),
    ("A 0.000001, S 0.0001", "[A 1e-6\n[S 0.0001\n"),
    ("P 100, S 0.0001", "[P 100\n[S 0.0001\n"),
    ("P 2000, S 0.0001", "[P 2000\n[S 0.0001\n"),
    ("A 0.01, S 0.0001", "[A 0.01\n[S 0.0001\n"),
]
FIELDS = ["tc", "tf", "tg", "ti", "qc_kh", "qci_kh", "hf_h", "qd_kh", "I3", "I4", "I9", "I10"]
REPORTED = ["qc_kh", "qci_kh", "hf_h", "qd_kh"]


def run(vantrel, settings, sets_text):
    """The results table's row of every set as a dict of reals, with the pass count; None for
    a failed set."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "run.in"), "w") as f:
            f.write("[F 0\n[W 0\n" + settings + sets_text)
        subprocess.run([vantrel, "--tables", "run.in"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "run.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
    return [None if row["failed"] != "0" else
            dict({field: float(row[field]) for field in FIELDS}, passes=int(row["passes"]))
            for row in rows]


def independent_integrals(a, b, tc, tg, ti, n=20000):
    """Integrals of 1/d and t/d over [a, b] after t = a + (b - a) sin^2(theta), which removes
    the singularities at both ends (roots of d); composite Simpson on the smooth integrand."""
    roots = [0.0, 1.0, tc, tg, ti]
    others = [r for r in roots if r != a and r != b]
    h = (math.pi / 2) / n
    s1 = s2 = 0.0
    for i in range(n + 1):
        theta = i * h
        s = math.sin(theta)
        t = a + (b - a) * s * s
        rest = 1.0
        for r in others:
            rest *= r - t
        # (t - a)(b - t) = (b - a)^2 s^2 c^2 cancels against dt = 2 (b - a) s c dtheta.
        g = 2.0 / math.sqrt(abs(rest))
        w = 1 if i in (0, n) else (4 if i % 2 else 2)
        s1 += w * g
        s2 += w * g * t
    return s1 * h / 3, s2 * h / 3


def relative(value, reference):
    if reference == 0:
        return abs(value)
    return abs(value - reference) / abs(reference)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    vantrel = os.path.abspath(argv[1])
    source = argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(__file__), "..",
                                                        "examples", "batch.in")
    with open(source) as f:
        sets_text = f.read()

    reference = run(vantrel, REFERENCE, sets_text)
    if any(r is None for r in reference):
        print("a set failed at the reference settings", file=sys.stderr)
        return 1
    check = 0.0
    for r in reference:
        i3, i4 = independent_integrals(r["tc"], 1.0, r["tc"], r["tg"], r["ti"])
        i9, i10 = independent_integrals(r["tg"], r["ti"], r["tc"], r["tg"], r["ti"])
        for value, exact in ((r["I3"], i3), (r["I4"], i4), (r["I9"], i9), (r["I10"], i10)):
            check = max(check, relative(value, exact))

    print(f"Input: {len(reference)} sets of {os.path.basename(source)}. Reference: "
          f"{REFERENCE.strip().replace(chr(10), ' ')}; its I3, I4, I9, I10 agree with an "
          f"independent quadrature to {check:.1e} (largest relative difference).\n")
    print("| settings | passes (mean) | " + " | ".join(REPORTED) + " |")
    print("|---|---|" + "---|" * len(REPORTED))
    for label, settings in VARIANTS:
        results = run(vantrel, settings, sets_text)
        ok = [(r, ref) for r, ref in zip(results, reference) if r is not None]
        failed = len(results) - len(ok)
        worst = []
        for field in REPORTED:
            pairs = [(r[field], ref[field]) for r, ref in ok if ref[field] != 0]
            worst.append(max((relative(v, e) for v, e in pairs), default=0.0))
        passes = sum(r["passes"] for r, _ in ok) / max(len(ok), 1)
        note = f" ({failed} sets failed)" if failed else ""
        print(f"| {label}{note} | {passes:.1f} | " + " | ".join(f"{w:.1e}" for w in worst) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
