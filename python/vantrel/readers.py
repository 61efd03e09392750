"""Readers of the program's text files from elsewhere: .dat, .out, .fs and .trc.

A run of the package takes its results from the tables the program writes with --tables;
these readers are for the files of runs without them. A file as the program writes it is
read a stretch at a time by patterns (whole.py); any other, line by line here, which checks
it against what the program writes (each line, each report block's fields, each table's
fixed rows, header and row count, the set numbers in order, and the final line feed of the
files that always end in one) and names the file and line of the first fault. What a
file alone cannot show: a .dat or .trc cut right after a line feed (fewer sets or passes),
and a cut inside the last number of a file that ends without a line feed, which the program
leaves only where a failure stopped the last set's table (cut_last=True accepts that).
"""

import dataclasses
import gc
import itertools
import os
import re
import typing

import numpy

from . import whole
from .records import Records

if typing.TYPE_CHECKING:  # for the annotations; imported where used, as it is slow to import
    import pandas

DAT_HEADER = whole.DAT_HEADER.decode().rstrip("\n")
DAT_COLUMNS = ("set", "L_h", "B_h", "L1_h", "b_h", "h1_h", "qc_kh", "qci_kh", "hf_h", "qd_kh")
TRC_HEADER = "i   tc   tf  tg  ti  qc_kh   qci_kh  hf_h  qd_kh  I3   I4   I9  I10"
TRC_COLUMNS = ("i", "tc", "tf", "tg", "ti", "qc_kh", "qci_kh", "hf_h", "qd_kh",
               "I3", "I4", "I9", "I10")
SEPARATOR = "   "

# A real as the program's number format writes it: digits, a fraction, an exponent, nan, inf.
REAL = r"-?(?:\d+(?:\.\d+)?(?:e[+-]\d+)?|nan|inf)"
_REAL = re.compile(REAL + r"\Z")
_INT = re.compile(r"-?\d+\Z")
_ROW = re.compile(f"{REAL}   {REAL}" + r"\Z")
_ROWS = re.compile(f"(?:{REAL}   {REAL}(?:\n{REAL}   {REAL})*)?")  # rows joined

REPORT_FIELDS, INTEGER_FIELDS = whole.REPORT_FIELDS, whole.INTEGER_FIELDS
_POINT_F = {"Point F lies between C & E.": "CE", "Point F lies between G & I.": "GI"}
_GHI_HEADERS = {"   xh/L2   yh/(h-h1)": "yh/(h-h1)", "   xh/L2   yh/h": "yh/h"}
_REPORT_ROWS = ("0.0   0.0", "1.0   1.0")  # the fixed first and last rows of a report table
_FS_ROWS = ("0.0   1.0", "1.0   0.0")  # of a .fs table
SURFACE_FRACTIONS = whole.SURFACE_FRACTIONS


class FormatError(ValueError):
    """A file is not, or not completely, what the program writes; names the file and line."""

    def __init__(self, path, line, message):
        path = path.path if isinstance(path, Snapshot) else path
        where = f"{path}:{line}" if line else f"{path}"
        super().__init__(f"{where}: {message}")
        self.path, self.line = path, line


class Snapshot(os.PathLike):
    """A file's bytes as read once, under its path: a reader given one parses these bytes."""

    def __init__(self, path, data):
        self.path, self.data = os.fspath(path), data

    def __fspath__(self):
        return self.path

    def __str__(self):
        return self.path


def _bytes(path):
    if isinstance(path, Snapshot):
        data = path.data
    else:
        with open(path, "rb") as f:
            data = f.read()
    if not data.isascii():
        raise FormatError(str(path), 0, "not a text file written by vantrel")
    return data


