"""Command line: python3 -m vantrel plot RUN.fs --out DIR [--sets 1,3,5-9],
or python3 -m vantrel chart RUN.dat --x ... --y ... --out FILE."""

import argparse
import sys

from .plots import AGGREGATES
from .readers import FormatError


def set_numbers(text):
    """The set numbers of --sets: N or A-B, separated by commas (1,3,5-9)."""
    numbers = set()
    for part in text.split(","):
        first, _, last = part.strip().partition("-")
        try:
            low, high = int(first), int(last or first)
        except ValueError:
            low = high = None
        if low is None or not 1 <= low <= high:
            raise argparse.ArgumentTypeError(f"{part} is not a set number or a range A-B of "
                                             f"them (e.g. 1,3,5-9)")
        numbers.update(range(low, high + 1))
    return numbers


def main(argv=None):
    """Runs the plot or chart command; returns the exit status."""
    parser = argparse.ArgumentParser(prog="python3 -m vantrel",
                                     description="Pictures from vantrel's output files.")
    commands = parser.add_subparsers(dest="command", required=True)
    plot = commands.add_parser("plot", help="one free-surface figure per set of a .fs file")
    plot.add_argument("fs_file", help="free-surface file written by vantrel")
    plot.add_argument("--out", default=".", help="directory for the figures (default: .)")
    plot.add_argument("--format", choices=("png", "svg", "pdf"), default="png")
    plot.add_argument("--report", help="the run's .out file, to number the sets exactly")
    plot.add_argument("--sets", type=set_numbers,
                      help="only these sets, e.g. 1,3,5-9 (default: every set)")
    chart = commands.add_parser("chart", help="a design chart from a .dat file")
    chart.add_argument("dat_file", help="data file written by vantrel")
    chart.add_argument("--x", required=True, help="column along the x axis, e.g. L_h")
    chart.add_argument("--y", required=True, help="column along the y axis, e.g. qc_kh")
    chart.add_argument("--by", help="one curve per value of this column, e.g. h1_h, or per "
                                    "combination of several, e.g. B_h,h1_h")
    chart.add_argument("--aggregate", choices=AGGREGATES,
                       help="draw this of y at each x, over the sets that differ in other "
                            "inputs (without it, a line through such sets is refused)")
    chart.add_argument("--title", help="title of the chart")
    chart.add_argument("--kind", choices=("line", "scatter"), default="line",
                       help="curves through the points, or points alone (default: line)")
    chart.add_argument("--by-bins", type=int, help="bin a continuous --by column into K levels")
    chart.add_argument("--logx", action="store_true", help="logarithmic x axis")
    chart.add_argument("--logy", action="store_true", help="logarithmic y axis")
    chart.add_argument("--out", required=True, help="picture file (.png, .svg or .pdf)")
    args = parser.parse_args(argv)
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print("vantrel: matplotlib is needed (Debian: apt-get install python3-matplotlib)",
              file=sys.stderr)
        return 2
    from . import plots

    try:
        if args.command == "plot":
            for name in plots.plot_surfaces(args.fs_file, args.out, args.format,
                                            report=args.report, sets=args.sets):
                print(name)
        else:
            by = args.by.split(",") if args.by else None
            figure = plots.design_chart(args.dat_file, args.x, args.y, by, args.title,
                                        kind=args.kind, logx=args.logx, logy=args.logy,
                                        by_bins=args.by_bins, aggregate=args.aggregate)
            figure.savefig(args.out)
            print(args.out)
    except OSError as error:
        print(f"vantrel: {error.filename}: cannot read or write: {error.strerror}",
              file=sys.stderr)
        return 1
    except (FormatError, ValueError) as error:
        print(f"vantrel: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
