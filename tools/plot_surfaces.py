#!/usr/bin/env python3
"""Draws the free surfaces of a vantrel free-surface file (.fs), one figure per set.

usage: plot_surfaces.py RUN.fs [--out DIR] [--format png|svg|pdf] [--sets 1,3,5-9]

The same as `python3 -m vantrel plot RUN.fs --out DIR`: this entry point finds the package
beside it in the source tree when it is not installed.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))

from vantrel.__main__ import main as vantrel_main  # noqa: E402
from vantrel.plots import plot_surfaces as plot_file  # noqa: E402,F401


def main(argv=None):
    """Runs `vantrel plot` with this tool's arguments; returns the exit status."""
    return vantrel_main(["plot"] + list(sys.argv[1:] if argv is None else argv))


if __name__ == "__main__":
    sys.exit(main())
