"""The design search: the value of one ratio at which a result meets a target (vantrel --find),
for one case or a DataFrame of cases, in ratios or in units."""

import hashlib
import io
import json
import math
import numbers
import os
import typing

from . import process
from .deck import RATIOS, RESULTS, Deck, check_set, set_error
from .binary import RunTimeout, VantrelError, VantrelWarning, find_binary
from .program import place, program_message, set_aside
from .settings import describe

if typing.TYPE_CHECKING:
    import pandas

FIND_TABLE = ".find.csv"
SAMPLES_TABLE = ".samples.csv"


def _pair(what, value, example):
    if not isinstance(value, (tuple, list)) or len(value) != 2:
        raise ValueError(f"{what} must be a pair such as {example}, not {value!r}")
    return tuple(value)


def _real(what, value):
    value = process.plain(value)
    if isinstance(value, bool) or not isinstance(value, numbers.Real) or \
            not math.isfinite(value):
        raise ValueError(f"{what} must be a finite number, not {value!r}")
    return float(value)


class _Question:
    """The search asked in the names of the program: the ratio, the result, and per case the
    range, the target value and the four other ratios; in units, the scales of each case."""

    def __init__(self, ratio, target, span, cases, labels, units, binary):
        self.units = units or {}
        self.table = None
        result, value = _pair("target", target, "('qc_kh', 0.3)")
        if ratio not in RATIOS or result not in RESULTS or self.units or \
                any("h" in c for c in cases) or \
                any(isinstance(v, tuple) or hasattr(v, "units") for c in cases for v in c.values()):
            from .units import Units
            self.table = Units(binary)
        # The physical names of the unknown and the result, and whether they were asked by them
        # (then their numbers are in units[name]; a pair or a quantity is in units anyway).
        self.physical = self.result_physical = None
        self.named = set()
        if self.table is not None:
            if ratio in self.table.physical:
                self.named.add(ratio)
                self.physical, ratio = ratio, self.table.physical[ratio]["ratio"]
            else:
                self.physical = self.table.of_ratio.get(ratio)
            if result in self.table.physical:
                self.named.add(result)
                self.result_physical, result = result, self.table.physical[result]["ratio"]
            else:
                self.result_physical = self.table.of_ratio.get(result)
        if ratio not in RATIOS:
            raise ValueError(f"the unknown must be one of {', '.join(RATIOS)} (or in units L, B, "
                             f"L1, b, h1), not {ratio!r}")
        if result not in RESULTS:
            raise ValueError(f"the target's result must be one of {', '.join(RESULTS)} (or in "
                             f"units qc, qci, hf, qd), not {result!r}")
        self.ratio, self.result = ratio, result
        low, high = _pair("range", span, "(3, 300)")
        self.cases = []
        for label, case in zip(labels or [None] * len(cases), cases):
            where = f"case {label!r}: " if labels is not None else ""
            try:
                self.cases.append(self._case(case, low, high, value))
            except ValueError as error:
                raise ValueError(where + str(error)) from None

    def _case(self, case, low, high, value):
        """(ratios of the case, low, high, target) in the program's names."""
        physical = {n: v for n, v in case.items() if self.table and n in self.table.physical}
        if self.physical is not None:
            if self.physical in physical:
                raise ValueError(f"{self.physical} is the unknown: it takes no fixed value")
            for name, entry in self.table.physical.items():
                if name in physical and self.physical in entry["over"]:
                    raise ValueError(f"{name} is given as a length over {self.physical}, the "
                                     f"unknown: give {entry['ratio']} instead")
        if self.table is not None:
            ratios = self.table.to_ratios(case, self.units)
            bounds = [self._ratio_of(self.physical, v, case) for v in (low, high)]
            target = self._ratio_of(self.result_physical, value, case)
        else:
            ratios, bounds, target = dict(case), [low, high], value
        ratios = {n: v for n, v in ratios.items() if n in RATIOS}
        missing = [n for n in RATIOS if n != self.ratio and n not in ratios]
        if missing:
            raise ValueError(f"the search needs the four ratios other than {self.ratio}: "
                             f"{', '.join(missing)} missing")
        low, high = (_real(f"the range's {end}", b) for end, b in zip(("low", "high"), bounds))
        return ratios, low, high, _real("the target's value", target)

    def _ratio_of(self, name, value, case):
        """The ratio of a value given in units (of the unknown or the target), else the value."""
        if name is None or not (isinstance(value, tuple) or hasattr(value, "units") or
                                name in self.named):
            return value
        ratio = self.table.physical[name]["ratio"]
        return self.table.to_ratios(dict(case, **{name: value}), self.units)[ratio]