class Lines:
    """The lines of a file with a cursor, for parsers that name the line of a fault. The file
    is split into lines a piece at a time, and the lines passed are dropped: memory stays near
    the file's size."""

    PIECE = 1 << 23  # bytes split into lines at a time

    def __init__(self, path, data):
        self.path = str(path)
        self.data, self.split_to = data, 0  # the bytes, and how far they are split
        self.ends_in_feed = not data or data.endswith(b"\n")
        self.lines, self.index, self.base = [], 0, 0  # base: the lines dropped before

    def _more(self):
        """Splits the next piece of the file into lines, dropping those passed; False at the
        file's end."""
        data, at = self.data, self.split_to
        if at >= len(data):
            return False
        stop = data.find(b"\n", at + self.PIECE)
        stop = len(data) if stop < 0 else stop + 1
        piece = data[at:stop].decode("ascii").split("\n")
        if data[stop - 1:stop] == b"\n":
            piece.pop()  # after the line feed that ends the piece's last line
        del self.lines[:self.index]
        self.base += self.index
        self.index = 0
        self.lines += piece
        self.split_to = stop
        return True

    def need(self, count):
        """Whether count lines from the cursor on are there (split as needed)."""
        while len(self.lines) - self.index < count:
            if not self._more():
                return False
        return True

    def number(self):
        """The number of the line last taken."""
        return self.base + self.index

    def at_end(self):
        return not self.need(1)

    def peek(self):
        return self.lines[self.index] if self.need(1) else None

    def take(self, what):
        if not self.need(1):
            self.fail(f"the file ends where {what} should follow", self.number() + 1)
        self.index += 1
        return self.lines[self.index - 1]

    def skip_blank(self):
        while self.need(1) and self.lines[self.index] == "":
            self.index += 1

    def fail(self, message, line=None):
        raise FormatError(self.path, self.number() if line is None else line, message)

    def unexpected(self):
        self.index += 1
        self.fail(f"unexpected line: {self.lines[self.index - 1]!r}")

    def cut(self):
        """Refuses a file whose last line lacks its line feed: the file was cut."""
        if not self.ends_in_feed:
            self.fail("the last line has no line feed: the file was cut", self.end_line())

    def expect(self, text):
        line = self.take(repr(text))
        if line != text:
            self.fail(f"expected {text!r}, found {line!r}")

    def real(self, text):
        if not _REAL.match(text):
            self.fail(f"not a number: {text!r}")
        return float(text)

    def labelled(self, label, integer=False):
        line = self.take(repr(label))
        if not line.startswith(label):
            self.fail(f"expected {label!r}, found {line!r}")
        value = line[len(label):]
        if integer:
            if not _INT.match(value):
                self.fail(f"not an integer: {value!r}")
            return int(value)
        return self.real(value)

    def table(self, fixed):
        """The rows of a table from its fixed first row on, up to its fixed last row or the
        first other line: an n x 2 array, and whether it ends in its fixed last row."""
        first, last = fixed
        if self.peek() != first:
            self.expect(first)
        # Mostly the rows up to the next fixed last row are the table's, checked at once.
        while True:
            try:
                end = self.lines.index(last, self.index + 1)
                break
            except ValueError:
                if not self._more():
                    end = None
                    break
        start, lines = self.index, self.lines
        closed = end is not None and _ROWS.fullmatch("\n".join(lines[start + 1:end])) is not None
        if closed:
            self.index = end + 1
        else:  # a table stopped short, or a fault: row by row
            self.index += 1
            while self.index < len(lines):
                line = lines[self.index]
                if line != last and not _ROW.match(line):
                    break
                self.index += 1
                if line == last:
                    closed = True
                    break
        words = " ".join(lines[start:self.index]).split()
        return numpy.fromiter(map(float, words), float, len(words)).reshape(-1, 2), closed

    def end_line(self):
        """The number of the file's last line."""
        return self.data.count(b"\n") + (not self.ends_in_feed)


def _check_numbers(path, numbers, line_of, consecutive):
    """Refuses set numbers out of order or repeated, and with consecutive (each set has its
    place in the file) one missing; line_of(k) is the line of the k-th number."""
    numbers = numpy.asarray(numbers, dtype=numpy.int64)
    steps = numpy.diff(numbers)
    bad = numpy.flatnonzero(steps != 1 if consecutive else steps <= 0)
    if len(bad):
        k = int(bad[0]) + 1
        number, before = int(numbers[k]), int(numbers[k - 1])
        why = ("repeated" if number == before else "out of order" if number < before
               else f"{before + 1} missing" if number == before + 2
               else f"{before + 1} to {number - 1} missing")
        raise FormatError(str(path), line_of(k),
                          f"set {number} follows set {before}: set numbers {why}")


