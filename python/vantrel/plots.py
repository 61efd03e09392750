"""Figures: a set's free surface, and design charts of a result against an input ratio.

Figures are made with matplotlib's Figure API and never touch pyplot's global state.
"""

import os

from .deck import LABELS, RATIOS
from .readers import FormatError, read_dat, read_fs, read_out


def _axes(ax, size):
    """The axes to draw into: ax, or the one of a new Figure (the Figure API, never pyplot)."""
    if ax is not None:
        return ax
    from matplotlib.figure import Figure

    return Figure(figsize=size, dpi=100).add_subplot()


def _ratios_text(values, skip=()):
    return ", ".join(f"{LABELS[n]} = {_format_value(values[n])}" for n in RATIOS
                     if n not in skip and n in values)


def surface_figure(surface, index=None, ax=None, report=None):
    """A Figure of one Surface: the set's water table and, dashed, the cell without its drain.

    Parameters
    ----------
    surface : Surface
        One entry of read_fs or Run.surfaces.
    index : int, optional
        The position of a surface without a set number, for its title.
    ax : matplotlib.axes.Axes, optional
        The axes to draw into; a new Figure when None.
    report : SetReport, optional
        The set's report: its ratios go into the title, and a failed set is noted.

    Returns
    -------
    matplotlib.figure.Figure
    """
    axes = _axes(ax, (7, 4))
    if len(surface.profile):
        axes.plot(surface.profile[:, 0], surface.profile[:, 1], "-", color="tab:blue",
                  marker=".", label="with intermediate drain")
    if len(surface.comparison):
        axes.plot(surface.comparison[:, 0], surface.comparison[:, 1], "--", color="tab:orange",
                  label="without intermediate drain")
    title = (f"Set {surface.number}" if surface.number is not None
             else f"Comparison case {index}")
    if report is not None:
        title += ": " + _ratios_text({n: getattr(report, n) for n in RATIOS})
    else:
        title += ": free surface"
    axes.set_title(title, fontsize=10)
    note = None
    if report is not None and report.failed:
        note = "the set failed: no free surface"
    elif report is not None and report.profile_cut:
        note = "a failure stopped the free surface here"
    elif not axes.lines:
        note = "no free surface: the set failed or its tables were switched off"
    if note:
        axes.text(0.5, 0.5, note, transform=axes.transAxes, ha="center", va="center",
                  color="tab:red")
    axes.set_xlabel("x / L")
    axes.set_ylabel("1 - y / h")
    axes.set_xlim(0, 1)
    axes.grid(True, alpha=0.3)
    if axes.lines:
        axes.legend()
    if ax is None:
        axes.figure.tight_layout()
    return axes.figure


def surface_name(surface, index):
    """The file stem of a surface's figure: set_N, or comparison_K without a set number."""
    return f"set_{surface.number}" if surface.number is not None else f"comparison_{index}"