def _placeholder(ratios, name, low, high, described):
    """A value of the unknown that the reader accepts beside the other four (the search does
    not use it): from the range where one is accepted, else one within the ratio's bounds."""
    index = RATIOS.index(name)
    middle = math.sqrt(low * high) if low > 0 else (low + high) / 2
    safe = {"L_h": 1e20, "B_h": 1.0, "L1_L": 1e-9, "h1_h": 0.0}
    candidates = [high, low, middle, safe.get(name)]
    if name == "b_h":
        candidates.append(ratios["L_h"] * (1 - ratios["L1_L"]) / 2)
    for value in candidates:
        if value is None:
            continue
        values = [ratios.get(n, value) for n in RATIOS]
        values[index] = value
        if described.ratio_error(values) is None:
            return value
    return high  # the program rejects the set, and says why


def find(ratio: str, target: tuple, range: tuple, cases: "pandas.DataFrame" = None, *,
         units: dict = None, settings: dict = None, tolerance: float = None,
         refine: bool = False, jobs: int = None, binary=None, workdir=None, name: str = "find",
         keep: bool = False, timeout: float = None, progress=True,
         **fixed) -> "pandas.DataFrame":
    """Finds every value of one ratio within a range at which a result meets a target.

    Runs ``vantrel --find RATIO=LO:HI --target RESULT=VALUE`` on a deck of one set per case,
    on all cores, and reads its find table (NAME.find.csv) and samples table
    (NAME.samples.csv), checked against the run record.

    Parameters
    ----------
    ratio : str
        The unknown: L_h, B_h, L1_L, b_h or h1_h; in units L, B, L1, b or h1 (its range then
        in units too, and L1 needs L).
    target : (str, float)
        The result and its value: ('qc_kh', 0.3), ('hf_h', 0.95); in units ('qc', (0.05,
        'm3/day/m')) or ('hf', (1.2, 'm')), with h (and k for a discharge) among the fixed
        values.
    range : (float, float)
        The unknown's range, LO below HI; in units a pair of (value, unit) pairs or pint
        quantities, or numbers in units[ratio].
    cases : pandas.DataFrame, optional
        One case a row: the fixed values by column (ratios, or lengths and k in units); its
        other columns (a case id) come back with the case's rows, and its index is theirs.
    units : dict, optional
        The unit of each value given as a plain number (``{'h': 'm', 'L': 'ft'}``), and of
        each value shown in units (by default that of h's system, m or ft).
    settings : dict, optional
        The settings of the search by the Deck's names (accuracy, seepage_accuracy,
        max_main_iterations, points); trace, free_surfaces and comparison do not apply.
    tolerance : float, optional
        Relative tolerance of the ratio at a root (--tolerance; the program's default 1e-6).
    refine : bool
        Repeats the search at finer settings until each root is resolved (--refine).
    jobs, binary, workdir, name, keep, timeout, progress
        As for run: the threads (all by default), the program, where it runs (a temporary
        directory removed after reading), the name of its files, keeping the directory, the
        seconds it may take, and the sets shown done.
    **fixed
        The values common to every case: the four ratios other than the unknown (B_h=1,
        L1_L=0.5, ...) or, in units, lengths as (value, unit) pairs or pint quantities (h=(2,
        'm'), b=(2, 'm')) and the conductivity k.

    Returns
    -------
    pandas.DataFrame
        A row per root, interval or jump of each case, or one ``none`` row: the cases'
        own columns, then the find table's (set, line, kind, RATIO, RATIO_end, RATIO_low,
        RATIO_high, resolved, error, RESULT, the other three results, case, passes, note),
        and jitter: whether RESULT jitters between neighbouring inputs there, as the
        program's error estimate tells it at the search's settings (Run.error_estimate: 9
        values spaced 1e-4 along each of the five ratios, a second difference above a unit of
        the sixth significant digit along any of them), NA where it cannot tell. With h
        given, the unknown (L, L_end, L_low, L_high), the results (qc, qci, hf, qd; the
        discharges with k) and the target's error (qc_error, ...) follow in units, which
        ``attrs["units"]`` names. ``attrs["samples"]`` holds the samples table
        (NAME.samples.csv) indexed by case: each pass's samples (set, line, pass, answer, RATIO,
        the four results, case, passes, status), the pass of the rows marked by ``answer``.

    Raises
    ------
    ValueError
        A malformed question: a target that is not a (result, value) pair, an unknown ratio or
        result, values missing or given twice, a case whose other four ratios the program
        rejects (named by its index); and the program's own refusal (status 2: LO
        not below HI, a range wholly outside the ratio's bounds), in its words.
    VantrelError
        Status 1, a run that did not end complete, or a find or samples table that is not the
        one its run record lists.
    """
    import pandas

    jobs, timeout = process.jobs_option(jobs), process.seconds(timeout)
    if cases is None:
        rows, index, own = [dict(fixed)], [0], None
    else:
        if not isinstance(cases, pandas.DataFrame):
            raise TypeError(f"cases must be a DataFrame, not {type(cases).__name__}")
        rows = [dict(fixed, **{k: process.plain(v) for k, v in r.items()})
                for r in cases.to_dict("records")]
        index, own = list(cases.index), cases
    question = _Question(ratio, target, range, rows, index if own is not None else None, units,
                         binary)
    described = describe(binary)
    # One search per range and target: in units these may differ from case to case.
    groups = {}
    for number, (ratios, low, high, value) in enumerate(question.cases):
        groups.setdefault((low, high, value), []).append(number)
    frames, sampled = [], []
    for count, ((low, high, value), numbers_) in enumerate(groups.items()):
        deck = Deck(**(settings or {}), binary=binary)
        for number in numbers_:
            ratios = dict(question.cases[number][0])
            ratios.setdefault(question.ratio,
                              _placeholder(ratios, question.ratio, low, high, described))
            where = f"case {index[number]!r}: " if cases is not None else ""
            deck.add_set(*check_set(ratios, where, described))
        lines = {line: numbers_[i] for i, line in enumerate(
            n for n, (_, set_index) in enumerate(deck._lines(), start=1) if set_index is not None)}
        options = [f"--find={question.ratio}={low!r}:{high!r}",
                   f"--target={question.result}={value!r}"]
        options += [f"--tolerance={_real('tolerance', tolerance)!r}"] if tolerance is not None \
            else []
        options += ["--refine"] if refine else []
        options += [] if jobs is None else [f"--jobs={jobs}"]
        tables = _search(deck, options, workdir, name if count == 0 else f"{name}-{count + 1}",
                         keep, binary, timeout, progress)
        for table, kept in zip(tables, (frames, sampled)):
            table.insert(0, "_case", table["line"].map(lines))
            kept.append(table)
    found, samples = (pandas.concat(kept).sort_values("_case", kind="stable")
                      .reset_index(drop=True) for kept in (frames, sampled))
    found["jitter"] = _jitter(found, question, settings, jobs, binary, timeout, described)
    frame = _frame(found, question, rows, index, own)
    samples.index = pandas.Index([index[c] for c in samples.pop("_case")])
    frame.attrs["samples"] = samples
    return frame