def read_dat(path) -> "pandas.DataFrame":
    """Reads a data file (.dat) into a DataFrame, one row per set, with a boolean failed column.

    Parameters
    ----------
    path : path
        The .dat file.

    Returns
    -------
    pandas.DataFrame
        The columns set (int64), L_h, B_h, L1_h, b_h, h1_h, qc_kh, qci_kh, hf_h, qd_kh
        (float64, as printed: 6 digits) and failed (bool).

    Raises
    ------
    FormatError
        A line that is not a data line, set numbers not one after another, or a last line
        without its line feed (a cut file). A file cut right after a line feed reads as
        fewer sets.
    """
    import pandas

    data = _bytes(path)
    try:
        values, failed = whole.read_dat(data)
    except whole.NotWhole:
        values, failed = _dat_lines(Lines(path, data))
    frame = pandas.DataFrame(values[:, 1:], columns=list(DAT_COLUMNS[1:]))
    frame.insert(0, "set", values[:, 0].astype("int64"))
    frame["failed"] = failed
    return frame


def _dat_lines(lines):
    """A data file read line by line: its numbers (n x 10) and its failed sets' marks."""
    header = lines.take("the data header")
    if header != DAT_HEADER:
        lines.fail(f"expected the data header {DAT_HEADER!r}, found {header!r}")
    lines.cut()
    rows, failed = [], []
    while not lines.at_end():
        line = lines.take("a data line")
        failed.append(line.endswith("  Error..."))
        fields = (line[: -len("  Error...")] if failed[-1] else line).split(SEPARATOR)
        if len(fields) != 10:
            lines.fail(f"expected 10 values separated by three blanks, found {line!r}")
        if not _INT.match(fields[0]):
            lines.fail(f"not a set number: {fields[0]!r}")
        rows.append([int(fields[0])] + [lines.real(value) for value in fields[1:]])
    values = numpy.array(rows, dtype=float).reshape(-1, 10)
    _check_numbers(lines.path, values[:, 0], lambda k: k + 2, consecutive=True)
    return values, numpy.array(failed, dtype=bool)


_EMPTY = whole.EMPTY_TABLE


def _empty_table():
    return _EMPTY


@dataclasses.dataclass(slots=True)
class SetReport:
    """One set's block of the report (.out): inputs, settings, parameters, results, tables.

    point_f is "CE", "EG" or "GI"; hf_h is None unless F lies between C and E, qci_kh None
    when it does. The tables hold the file's rows, fixed end rows included; they are empty
    when the set wrote none, and profile_cut is True when a failure stopped them short.
    """

    number: int
    failed: bool
    L_h: float
    B_h: float
    L1_L: float
    L1_h: float
    b_h: float
    h1_h: float
    accuracy: float
    points: int
    seepage_accuracy: float
    main_iterations: int
    max_main_iterations: int
    trace: bool
    tc: float
    tg: float
    ti: float
    tf: float
    point_f: str
    I1: float
    I2: float
    I3: float
    I4: float
    I5: float
    I6: float
    I7: float
    I8: float
    I9: float
    I10: float
    qc_kh: float
    hf_h: float
    qci_kh: float
    qd_kh: float
    cde: numpy.ndarray = dataclasses.field(default_factory=_empty_table, repr=False)
    ghi: numpy.ndarray = dataclasses.field(default_factory=_empty_table, repr=False)
    ghi_header: str = None
    comparison_qc_kh: float = None
    comparison: numpy.ndarray = dataclasses.field(default_factory=_empty_table, repr=False)
    profile_cut: bool = False

    def _brief(self):
        ratios = ", ".join(f"{label} = {getattr(self, name):g}" for name, label in (
            ("L_h", "L/h"), ("B_h", "B/h"), ("L1_L", "L1/L"), ("b_h", "b/h"), ("h1_h", "h1/h")))
        result = "failed" if self.failed else f"qc/kh = {self.qc_kh:g}"
        return f"<SetReport {self.number}: {ratios}; {result}>"

    @property
    def integrals(self):
        """I1 to I10 as an array."""
        return numpy.array([getattr(self, f"I{k}") for k in range(1, 11)])


_LABELS = {"cde": "CDE", "ghi": "GHI", "comparison": "comparison"}


def _cut_at_end(lines, what, number):
    lines.fail(f"the file ends inside {what} of set {number}: it was cut (or the last set "
               f"failed while its free surface was computed: cut_last=True reads it)",
               lines.end_line())


