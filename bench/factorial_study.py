#!/usr/bin/python3
"""Writes a full factorial study over the five ratios, ten levels each: 100,000 sets at the
default settings, some rejected by the reader (L1/L = 1, and b/h beyond L/h - L1/h) and some
failed by the solver (h1/h below the drains' level).

usage: /usr/bin/python3 bench/factorial_study.py OUTPUT.in [--levels K]   (K levels a ratio,
the first K of each list; default 10)
"""

import argparse
import itertools

LEVELS = {
    "L_h": (3, 5, 7.5, 10, 15, 20, 30, 50, 75, 100),
    "B_h": (0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 10),
    "L1_L": (0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1),
    "b_h": (0.05, 0.1, 0.2, 0.3, 0.5, 0.75, 1, 1.5, 2, 3),
    "h1_h": (-0.5, -0.1, 0.1, 0.25, 0.5, 0.75, 0.9, 1, 1.25, 2),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--levels", type=int, default=10)
    args = parser.parse_args()
    with open(args.output, "w") as deck:
        deck.write("; full factorial over L/h, B/h, L1/L, b/h and h1/h at default settings\n")
        for values in itertools.product(*(v[:args.levels] for v in LEVELS.values())):
            deck.write(" ".join(f"{v:g}" for v in values) + "\n")


if __name__ == "__main__":
    main()
