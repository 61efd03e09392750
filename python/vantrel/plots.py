"""Figures: a set's free surface, and design charts of a result against an input ratio.

Figures are made with matplotlib's Figure API and never touch pyplot's global state.
"""

import gc
import os

from .deck import LABELS, RATIOS, SETTING_NAMES
from .readers import FormatError, read_dat, read_fs, read_out


def _axes(ax, size):
    """The axes to draw into: ax, or the one of a new Figure (the Figure API, never pyplot)."""
    if ax is not None:
        return ax
    from matplotlib.figure import Figure

    return Figure(figsize=size, dpi=100).add_subplot()


def _drawn(axes, ax):
    """What a chart returns: the Axes it was given, else its new Figure, laid out."""
    if ax is not None:
        return ax
    axes.figure.tight_layout()
    return axes.figure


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
    matplotlib.axes.Axes or matplotlib.figure.Figure
        The Axes given as ax, drawn into; else a new Figure.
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
    return _drawn(axes, ax)


def surface_name(surface, index):
    """The file stem of a surface's figure: set_N, or comparison_K without a set number."""
    return f"set_{surface.number}" if surface.number is not None else f"comparison_{index}"


def plot_surfaces(fs_path, out_dir, fmt="png", report=None, sets=None):
    """Writes one figure per set of a .fs file into out_dir; returns the file names.

    Each figure is let go once written, so that memory stays that of one figure however
    many sets the file holds (surface_figure gives a set's figure to keep).

    Parameters
    ----------
    fs_path : path
        The .fs file.
    out_dir : path
        The directory of the figures, set_N.FMT (comparison_K.FMT for a table without a set
        number); made when missing.
    fmt : {"png", "svg", "pdf"}
    report : path or list of SetReport, optional
        The run's .out (or read_out's list): the titles carry each set's ratios.
    sets : iterable of int, optional
        Only these sets (the N or K of the names); each must have a table in the file.

    Returns
    -------
    list of str
        The files written, in the order of the file.

    Raises
    ------
    FormatError
        A file that is not the program's, or one without any table.
    ValueError
        A chosen set without a table in the file.
    """
    if report is not None and not isinstance(report, (list, tuple)):
        report = read_out(report)
    surfaces = read_fs(fs_path, report=report)
    drawn = [(index, s) for index, s in enumerate(surfaces, start=1)
             if len(s.profile) or len(s.comparison)]
    if not drawn:
        raise FormatError(fs_path, 0, "no free-surface table in the file")
    if sets is not None:
        chosen = {int(n) for n in sets}
        drawn = [(i, s) for i, s in drawn if (i if s.number is None else s.number) in chosen]
        missing = sorted(chosen - {i if s.number is None else s.number for i, s in drawn})
        if missing:
            raise ValueError(f"no free-surface table for set {', '.join(map(str, missing))} in "
                             f"{fs_path}")
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for index, surface in drawn:
        figure = surface_figure(surface, index,
                                report=None if report is None else report[index - 1])
        name = os.path.join(out_dir, f"{surface_name(surface, index)}.{fmt}")
        figure.savefig(name, format=fmt)
        written.append(name)
        # A figure's artists refer to one another: only the cycle collector frees them. The
        # young generations hold this figure alone, and are quick to go through.
        del figure
        gc.collect(1)
    return written


def _label(column):
    return LABELS.get(column, column)


def _format_value(value):
    return f"{value:g}"


def _chart_frame(data):
    """The data of a chart, and whether its L1_L was worked out from a .dat's 6 digits."""
    import pandas

    if hasattr(data, "data") and not isinstance(data, pandas.DataFrame):
        data = data.data
    elif isinstance(data, (str, os.PathLike)):
        data = read_dat(data)
    if "L1_L" not in data.columns and {"L1_h", "L_h"} <= set(data.columns):
        data = data.assign(L1_L=[float(f"{v:.6g}") for v in data["L1_h"] / data["L_h"]])
        return data, True
    return data, False


def chart_data(data):
    """The data of a chart as a DataFrame: a Run, a DataFrame or the path of a .dat file.

    A Run's data carries the deck's exact L1_L. A .dat file carries L1/h only: L1_L is then
    L1_h / L_h rounded to the 6 digits of the file.
    """
    return _chart_frame(data)[0]


MAX_LEVELS = 12  # more values of by= than this are a continuous quantity
AGGREGATES = ("mean", "median", "min", "max")
# L1/h and L/h are printed to 6 digits: the L1/L worked out from them wanders by this much.
_PRINTED_SPREAD = 2e-5