def _head_pattern():
    """The pattern of a block's head, its lines joined, from the set number to qd/kh."""
    def field(label, integer=False):
        return re.escape(label) + (r"(-?\d+)\n" if integer else f"({REAL})\\n")

    return re.compile(
        r"Input set no\. (-?\d+)\n(There was error in this set\.\.\.\n)?"
        + "".join(field(label, name in INTEGER_FIELDS) for name, label in REPORT_FIELDS)
        + r"Trace is = (on|off)\n" + "".join(field(f"{n} = ") for n in ("tc", "tg", "ti", "tf"))
        + r"(Point F lies between (?:C & E|G & I)\.\n)?"
        + "".join(field(f"I{k} = ") for k in range(1, 11))
        + field("qc/kh = ") + f"(hf/h|qci/kh) = ({REAL})\\n" + f"qd/kh = ({REAL})" + r"\Z")


_HEAD = _head_pattern()
_HEAD_LINES = 30  # without the lines of an error and of point F
_INTEGER_GROUPS = {2 + k for k, (name, _) in enumerate(REPORT_FIELDS) if name in INTEGER_FIELDS}


def _head(lines):
    """The values of a block's head, matched at once; those of a head that does not match are
    taken line by line, which names the faulty line."""
    lines.need(_HEAD_LINES + 2)
    at, text = lines.index, lines.lines
    count = _HEAD_LINES + (text[at + 1:at + 2] == ["There was error in this set..."])
    point_f = at + count - 13  # where the line on point F stands, when there is one
    count += point_f < len(text) and text[point_f] in _POINT_F
    match = _HEAD.match("\n".join(text[at:at + count]))
    if match is None:
        return _head_by_lines(lines)
    lines.index += count
    groups = match.groups()
    values = [int(groups[0]), groups[1] is not None]
    values += [int(g) if k in _INTEGER_GROUPS else float(g) for k, g in
               enumerate(groups[2:13], start=2)]
    values.append(groups[13] == "on")
    values += map(float, groups[14:18])
    values.append(_POINT_F.get((groups[18] or "").rstrip("\n"), "EG"))
    values += map(float, groups[19:30])
    second = float(groups[31])
    values += [second, None] if groups[30] == "hf/h" else [None, second]
    values.append(float(groups[32]))
    return values


def _head_by_lines(lines):
    number = lines.labelled("Input set no. ", integer=True)
    failed = lines.peek() == "There was error in this set..."
    if failed:
        lines.take("")
    values = [number, failed] + [lines.labelled(label, integer=name in INTEGER_FIELDS)
                                 for name, label in REPORT_FIELDS]
    trace = lines.take("'Trace is = '")
    if trace not in ("Trace is = on", "Trace is = off"):
        lines.fail(f"expected 'Trace is = on' or 'Trace is = off', found {trace!r}")
    values.append(trace == "Trace is = on")
    values += [lines.labelled(f"{name} = ") for name in ("tc", "tg", "ti", "tf")]
    point_f = _POINT_F.get(lines.peek(), "EG")
    if point_f != "EG":
        lines.take("")
    values += [point_f] + [lines.labelled(f"I{k} = ") for k in range(1, 11)]
    values.append(lines.labelled("qc/kh = "))
    if (lines.peek() or "").startswith("hf/h = "):
        values += [lines.labelled("hf/h = "), None]
    else:
        values += [None, lines.labelled("qci/kh = ")]
    values.append(lines.labelled("qd/kh = "))
    return values