def plot_surfaces(fs_path, out_dir, fmt="png", report=None):
    """Writes one figure per set of a .fs file into out_dir; returns [(file name, Figure)].

    With report (the .out path or read_out's list) the titles carry each set's ratios.
    """
    if report is not None and not isinstance(report, (list, tuple)):
        report = read_out(report)
    surfaces = read_fs(fs_path, report=report)
    if not any(len(s.profile) or len(s.comparison) for s in surfaces):
        raise FormatError(fs_path, 0, "no free-surface table in the file")
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for index, surface in enumerate(surfaces, start=1):
        if not (len(surface.profile) or len(surface.comparison)):
            continue
        figure = surface_figure(surface, index,
                                report=None if report is None else report[index - 1])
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

    A Run's data carries the deck's exact L1_L. A .dat file carries L1/h only: L1_L is then
    L1_h / L_h rounded to the 6 digits of the file.
    """
    import pandas

    if hasattr(data, "data") and not isinstance(data, pandas.DataFrame):
        data = data.data
    elif isinstance(data, (str, os.PathLike)):
        data = read_dat(data)
    if "L1_L" not in data.columns and {"L1_h", "L_h"} <= set(data.columns):
        data = data.assign(L1_L=[float(f"{v:.6g}") for v in data["L1_h"] / data["L_h"]])
    return data


MAX_LEVELS = 12  # more values of by= than this are a continuous quantity


def _levels(data, by, by_bins):
    """The groups of the chart: [(label, rows)]."""
    if by is None:
        return [(None, data)]
    values = data[by]
    if by_bins is None:
        if values.nunique() > MAX_LEVELS:
            raise ValueError(f"by={by!r} has {values.nunique()} different values, too many "
                             f"for one curve each: pass by_bins=K to bin them into K levels")
        return [(f"{_label(by)} = {_format_value(v)}", group)
                for v, group in sorted(data.groupby(by), key=lambda g: g[0])]
    import pandas

    bins = pandas.cut(values, int(by_bins), include_lowest=True)
    return [(f"{_label(by)} in ({_format_value(i.left)}, {_format_value(i.right)}]", group)
            for i, group in data.groupby(bins, observed=True)]


def design_chart(data, x, y, by=None, title=None, ax=None, kind="line", logx=False,
                 logy=False, by_bins=None):
    """A Figure of column y against column x, one curve (or colour) per level of column by.

    Parameters
    ----------
    data : Run, DataFrame or path
        A Run (its exact data), a DataFrame like Run.data or read_dat's, or a .dat file.
    x, y : str
        Columns along the axes, e.g. "L_h" and "qc_kh".
    by : str, optional
        One curve per value of this column; a column of more than 12 values needs by_bins.
    title : str, optional
        Replaces the heading (the fixed ratios and failed sets are still noted).
    ax : matplotlib.axes.Axes, optional
        The axes to draw into; a new Figure when None.
    kind : {"line", "scatter"}
        Curves through the points sorted along x, or points alone (sampled studies).
    logx, logy : bool
        Logarithmic axes.
    by_bins : int, optional
        Bins a continuous by column into this many equal ranges.

    Returns
    -------
    matplotlib.figure.Figure

    Raises
    ------
    ValueError
        An unknown column or kind, too many levels of by, or no set to draw.
    """
    data = chart_data(data)
    if kind not in ("line", "scatter"):
        raise ValueError(f"kind must be 'line' or 'scatter', not {kind!r}")
    for column in (x, y) + ((by,) if by else ()):
        if column not in data.columns:
            raise ValueError(f"no column {column!r}; the columns are "
                             f"{', '.join(map(str, data.columns))}")
    failed = int(data["failed"].sum()) if "failed" in data.columns else 0
    good = data[~data["failed"]] if failed else data
    good = good[good[x].notna() & good[y].notna()]
    if not len(good):
        raise ValueError(f"no set to draw: {len(data)} sets, {failed} of them failed")
    groups = _levels(good, by, by_bins)
    axes = _axes(ax, (7, 4.5))
    for label, group in groups:
        if kind == "line":
            group = group.sort_values(x)
            axes.plot(group[x].to_numpy(), group[y].to_numpy(), marker="o", markersize=3,
                      label=label)
        else:
            axes.scatter(group[x].to_numpy(), group[y].to_numpy(), s=8, label=label)
    fixed = {n: good[n].iloc[0] for n in RATIOS
             if n in good.columns and n not in (x, y, by) and good[n].nunique() == 1}
    heading = title or f"{_label(y)} against {_label(x)}"
    notes = [_ratios_text(fixed)] if fixed else []
    if failed:
        notes.append(f"{failed} failed set{'s' if failed != 1 else ''} left out")
    axes.set_title("\n".join([heading] + ["; ".join(notes)] if notes else [heading]),
                   fontsize=10)
    axes.set_xlabel(_label(x))
    axes.set_ylabel(_label(y))
    if logx:
        axes.set_xscale("log")
    if logy:
        axes.set_yscale("log")
    axes.grid(True, alpha=0.3)
    if by is not None:
        axes.legend(title=None)
    if ax is None:
        axes.figure.tight_layout()
    return axes.figure