def _jitter(found, question, settings, jobs, binary, timeout, described):
    """For each root, interval start or jump, whether the target's result jitters between
    neighbouring inputs there, as the program's error estimate tells it (RESULT_jitter of
    vantrel --error-estimate, at the search's settings); NA where it cannot tell or the row has
    no value inside the reader's bounds."""
    import pandas

    from .runner import run

    deck = Deck(**dict(settings or {}, free_surfaces=0, comparison=0), binary=binary)
    rows = []
    for row, (case, x) in enumerate(zip(found["_case"], found[question.ratio])):
        ratios = dict(question.cases[case][0], **{question.ratio: x})
        if math.isfinite(x) and set_error(ratios, described) is None:
            rows.append(row)
            deck.add_set(**{n: ratios[n] for n in RATIOS})
    flags = pandas.array([pandas.NA] * len(found), dtype="boolean")
    if not rows:
        return flags
    with run(deck, jobs=jobs, binary=binary, timeout=timeout, progress=False,
             error_estimate=True) as solved:
        jitters = solved.errors_table()[question.result + "_jitter"]
    for row, flag in zip(rows, jitters):
        flags[row] = flag
    return flags


def _search(deck, options, workdir, name, keep, binary, timeout, progress):
    """The find and samples tables of one --find run on deck, read as the run record lists
    them."""
    program = find_binary(binary)
    with place(deck, workdir, name, keep, binary, also=(FIND_TABLE, SAMPLES_TABLE)) as where:
        meter = process.Progress(progress, len(where.deck))
        try:
            status, stdout, stderr = process.execute(
                [program, *options, "--", *where.args], where.cwd, timeout,
                on_sets=lambda seen: meter.update(seen - 1))
        except process.Expired as expired:
            partial = set_aside(where.outputs)
            raise RunTimeout(f"vantrel --find did not finish within {timeout:g} s and was "
                             f"stopped", None, process.decode(expired.stdout),
                             process.decode(expired.stderr), None, partial) from None
        finally:
            meter.close()
        stdout, stderr = process.decode(stdout), process.decode(stderr)
        if status == 2:
            raise ValueError(" ".join(stderr.split()) or f"vantrel {' '.join(options)}: status 2")
        if status != 0:
            raise VantrelError(program_message(status, stdout, stderr), status, stdout, stderr)
        stem = os.path.join(where.cwd, name)
        data, samples = (_recorded(stem, table, role, len(where.deck), len(where.deck.rejected),
                                   status, stdout, stderr)
                         for table, role in ((FIND_TABLE, "find"), (SAMPLES_TABLE, "samples")))
    return (_read(data, ("kind", "case", "note"), "resolved"),
            _read(samples, ("case", "status"), "answer"))