def _report_block(lines, cut_last):
    """One set's block of a report, from its line of asterisks; a SetReport, and whether each
    of its tables ends in its fixed last row, by name."""
    lines.expect("*****")
    report = SetReport(*_head(lines))
    number = report.number
    closed = {}
    lines.skip_blank()
    if lines.peek() == "Free Surface CDE...":
        lines.take("")
        lines.expect("   xd/L1     yd/h1")
        report.cde, closed["cde"] = lines.table(_REPORT_ROWS)
        if closed["cde"]:
            lines.skip_blank()
            if lines.peek() == "Free Surface GHI...":
                lines.take("")
                header = lines.take("the GHI header")
                if header not in _GHI_HEADERS:
                    lines.fail(f"expected the GHI column header, found {header!r}")
                report.ghi_header = _GHI_HEADERS[header]
                report.ghi, closed["ghi"] = lines.table(_REPORT_ROWS)
        # A failure stops the profile short: a CDE table without GHI after it, or a GHI table
        # not complete.
        report.profile_cut = not closed.get("ghi", False)
        open_table = next((name for name, done in closed.items() if not done), None)
        if open_table is not None:
            if lines.at_end():
                if not cut_last:
                    _cut_at_end(lines, f"the {_LABELS[open_table]} table", number)
                return report, closed
            if lines.peek() != "":
                lines.unexpected()
        lines.skip_blank()
        if open_table is not None and lines.peek() not in (None, "*****"):
            lines.unexpected()
    if lines.peek() == "Corresponding values without intermediate drain...":
        lines.take("")
        report.comparison_qc_kh = lines.labelled("qc/kh = ")
        lines.expect("Free Surface without intermediate drain...")
        lines.expect("   x/L     y/h")
        report.comparison, closed["comparison"] = lines.table(_REPORT_ROWS)
        if not closed["comparison"]:
            if lines.at_end():
                _cut_at_end(lines, "the comparison table", number)
            lines.unexpected()
        lines.skip_blank()
    if not lines.at_end() and lines.peek() != "*****":
        lines.unexpected()
    return report, closed


def _check_tables(lines, report, closed, points, line):
    """The row counts and abscissas of a set's tables against its surface points (None: each
    complete table against its own row count)."""
    for name, done in closed.items():
        table = getattr(report, name)
        if points is None and not done:
            continue
        n = len(table) - 1 if points is None else points
        count = len(table)
        wrong = count != n + 1 if done else count > n
        if not wrong:
            expected = whole.fractions(n)[:count]
            # One of the two is rounded to 6 digits.
            wrong = not (numpy.abs(table[:, 0] - expected) <= 6e-6 * numpy.abs(expected)).all()
        if wrong:
            lines.fail(f"set {report.number}'s {_LABELS[name]} table: {count} rows, where {n} "
                       f"surface points give {n + 1} rows at fixed abscissas", line)


def read_out(path, surface_points=None, cut_last: bool = False) -> list:
    """Reads a report file (.out) into a list of SetReport, one per set in file order.

    Parameters
    ----------
    path : path
        The .out file.
    surface_points : int or sequence of int, optional
        The N setting of all sets, or of each in file order: every table must then have
        N + 1 rows at the abscissas of N points. Without it, each complete table is checked
        against its own row count.
    cut_last : bool
        Accepts a free-surface table that stops short at the very end of the file, as a
        failure in the last set's free surface leaves it. A table stopped short by a
        failure before another set's block is always accepted (profile_cut).

    Raises
    ------
    FormatError
        The file and line of the first fault, including a file that ends inside a table and
        set numbers not one after another.
    """
    data = _bytes(path)
    if surface_points is not None and not hasattr(surface_points, "__len__"):
        surface_points = itertools.repeat(surface_points)

    def points():
        return None if surface_points is None else iter(surface_points)

    # The reports make no reference cycles: the collector, which would go through all of them
    # again and again as they grow in number, is paused meanwhile.
    collecting = gc.isenabled()
    gc.disable()
    try:
        try:
            return Records(whole.read_out(SetReport, data, points(), cut_last))
        except whole.NotWhole:
            return _out_lines(Lines(path, data), points(), cut_last)
    finally:
        if collecting:
            gc.enable()


def _out_lines(lines, points, cut_last):
    """A report read line by line."""
    reports, starts = [], []
    lines.skip_blank()
    while not lines.at_end():
        # A block's line: that of the blank line before its asterisks, where it starts.
        start = max(lines.number() - 1, 1)
        report, closed = _report_block(lines, cut_last)
        n = None
        if points is not None:
            n = next(points, None)
            if n is None:
                lines.fail("more sets than surface points given", start)
            n = int(n)
        _check_tables(lines, report, closed, n, start)
        reports.append(report)
        starts.append(start)
        lines.skip_blank()
    _check_numbers(lines.path, [r.number for r in reports], lambda k: starts[k] + 3,
                   consecutive=True)
    return Records(reports)