def _levels(data, by, by_bins):
    """The groups of the chart: [(label, rows)]."""
    if not by:
        return [(None, data)]
    if by_bins is None:
        for column in by:
            count = data[column].nunique()
            if count > MAX_LEVELS:
                raise ValueError(f"by={column!r} has {count} different values, too many for "
                                 f"one curve each: pass by_bins=K to bin them into K levels")
        groups = sorted(data.groupby(by if len(by) > 1 else by[0]), key=lambda g: g[0])
        return [(", ".join(f"{_label(c)} = {_format_value(v)}"
                           for c, v in zip(by, key if len(by) > 1 else (key,))), group)
                for key, group in groups]
    if len(by) > 1:
        raise ValueError("by_bins bins one by= column, not several")
    import pandas

    bins = pandas.cut(data[by[0]], int(by_bins), include_lowest=True)
    return [(f"{_label(by[0])} in ({_format_value(i.left)}, {_format_value(i.right)}]", group)
            for i, group in data.groupby(bins, observed=True)]


def _varies(values, printed):
    if not printed:
        return values.nunique() > 1
    low, high = values.min(), values.max()
    return high - low > _PRINTED_SPREAD * max(abs(low), abs(high))


def _unlike(groups, inputs, printed_l1):
    """The inputs that vary within a curve, in the order of the columns."""
    return [n for n in inputs
            if any(_varies(group[n], printed_l1 and n == "L1_L") for _, group in groups)]


def design_chart(data, x, y, by=None, title=None, ax=None, kind="line", logx=False,
                 logy=False, by_bins=None, aggregate=None):
    """A chart of column y against column x, one curve (or colour) per level of column by.

    Parameters
    ----------
    data : Run, DataFrame or path
        A Run (its exact data), a DataFrame like Run.data or read_dat's, or a .dat file.
    x, y : str
        Columns along the axes, e.g. "L_h" and "qc_kh".
    by : str or list of str, optional
        One curve per value of this column (or combination of these columns); a column of
        more than 12 values needs by_bins.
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
    aggregate : {"mean", "median", "min", "max"} or callable, optional
        Draws this of the y values at each x of a curve, over the sets that differ in other
        inputs. Without it, a line through sets that differ in an input (a ratio or a setting)
        other than x and by is refused: it would zig-zag between unlike sets.

    Returns
    -------
    matplotlib.axes.Axes or matplotlib.figure.Figure
        The Axes given as ax, drawn into; else a new Figure.

    Raises
    ------
    ValueError
        An unknown column, kind or aggregate, too many levels of by, no set to draw, or a
        line through sets that differ in other inputs (the message names them).
    """
    data, printed_l1 = _chart_frame(data)
    if kind not in ("line", "scatter"):
        raise ValueError(f"kind must be 'line' or 'scatter', not {kind!r}")
    if not (aggregate is None or callable(aggregate) or aggregate in AGGREGATES):
        raise ValueError(f"aggregate must be one of {', '.join(AGGREGATES)} or a function, "
                         f"not {aggregate!r}")
    by = [] if by is None else [by] if isinstance(by, str) else list(by)
    for column in [x, y] + by:
        if column not in data.columns:
            raise ValueError(f"no column {column!r}; the columns are "
                             f"{', '.join(map(str, data.columns))}")
    failed = int(data["failed"].sum()) if "failed" in data.columns else 0
    good = data[~data["failed"]] if failed else data
    good = good[good[x].notna() & good[y].notna()]
    if not len(good):
        raise ValueError(f"no set to draw: {len(data)} sets, {failed} of them failed")
    groups = _levels(good, by, by_bins)
    inputs = [n for n in RATIOS + SETTING_NAMES
              if n in good.columns and n not in [x, y] + by]
    unlike = _unlike(groups, inputs, printed_l1) if kind == "line" or aggregate else []
    if unlike and aggregate is None:
        raise ValueError(f"the sets of one curve differ in {', '.join(unlike)} as well as in "
                         f"{x}: a line through them would zig-zag; pass by=[...] (a curve for "
                         f"each value), aggregate= (one of {', '.join(AGGREGATES)}) or "
                         f"kind='scatter'")
    axes = _axes(ax, (7, 4.5))
    for label, group in groups:
        if aggregate is not None:
            group = group.groupby(x, as_index=False)[y].agg(aggregate)
        if kind == "line":
            group = group.sort_values(x)
            axes.plot(group[x].to_numpy(), group[y].to_numpy(), marker="o", markersize=3,
                      label=label)
        else:
            axes.scatter(group[x].to_numpy(), group[y].to_numpy(), s=8, label=label)
    fixed = {n: good[n].iloc[0] for n in RATIOS
             if n in good.columns and n not in [x, y] + by and good[n].nunique() == 1}
    heading = title or f"{_label(y)} against {_label(x)}"
    notes = [_ratios_text(fixed)] if fixed else []
    if unlike:
        how = aggregate if isinstance(aggregate, str) else getattr(aggregate, "__name__", "")
        notes.append(f"{how or 'aggregate'} over {', '.join(map(_label, unlike))}")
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
    if by:
        axes.legend(title=None)
    return _drawn(axes, ax)
