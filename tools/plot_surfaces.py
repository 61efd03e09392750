#!/usr/bin/env python3
"""Draws the free surfaces of a vantrel free-surface file (.fs), one figure per set.

usage: plot_surfaces.py RUN.fs [--out DIR] [--format png|svg]

Each figure shows the set's water table (x/L against 1 - y/h) and, when the file has it, the
water table of the same cell without its intermediate drain, dashed. Needs matplotlib
(Debian: apt-get install python3-matplotlib; elsewhere: python3 -m pip install matplotlib).
"""

import argparse
import os
import sys


class FormatError(Exception):
    """The file is not a free-surface file as vantrel writes it."""


class Surface:
    """One figure's worth: a set's profile and/or its comparison profile."""

    def __init__(self, number):
        self.number = number  # set number, or None when the file names none
        self.profile = []  # (x/L, 1 - y/h) of the set
        self.comparison = []  # (x/L, 1 - y/h) without the intermediate drain

    def name(self, index):
        return f"set_{self.number}" if self.number is not None else f"comparison_{index}"


def parse_fs(text, source="<text>"):
    """Splits the text of an .fs file into Surfaces, in file order."""
    surfaces = []
    current = None  # the Surface being filled
    rows = None  # the list that table rows go to
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line:
            rows = None
            continue
        if line.startswith("Set No. "):
            try:
                number = int(line[len("Set No. "):])
            except ValueError:
                raise FormatError(f"{source}:{i}: bad set number: {line!r}") from None
            current = Surface(number)
            surfaces.append(current)
            rows = None
            continue
        if line == "x/L     (1-y/h)":
            if current is None:
                raise FormatError(f"{source}:{i}: profile header before any 'Set No.' line")
            rows = current.profile
            continue
        if line == "Free Surf. W/o Int. drain...":
            # Follows its set's profile, or stands alone when the profiles were switched off.
            if current is None or current.comparison or current.number is None:
                current = Surface(None)
                surfaces.append(current)
            if i >= len(lines) or lines[i].strip() != "x/L     1-y/h":
                raise FormatError(f"{source}:{i + 1}: expected the 'x/L     1-y/h' header")
            i += 1
            rows = current.comparison
            continue
        if rows is None:
            raise FormatError(f"{source}:{i}: unexpected line: {line!r}")
        parts = line.split("   ")
        try:
            if len(parts) != 2:
                raise ValueError
            rows.append((float(parts[0]), float(parts[1])))
        except ValueError:
            raise FormatError(f"{source}:{i}: not a row of two numbers: {line!r}") from None
    if not surfaces:
        raise FormatError(f"{source}: no free-surface table in the file")
    return surfaces


def draw(surface, index):
    """Returns a matplotlib Figure of one Surface."""
    from matplotlib.figure import Figure

    figure = Figure(figsize=(7, 4), dpi=100)
    axes = figure.add_subplot()
    if surface.profile:
        x, y = zip(*surface.profile)
        axes.plot(x, y, "-", color="tab:blue", marker=".", label="with intermediate drain")
    if surface.comparison:
        x, y = zip(*surface.comparison)
        axes.plot(x, y, "--", color="tab:orange", label="without intermediate drain")
    title = f"Set {surface.number}" if surface.number is not None else f"Comparison case {index}"
    axes.set_title(f"{title}: free surface")
    axes.set_xlabel("x / L")
    axes.set_ylabel("1 - y / h")
    axes.set_xlim(0, 1)
    axes.grid(True, alpha=0.3)
    axes.legend()
    figure.tight_layout()
    return figure


def plot_file(path, out_dir, fmt="png"):
    """Writes one figure per set of the .fs file at path; returns [(file name, Figure)]."""
    try:
        with open(path, encoding="ascii", errors="strict") as f:
            text = f.read()
    except OSError as error:
        raise FormatError(f"{path}: cannot read: {error.strerror}") from None
    except UnicodeDecodeError:
        raise FormatError(f"{path}: not a text file") from None
    surfaces = parse_fs(text, path)
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for index, surface in enumerate(surfaces, start=1):
        figure = draw(surface, index)
        name = os.path.join(out_dir, f"{surface.name(index)}.{fmt}")
        figure.savefig(name, format=fmt)
        written.append((name, figure))
    return written


def main(argv=None):
    parser = argparse.ArgumentParser(description="Draw the free surfaces of a vantrel .fs file.")
    parser.add_argument("fs_file", help="free-surface file written by vantrel")
    parser.add_argument("--out", default=".", help="directory for the figures (default: .)")
    parser.add_argument("--format", choices=("png", "svg"), default="png")
    args = parser.parse_args(argv)
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print("plot_surfaces: matplotlib is needed (apt-get install python3-matplotlib, or "
              "python3 -m pip install matplotlib)", file=sys.stderr)
        return 2
    try:
        written = plot_file(args.fs_file, args.out, args.format)
    except FormatError as error:
        print(f"plot_surfaces: {error}", file=sys.stderr)
        return 1
    for name, _ in written:
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