def _read(data, texts, flag):
    """A table of the search with every digit: its texts as read, `flag` true or false, the rest
    numbers (NaN where empty)."""
    import pandas

    table = pandas.read_csv(io.BytesIO(data), float_precision="round_trip",
                            keep_default_na=False, dtype={n: str for n in (*texts, flag)})
    for column in table.columns:
        if column not in texts and column != flag and table[column].dtype == object:
            table[column] = pandas.to_numeric(table[column].replace("", float("nan")))
    table[flag] = table[flag].astype(str) == "true"
    return table


def _recorded(stem, table, role, accepted, rejected, status, stdout, stderr):
    """The bytes of the table NAME+table, once the run record says the search ended complete
    with these sets and lists the table under `role` as it is."""
    def fail(message):
        raise VantrelError(message, status, stdout, stderr)

    try:
        with open(stem + ".run.json", "rb") as f:
            record = json.loads(f.read())
        with open(stem + table, "rb") as f:
            data = f.read()
    except FileNotFoundError as error:
        fail(f"the search is unfinished: it left no {error.filename}")
    except ValueError as error:
        fail(f"{stem}.run.json is not a run record: {error}")
    if record.get("ended") != "complete":
        fail(f"the search is unfinished: its record says it ended with {record.get('ended')}")
    sets = record.get("sets", {})
    if (sets.get("accepted"), sets.get("rejected")) != (accepted, rejected):
        fail(f"the search read {sets.get('accepted')} sets and rejected {sets.get('rejected')}, "
             f"where vantrel --check reads {accepted} and {rejected}")
    entry = next((e for e in record.get("files", []) if e.get("role") == role), None)
    listed = (entry["size"], entry["sha256"]) if entry else None
    if listed != (len(data), hashlib.sha256(data).hexdigest()):
        fail(f"{stem}{table} is not the {role} table its run record lists")
    return data


def _frame(found, question, rows, index, own):
    """The cases' own columns, the find table's, jitter, and the values in units."""
    import warnings

    import numpy
    import pandas

    cases = found.pop("_case").to_numpy()
    frame = found.reset_index(drop=True)
    if own is not None:
        mine = own.iloc[cases].reset_index(drop=True)
        clash = [c for c in mine.columns if c in frame.columns]
        if clash:
            warnings.warn(f"the cases' column {clash[0]!r} has the name of a column of the find "
                          f"table: the result holds the program's", VantrelWarning, stacklevel=3)
        frame = pandas.concat([mine.drop(columns=clash), frame], axis=1)
    frame.index = pandas.Index([index[c] for c in cases])
    table = question.table
    if table is None or not any("h" in r for r in rows):
        return frame
    ratio, physical = question.ratio, question.physical
    shown, units_of = {}, {}
    for position, case in enumerate(cases):
        row = rows[case]
        scales = {n: row[n] for n in ("h", "k") if n in row}
        fixed = question.cases[case][0]
        values = {}
        for end in ("", "_end", "_low", "_high"):
            ratios = dict(fixed, **{ratio: frame[ratio + end].iat[position]})
            if physical is not None:
                got = table.from_ratios(ratios, scales, question.units)
                if physical in got:
                    values[physical + end] = got[physical]
        results = {n: frame[n].iat[position] for n in RESULTS}
        values.update(table.from_ratios(results, scales, question.units))
        error = {question.result: frame["error"].iat[position]}
        for name, pair in table.from_ratios(error, scales, question.units).items():
            values[name + "_error"] = pair
        for name, (value, unit) in values.items():
            shown.setdefault(name, numpy.full(len(frame), numpy.nan))[position] = value
            units_of[name] = unit
    for name, column in shown.items():
        frame[name] = column
    frame.attrs["units"] = units_of
    return frame
