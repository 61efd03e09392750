"""Parameter studies with the vantrel seepage program: create decks, run, read back, chart.

Decks and readers need numpy and pandas; the charts need matplotlib, and the distributed run
dask's distributed package, both imported only when used.
"""

from .deck import Deck, Distribution, LogUniform, Normal, Uniform, sample, sweep
from .readers import (FormatError, SetReport, Surface, Trace, read_dat, read_fs, read_out,
                      read_trc, report_frame)
from .runner import ExecutableNotFound, Run, VantrelError, find_binary, run


def run_distributed(deck_or_path, client, **options):
    """Runs on a Dask cluster in chunks of sets; the same as run(..., client=client)."""
    from .distributed import run_distributed as distributed_run

    return distributed_run(deck_or_path, client, **options)


def design_chart(data, x, y, by=None, title=None):
    """A Figure of column y against column x, one curve per value of column by."""
    from .plots import design_chart as chart

    return chart(data, x, y, by, title)


def surface_figure(surface, index=None):
    """A Figure of one Surface with its comparison case."""
    from .plots import surface_figure as figure

    return figure(surface, index)


__version__ = "1.1.0"
__all__ = ["Deck", "Distribution", "LogUniform", "Normal", "Uniform", "sample", "sweep",
           "FormatError", "SetReport", "Surface", "Trace", "read_dat", "read_fs", "read_out",
           "read_trc", "report_frame", "ExecutableNotFound", "Run", "VantrelError",
           "find_binary", "run", "run_distributed", "design_chart", "surface_figure"]
