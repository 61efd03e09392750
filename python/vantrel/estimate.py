"""A run's results checked at finer settings and between neighbouring inputs (Run.error_estimate):
the error the search estimates at a root, and the jitter flag of its roots, for every set."""

import decimal

from . import jitter, process
from .deck import RATIOS, RESULTS, SETTING_NAMES, Deck

# Settings that change no result: left out of the derived deck, which writes no surface or trace.
QUIET = dict(trace=0, free_surfaces=0, comparison=0)


def _tenths(value, steps):
    """value divided by ten steps times in decimal, on its shortest digits (1e-4 gives 1e-5)."""
    return float(decimal.Decimal(repr(value)).scaleb(-steps))


def finer(settings, steps=1):
    """The settings of the search's error estimate: points four times (at most 30000), the pass
    limit twice (at most 10000), A and S a tenth (at least 1e-14), steps times."""
    f = dict(settings)
    for _ in range(steps):
        f["points"] = min(30000, f["points"] * 4)
        f["max_main_iterations"] = min(10000, f["max_main_iterations"] * 2)
    for name in ("accuracy", "seepage_accuracy"):
        f[name] = max(1e-14, _tenths(settings[name], steps))
    return f


def error_estimate(result, jobs=None, binary=None, timeout=None, progress=True):
    """Run.error_estimate: data with the estimated error and the jitter flag of each result."""
    import pandas

    from .program import VantrelError
    from .runner import run
    from .settings import describe

    if result.record is None:
        raise VantrelError("the error estimate needs the run's results table with every digit: "
                           "this run has no run record (a Run made by hand)")
    described = describe(binary)
    program = f"{described.program} {described.version}"
    if result.version not in (None, program):
        raise VantrelError(f"the run was made by {result.version}, the estimate would be made "
                           f"by {program}: give the same program as binary")
    data = result.data
    deck = Deck(binary=binary)
    fine, lines = {}, {}  # by set number: the fine set's index; the first index of each line
    for number, row in data.iterrows():
        if row["failed"]:
            continue
        ratios = {n: float(row[n]) for n in RATIOS}
        own = {n: process.plain(row[n]) for n in SETTING_NAMES if n in data.columns}
        own = {**described.defaults, **own, **QUIET}
        fine[number] = len(deck)
        deck.add_set(**ratios, **finer(own))
        lines[number] = []
        for name in RATIOS:
            sets = jitter.line(ratios, name, described)
            lines[number].append(None if sets is None else len(deck))
            for s in sets or ():
                deck.add_set(**s, **own)
    frame = data.copy()
    errors = {r: pandas.Series(float("nan"), index=data.index) for r in RESULTS}
    flags = {r: pandas.array([pandas.NA] * len(data), dtype="boolean") for r in RESULTS}
    if len(deck):
        with run(deck, jobs=jobs, binary=binary, timeout=timeout, progress=progress,
                 name="estimate") as solved:
            again = solved.data
        failed = again["failed"].to_numpy()
        position = {n: i for i, n in enumerate(data.index)}
        for r in RESULTS:
            values = again[r].to_numpy()
            for number, at in fine.items():
                errors[r][number] = abs(values[at] - data.at[number, r])
                seen = [jitter.jittery(values[f:f + jitter.POINTS]) for f in lines[number]
                        if f is not None and not failed[f:f + jitter.POINTS].any()]
                if any(seen) or len(seen) == len(RATIOS):
                    flags[r][position[number]] = any(seen)
    for r in RESULTS:
        frame[r + "_error"] = errors[r]
    for r in RESULTS:
        frame[r + "_jitter"] = flags[r]
    return frame
