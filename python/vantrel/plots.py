"""Figures: a set's free surface, and design charts of a result against an input ratio.

Figures are made with matplotlib's Figure API and never touch pyplot's global state.
"""

import os

from .deck import LABELS
from .readers import FormatError, read_dat, read_fs


def surface_figure(surface, index=None):
    """A Figure of one Surface: the set's water table and, dashed, the cell without its drain."""
    from matplotlib.figure import Figure

    figure = Figure(figsize=(7, 4), dpi=100)
    axes = figure.add_subplot()
    if len(surface.profile):
        axes.plot(surface.profile[:, 0], surface.profile[:, 1], "-", color="tab:blue",
                  marker=".", label="with intermediate drain")
    if len(surface.comparison):
        axes.plot(surface.comparison[:, 0], surface.comparison[:, 1], "--", color="tab:orange",
                  label="without intermediate drain")
    title = (f"Set {surface.number}" if surface.number is not None
             else f"Comparison case {index}")
    axes.set_title(f"{title}: free surface")
    axes.set_xlabel("x / L")
    axes.set_ylabel("1 - y / h")
    axes.set_xlim(0, 1)
    axes.grid(True, alpha=0.3)
    if axes.lines:
        axes.legend()
    figure.tight_layout()
    return figure


def surface_name(surface, index):
    """The file stem of a surface's figure: set_N, or comparison_K without a set number."""
    return f"set_{surface.number}" if surface.number is not None else f"comparison_{index}"


def plot_surfaces(fs_path, out_dir, fmt="png", report=None):
    """Writes one figure per set of a .fs file into out_dir; returns [(file name, Figure)]."""
    surfaces = read_fs(fs_path, report=report)
    if not any(len(s.profile) or len(s.comparison) for s in surfaces):
        raise FormatError(fs_path, 0, "no free-surface table in the file")
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for index, surface in enumerate(surfaces, start=1):
        if not (len(surface.profile) or len(surface.comparison)):
            continue
        figure = surface_figure(surface, index)
        name = os.path.join(out_dir, f"{surface_name(surface, index)}.{fmt}")
        figure.savefig(name, format=fmt)
        written.append((name, figure))
    return written


def _label(column):
    return LABELS.get(column, column)


def _format_value(value):
    return f"{value:g}"


def chart_data(data):
    """The data of a chart as a DataFrame: a Run, a DataFrame or the path of a .dat file.

    An L1_L column is added from L1_h / L_h (to the 6 digits the files carry) when missing.
    """
    import pandas

    if hasattr(data, "data") and not isinstance(data, pandas.DataFrame):
        data = data.data
    elif isinstance(data, (str, os.PathLike)):
        data = read_dat(data)
    if "L1_L" not in data.columns and {"L1_h", "L_h"} <= set(data.columns):
        data = data.assign(L1_L=[float(f"{v:.6g}") for v in data["L1_h"] / data["L_h"]])
    return data


def design_chart(data, x, y, by=None, title=None):
    """A Figure of column y against column x, one curve per value of column by.

    data is a Run, a DataFrame like read_dat's or the path of a .dat file. Failed sets are
    left out and counted in the title.
    """
    from matplotlib.figure import Figure

    data = chart_data(data)
    for column in (x, y) + ((by,) if by else ()):
        if column not in data.columns:
            raise ValueError(f"no column {column!r}; the columns are "
                             f"{', '.join(map(str, data.columns))}")
    failed = int(data["failed"].sum()) if "failed" in data.columns else 0
    good = data[~data["failed"]] if failed else data
    figure = Figure(figsize=(7, 4.5), dpi=100)
    axes = figure.add_subplot()
    groups = [(None, good)] if by is None else sorted(good.groupby(by), key=lambda g: g[0])
    for value, group in groups:
        group = group.sort_values(x)
        label = None if by is None else f"{_label(by)} = {_format_value(value)}"
        axes.plot(group[x].to_numpy(), group[y].to_numpy(), marker="o", markersize=3,
                  label=label)
    heading = title or f"{_label(y)} against {_label(x)}"
    if failed:
        heading += f" ({failed} failed set{'s' if failed != 1 else ''} left out)"
    axes.set_title(heading)
    axes.set_xlabel(_label(x))
    axes.set_ylabel(_label(y))
    axes.grid(True, alpha=0.3)
    if by is not None and groups:
        axes.legend(title=None)
    figure.tight_layout()
    return figure

