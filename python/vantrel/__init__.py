"""Parameter studies with the vantrel seepage program: create decks, run, read back, chart.

Decks and readers need numpy and pandas; the charts need matplotlib, and the distributed run
dask's distributed package, both imported only when used.
"""

from .deck import Deck, Distribution, LogUniform, Normal, Uniform, sample, sweep
from .readers import (FormatError, SetReport, Surface, Trace, read_dat, read_fs, read_out,
                      read_trc, report_frame, surface_frame)
from .binary import ExecutableNotFound, RunTimeout, VantrelError, VantrelWarning, find_binary
from .program import Run, open_run
from .runner import run
from .find import find
from .distributed import run_distributed
from .plots import design_chart, plot_surfaces, surface_figure

__version__ = "1.1.0"
__all__ = ["Deck", "Distribution", "LogUniform", "Normal", "Uniform", "sample", "sweep",
           "FormatError", "SetReport", "Surface", "Trace", "read_dat", "read_fs", "read_out",
           "read_trc", "report_frame", "surface_frame", "ExecutableNotFound", "Run", "RunTimeout",
           "VantrelError", "VantrelWarning",
           "find", "find_binary", "open_run", "run", "run_distributed", "design_chart",
           "plot_surfaces", "surface_figure"]