def report_frame(reports):
    """The scalar fields of SetReports as a DataFrame, one row per set."""
    import pandas

    skip = {"cde", "ghi", "comparison"}
    columns = [f.name for f in dataclasses.fields(SetReport) if f.name not in skip]
    rows = [[getattr(r, c) for c in columns] for r in reports]
    return pandas.DataFrame(rows, columns=columns)


@dataclasses.dataclass(slots=True)
class Surface:
    """A set's free surface and its comparison without the intermediate drain (x/L, 1 - y/h).

    number is None when the file names no set (profiles switched off) and no report was given.
    """

    number: int
    profile: numpy.ndarray = dataclasses.field(default_factory=_empty_table)
    comparison: numpy.ndarray = dataclasses.field(default_factory=_empty_table)

    def _brief(self):
        tables = [f"{kind} {len(rows)} rows" for kind, rows in
                  (("profile", self.profile), ("comparison", self.comparison)) if len(rows)]
        return f"<Surface {self.number}: {', '.join(tables) or 'no table'}>"


def _fs_tables(lines, cut_last):
    """The tables of a .fs file in order, as lists: the set numbers of the profiles (None for
    a comparison), the rows, whether each ends in its fixed last row, and the line where each
    starts."""
    numbers, tables, closes, starts = [], [], [], []
    while True:
        lines.skip_blank()
        if lines.at_end():
            return numbers, tables, closes, starts
        line = lines.take("")
        if line.startswith("Set No. "):
            if not _INT.match(line[len("Set No. "):]):
                lines.fail(f"bad set number: {line!r}")
            number = int(line[len("Set No. "):])
            starts.append(max(lines.number() - 2, 1))
            lines.expect("x/L     (1-y/h)")
        elif line == "Free Surf. W/o Int. drain...":
            number = None
            starts.append(max(lines.number() - 1, 1))
            lines.expect("x/L     1-y/h")
        else:
            lines.fail(f"unexpected line: {line!r}")
        rows, closed = lines.table(_FS_ROWS)
        if not closed and lines.at_end() and (number is None or not cut_last):
            what = "a comparison table" if number is None else "the profile"
            _cut_at_end(lines, what, "unnamed" if number is None else number)
        # A blank line follows a table, or, with the profiles switched off, the next comparison.
        if not lines.at_end() and lines.peek() not in ("", "Free Surf. W/o Int. drain..."):
            lines.index += 1
            lines.fail(f"not a row of two numbers: {lines.lines[lines.index - 1]!r}")
        if not closed and number is None and not lines.at_end():
            lines.fail("the comparison table stops short of its last row")
        numbers.append(number)
        tables.append(rows)
        closes.append(closed)


def _fs_lines(path, data, cut_last):
    """A .fs file read line by line: (its lines, the line where each table starts) and
    (the tables' set numbers, rows, and whether each ends in its fixed last row)."""
    lines = Lines(path, data)
    numbers, tables, closes, starts = _fs_tables(lines, cut_last)
    named = [k for k, number in enumerate(numbers) if number is not None]
    # Sets without tables (failed, or their tables switched off) leave gaps.
    _check_numbers(lines.path, [numbers[k] for k in named], lambda k: starts[named[k]] + 2,
                   consecutive=False)
    return (lines, starts), (numbers, tables, closes)


def read_fs(path, report=None, cut_last: bool = False) -> list:
    """Reads a free-surface file (.fs) into a list of Surface, in set order.

    Without a report, a comparison table that follows a complete profile is taken as that
    set's, and one that follows another comparison (profiles switched off) as a set of its
    own. With report (the list read_out returns, or the path of the .out of the same run) the
    tables are assigned exactly, their row counts checked against the report's, and every set
    of the report gets an entry, empty where it wrote no table. cut_last accepts a last
    profile that stops short at the end of the file (see read_out).
    """
    data = _bytes(path)
    try:
        numbers, tables, closes = whole.read_fs(data, cut_last)
        where = None  # the lines and the tables' first lines, found when a fault is told
    except whole.NotWhole:
        where, (numbers, tables, closes) = _fs_lines(path, data, cut_last)
    if report is None:
        surfaces = []
        previous = False  # whether the table before is a complete profile
        for number, rows, closed in zip(numbers, tables, closes):
            if number is not None:
                surfaces.append(Surface(number, profile=rows))
            elif previous:
                surfaces[-1].comparison = rows
            else:
                surfaces.append(Surface(None, comparison=rows))
            previous = number is not None and closed
        return Records(surfaces)
    if not isinstance(report, (list, tuple)):
        report = read_out(report, cut_last=cut_last)
    surfaces, position, count = [], 0, len(tables)

    def fail(message, position):
        lines, starts = where or _fs_lines(path, data, cut_last)[0]
        lines.fail(message, starts[position] if position < count else lines.end_line())

    def take(profile, number, rows):
        nonlocal position
        what = f"set {number}'s profile" if profile else "a comparison table"
        if position >= count or (numbers[position] is not None) != profile or (
                profile and numbers[position] != number):
            fail(f"expected {what} as the report has it: the report and this file are not "
                 f"of the same run", position)
        if len(tables[position]) != rows:
            fail(f"{what} has {len(tables[position])} rows, the report's tables {rows}",
                 position)
        position += 1
        return tables[position - 1]

    for entry in report:
        surface = Surface(entry.number)
        if len(entry.cde):
            surface.profile = take(True, entry.number, len(entry.cde) + len(entry.ghi))
        if entry.comparison_qc_kh is not None:
            surface.comparison = take(False, None, len(entry.comparison))
        surfaces.append(surface)
    if position < count:
        fail("a table that the report does not have", position)
    return Records(surfaces)


def surface_frame(surfaces) -> "pandas.DataFrame":
    """Surfaces as one long DataFrame: set, table ("profile" or "comparison"), x, y.

    x is x/L and y is 1 - y/h (y/h itself on the GHI rows when h1/h is exactly 1), as in the
    .fs file.
    """
    import pandas

    pieces, numbers, kinds = [], [], []
    for surface in surfaces:
        for kind in ("profile", "comparison"):
            rows = getattr(surface, kind)
            if len(rows):
                pieces.append(rows)
                numbers.append(numpy.full(len(rows), -1 if surface.number is None
                                          else surface.number))
                kinds.append(numpy.full(len(rows), kind == "comparison"))
    rows = numpy.concatenate(pieces) if pieces else numpy.empty((0, 2))
    return pandas.DataFrame({
        "set": numpy.concatenate(numbers) if numbers else numpy.empty(0, dtype=int),
        "table": pandas.Categorical.from_codes(
            numpy.concatenate(kinds).astype(int) if kinds else numpy.empty(0, dtype=int),
            ["profile", "comparison"]),
        "x": rows[:, 0], "y": rows[:, 1]})


@dataclasses.dataclass
class Trace:
    """One set's trace: a DataFrame with one row per pass of the main iteration."""

    number: int
    passes: "pandas.DataFrame"

    def _brief(self):
        return f"<Trace {self.number}: {len(self.passes)} passes>"


def read_trc(path) -> list:
    """Reads a trace file (.trc) into a list of Trace, one per traced set in set order.

    Raises FormatError for a line that is not the program's, for set numbers out of order,
    and for a last line without its line feed (a cut file); a file cut right after a line
    feed reads as fewer passes.
    """
    import pandas

    lines = Lines(path, _bytes(path))
    lines.skip_blank()
    header = lines.take("the trace header")
    if header != TRC_HEADER:
        lines.fail(f"expected the trace header {TRC_HEADER!r}, found {header!r}")
    lines.cut()
    traces, starts = [], []
    while True:
        lines.skip_blank()
        if lines.at_end():
            break
        lines.expect("**********")
        number = lines.labelled("Tracing on for input set no. ", integer=True)
        starts.append(lines.number())
        rows = []
        while not lines.at_end() and lines.peek() != "":
            fields = lines.take("").split(SEPARATOR)
            if len(fields) != 13 or not _INT.match(fields[0]):
                lines.fail("expected a pass number and 12 values")
            rows.append([int(fields[0])] + [lines.real(v) for v in fields[1:]])
        passes = pandas.DataFrame(rows, columns=list(TRC_COLUMNS))
        traces.append(Trace(number, passes.astype({"i": "int64"})))
    # Tracing may be off for some sets: gaps are no fault.
    _check_numbers(path, [t.number for t in traces], starts.__getitem__, consecutive=False)
    return Records(traces)
