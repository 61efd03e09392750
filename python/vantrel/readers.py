"""Readers of the program's output files: .dat, .out, .fs and .trc.

Every reader checks the file's structure against what the program writes: each line, each
report block's fields, each table's fixed rows, header and row count, and the final line feed
of the files that always end in one. What a file alone cannot show: a .dat or .trc cut right
after a line feed (fewer sets or passes), and a cut inside the last number of a file that ends
without a line feed, which the program leaves only where a failure stopped the last set's
table (cut_last=True accepts that). A Run closes both gaps from the console's closing message
and the set counts.
"""

import collections
import dataclasses
import functools
import gc
import itertools
import operator
import os
import re
import typing

import numpy

from . import formats
from .formats import line_at, parse_reals
from .records import Records
from .slow import Lines, dat_lines, fs_tables, report_block, trc_sets

if typing.TYPE_CHECKING:  # for the annotations; imported where used, as it is slow to import
    import pandas

DAT_HEADER = formats.DAT_HEADER.decode().rstrip("\n")
DAT_COLUMNS = ("set", "L_h", "B_h", "L1_h", "b_h", "h1_h", "qc_kh", "qci_kh", "hf_h", "qd_kh")
TRC_HEADER = formats.TRC_HEADER.decode().strip("\n")
TRC_COLUMNS = ("i", "tc", "tf", "tg", "ti", "qc_kh", "qci_kh", "hf_h", "qd_kh",
               "I3", "I4", "I9", "I10")
SEPARATOR = "   "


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


def _checked_lines(path, data, header, bad_line, check):
    """The body of a file of header and lines that each end in a line feed, checked."""
    if not data.startswith(header):
        _located(path, data, check)
    if data and not data.endswith(b"\n"):
        raise FormatError(str(path), line_at(data, len(data)),
                          "the last line has no line feed: the file was cut")
    body = data[len(header):]
    if formats.bad_line(bad_line, body):
        _located(path, data, check)
    return body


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
        A line that is not a data line, or a last line without its line feed (a cut file).
        A file cut right after a line feed reads as fewer sets.
    """
    import pandas

    data = _bytes(path)
    body = _checked_lines(path, data, formats.DAT_HEADER, formats.DAT_BAD_LINE, dat_lines)
    values = parse_reals([body.replace(b"  Error...", b"")]).reshape(-1, 10)
    failed = numpy.zeros(len(values), dtype=bool)
    if b"Error" in body:
        ends = numpy.flatnonzero(numpy.frombuffer(body, dtype=numpy.uint8) == 10)
        marks = [m.start() for m in re.finditer(rb"Error\.\.\.", body)]
        failed[numpy.searchsorted(ends, marks)] = True
    _check_numbers(path, values[:, 0], lambda k: k + 2, consecutive=True)
    frame = pandas.DataFrame(values[:, 1:], columns=list(DAT_COLUMNS[1:]))
    frame.insert(0, "set", values[:, 0].astype("int64"))
    frame["failed"] = failed
    return frame


_EMPTY = numpy.empty((0, 2))
_EMPTY.flags.writeable = False  # one empty table shared by every set that wrote none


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


_POINT_F = {b"": "EG", b"\nPoint F lies between C & E.": "CE",
            b"\nPoint F lies between G & I.": "GI"}
_LABELS = {"cde": "CDE", "ghi": "GHI", "comparison": "comparison"}
_STRETCH = 1 << 23  # bytes of a file split and parsed at once: few calls, little memory

# The groups of a head's numbers: the report fields, tc..tf, I1..I10, qc/kh, the second
# discharge or height, qd/kh.
_SCALAR_GROUPS = list(range(2, 13)) + list(range(14, 18)) + list(range(19, 30)) + [31, 32]
_scalars = operator.itemgetter(*_SCALAR_GROUPS)
_INTEGER_AT = {i for i, (name, _) in enumerate(formats.REPORT_FIELDS)
               if name in formats.INTEGER_FIELDS}
# The tables a block may have, in file order: C, G and Q for CDE, GHI and the comparison.
_BLOCK_TABLES = {"", "C", "CG", "Q", "CQ", "CGQ"}
_TABLE_NAMES = {"C": "cde", "G": "ghi", "Q": "comparison"}
_TABLE_CHARACTERS = b"-+.0123456789aefin \n"  # what the rows of a table are made of


def _block_start(data, index):
    """The byte position of the report's block at index, or the file's end."""
    count = 0
    for match in formats.REPORT_SEPARATOR.finditer(data):
        if match.group(1) is not None:
            if count == index:
                return match.start()
            count += 1
    return len(data)


def _whole_head(head):
    """Whether one head is what the program writes."""
    match = formats.REPORT_HEAD.match(b"\0" + head + b"\0")
    return b"\0" not in head and match is not None and match.end() == len(head) + 1


def _report_stretch(path, data, at, stop, cut_last, first):
    """The SetReports of the blocks of data[at:stop], which starts where a block does and
    ends where one does or at the file's end; first is the number of blocks before it.

    The structure is checked here, and the heads' numbers and the tables' rows are left to
    threads. Returns the number of blocks and the function that waits for the threads and
    returns the reports and the layout of their tables: the rows of all as one array, each
    table's owner (its position among the reports), attribute, row count and whether it ends
    in its fixed last row.
    """
    end = len(data)
    parts = formats.REPORT_SEPARATOR.split(data[at:stop])
    if parts[0] or len(parts) == 1 or parts[1] is None:
        _located(path, data, _report_lines, at)
    # The text after each separator, and the separator's kind: B a block (its head), C, G
    # or Q a table.
    texts = parts[5::5]
    kinds = "".join(["B" if b is not None else "C" if c is not None else "Q" if g is None
                     else "G" for b, c, g in zip(parts[1::5], parts[2::5], parts[3::5])])
    headers = [g for g in parts[3::5] if g is not None]
    comparison_qc = [q for q in parts[4::5] if q is not None]
    del parts
    blocks = kinds.split("B")[1:]
    if not _BLOCK_TABLES.issuperset(blocks):
        bad = next(k for k, tables in enumerate(blocks) if tables not in _BLOCK_TABLES)
        _located(path, data, _report_lines, _block_start(data, first + bad))
    is_head = [kind == "B" for kind in kinds]
    heads = list(itertools.compress(texts, is_head))
    joined = b"\0" + b"\0".join(heads) + b"\0"
    fields = formats.REPORT_HEAD_TEXT.findall(joined)
    # A NUL in a head would let a match cover only part of it.
    if len(fields) != len(blocks) or joined.count(b"\0") != len(blocks) + 1:
        bad = next((k for k, head in enumerate(heads) if not _whole_head(head)), 0)
        _located(path, data, _report_lines, _block_start(data, first + bad))
    # The heads' numbers, read in a thread while the tables are checked and split.
    values = formats.start_head_reals(joined)
    del joined

    # The tables: a profile's last one (CDE without GHI, or GHI) is followed by a line feed
    # when it is complete and only then; a CDE table before GHI and a comparison are complete,
    # the comparison but at the file's end.
    table_kinds = kinds.replace("B", "")
    tables = list(itertools.compress(texts, [not head for head in is_head]))
    del texts
    codes = numpy.frombuffer(kinds.encode(), numpy.uint8)
    owners = (numpy.cumsum(codes == ord("B")) - 1)[codes != ord("B")]
    last = [kind == "G" or (kind == "C" and after != "G")
            for kind, after in zip(table_kinds, table_kinds[1:] + "B")]
    # The line feed is left on the text: the tables are joined by line feeds where it is not.
    feeds = list(map(bytes.endswith, tables, itertools.repeat(b"\n")))
    closes = [text.endswith(formats.REPORT_CLOSED + b"\n") if feed
              else text.endswith(formats.REPORT_CLOSED) for text, feed in zip(tables, feeds)]
    good = [start and (feed == closed if is_last else closed) for start, is_last, feed, closed
            in zip(map(bytes.startswith, tables, itertools.repeat(formats.REPORT_FIRST)),
                   last, feeds, closes)]
    if (stop == end and kinds.endswith("Q") and not closes[-1]
            and tables[-1].startswith(formats.REPORT_FIRST) and not tables[-1].endswith(b"\n")):
        good[-1] = True  # a comparison that the file's end cuts short: told below
    if not all(good):
        owner = int(owners[good.index(False)])
        _located(path, data, _report_lines, _block_start(data, first + owner))
    if stop == end and blocks[-1]:
        # The first table of the last block that stops short.
        open_kind = next((kind for kind, closed in zip(blocks[-1], closes[-len(blocks[-1]):])
                          if not closed), None)
        if open_kind == "Q" or (open_kind and not cut_last):
            # Only if the tables are all rows so far; their numbers are checked later.
            if b"".join(tables).translate(None, _TABLE_CHARACTERS):
                _located(path, data, _report_lines, at)
            _cut_at_end(path, data, f"the {_LABELS[_TABLE_NAMES[open_kind]]} table",
                        int(fields[-1][0]))

    qc = formats.parse_reals(comparison_qc).tolist()
    if len(qc) != len(comparison_qc):
        _located(path, data, _report_lines, at)
    second = [g[4] == b"hf/h" for g in fields]
    headers = iter(headers)
    ghi_header = [("yh/h" if next(headers) == b"h" else "yh/(h-h1)") if "G" in tables_of
                  else None for tables_of in blocks]
    qc = iter(qc)
    qc = [next(qc) if "Q" in tables_of else None for tables_of in blocks]
    # Stopped short: a CDE table without GHI after it, or a GHI table not complete.
    ghi_closed = iter([closed for kind, closed in zip(table_kinds, closes) if kind == "G"])
    cut = [tables_of.startswith("C") and ("G" not in tables_of or not next(ghi_closed))
           for tables_of in blocks]
    # The tables' rows (their fixed first rows, and the last rows of the complete ones), read
    # in threads while the next stretch is split.
    if tables:
        text = b"".join(itertools.chain.from_iterable(zip(tables, [
            b"" if feed else b"\n" for feed in feeds])))[:-1]
        rows = formats.start_rows(text, len(tables) + sum(closes))
        del text
    else:
        rows = None
    return len(fields), functools.partial(
        _stretch_reports, path, data, at, first, values, fields, heads, second, ghi_header, qc,
        cut, rows, tables, feeds, owners, table_kinds, closes)


def _stretch_reports(path, data, at, first, values, fields, heads, second, ghi_header, qc,
                     cut, rows, tables, feeds, owners, table_kinds, closes):
    """A stretch's SetReports made once its numbers are read, their tables given their rows;
    the reports and the layout of the tables."""
    count = len(fields)
    values = values()
    if values.size != count * len(_SCALAR_GROUPS):
        bad = next((k for k, head in enumerate(heads) if formats.parse_reals(_scalars(
            formats.REPORT_HEAD.match(b"\0" + head + b"\0").groups())).size
            != len(_SCALAR_GROUPS)), 0)
        _located(path, data, _report_lines, _block_start(data, first + bad))
    del heads
    values = values.reshape(count, -1)
    columns = [values[:, i].astype(int).tolist() if i in _INTEGER_AT else values[:, i].tolist()
               for i in range(values.shape[1])]
    del values
    hf_h = [v if s else None for v, s in zip(columns[26], second)]
    qci_kh = [None if s else v for v, s in zip(columns[26], second)]
    empty = itertools.repeat(_EMPTY)
    reports = list(map(
        SetReport, [int(g[0]) for g in fields], [bool(g[1]) for g in fields],
        *columns[:11], [g[2] == b"on" for g in fields], *columns[11:15],
        [_POINT_F[g[3]] for g in fields], *columns[15:26], hf_h, qci_kh, columns[27],
        empty, empty, ghi_header, qc, empty, cut))
    del columns, fields

    names = list(map(_TABLE_NAMES.__getitem__, table_kinds))
    closes = numpy.array(closes, bool)
    if not tables:
        return reports, (_EMPTY, owners, names, numpy.zeros(0, int), closes)
    numbers = rows()
    if numbers is None:
        _located(path, data, _report_lines, at)
    # Every table begins with its row at abscissa 0; where no other row is at 0, these rows
    # tell the row counts.
    starts = numpy.flatnonzero(numbers[:, 0] == 0)
    if len(starts) == len(tables):
        counts = numpy.diff(starts, append=len(numbers))
    else:
        counts = numpy.fromiter(map(bytes.count, tables, itertools.repeat(b"\n")), int,
                                len(tables)) + 1 - numpy.array(feeds, int)
    ends = numpy.cumsum(counts).tolist()
    rows = map(numbers.__getitem__, map(slice, [0] + ends[:-1], ends))
    collections.deque(map(setattr, map(reports.__getitem__, owners.tolist()), names, rows), 0)
    return reports, (numbers, owners, names, counts, closes)


def _check_tables(path, data, reports, layout, points, first):
    """The row counts and abscissas of many sets' tables against their surface points.

    points holds the N of every set of reports, or None: then each complete table is checked
    against its own row count. first is the number of sets before these.
    """
    numbers, owners, names, counts, closed = layout
    if not len(counts):
        return
    if points is None:
        checked = closed
        n = counts - 1
    else:
        checked = numpy.ones(len(counts), bool)
        n = numpy.asarray(points, dtype=int)[owners]
    wrong = checked & numpy.where(closed, counts != n + 1, counts > n)
    starts = numpy.concatenate(([0], numpy.cumsum(counts)[:-1]))
    ok = checked & ~wrong
    for size, length in set(zip(n[ok].tolist(), counts[ok].tolist())):
        chosen = numpy.flatnonzero(ok & (n == size) & (counts == length))
        xs = numbers[starts[chosen, None] + numpy.arange(length), 0]
        expected = _fractions(int(size))[:length]
        # One of the two is rounded to 6 digits.
        bad = ~(numpy.abs(xs - expected) <= 6e-6 * numpy.abs(expected)).all(axis=1)
        wrong[chosen[bad]] = True
    if wrong.any():
        index = int(numpy.flatnonzero(wrong)[0])
        owner = int(owners[index])
        _table_fault(path, data, reports[owner], names[index],
                     _block_start(data, first + owner), int(n[index]))


@functools.lru_cache(maxsize=64)
def _fractions(n):
    return formats.fractions(n)


def _table_fault(path, data, report, name, start, n):
    table = getattr(report, name)
    raise FormatError(str(path), line_at(data, start),
                      f"set {report.number}'s {_LABELS[name]} table: {len(table)} rows, where "
                      f"{n} surface points give {n + 1} rows at fixed abscissas")


def _located(path, data, check, at=0):
    """Runs the line-by-line parser, which names the faulty line; a fault it cannot place is
    given the line of the item at `at`."""
    check(Lines(str(path), data.decode("ascii"), FormatError))
    raise FormatError(str(path), line_at(data, at), "not as the program writes it")


def _report_lines(lines):
    lines.skip_blank()
    while not lines.at_end():
        report_block(lines)


def _cut_at_end(path, data, what, number):
    raise FormatError(str(path), line_at(data, len(data)),
                      f"the file ends inside {what} of set {number}: it was cut (or the last "
                      f"set failed while its free surface was computed: cut_last=True reads "
                      f"it)")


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
        The file and line of the first fault, including a file that ends inside a table.
    """
    data = _bytes(path)
    if surface_points is not None and not hasattr(surface_points, "__len__"):
        surface_points = itertools.repeat(surface_points)
    points = None if surface_points is None else iter(surface_points)
    # The reports make no reference cycles: the collector, which would go through all of them
    # again and again as they grow in number, is paused meanwhile.
    collecting = gc.isenabled()
    gc.disable()
    try:
        reports = _read_out(path, data, points, cut_last)
    finally:
        if collecting:
            gc.enable()
    _check_numbers(path, [r.number for r in reports], lambda k: line_at(
        data, _block_start(data, k)) + 3, consecutive=True)
    return reports


def _read_out(path, data, points, cut_last):
    # Each stretch is split and its reports made while the threads still read the rows of
    # the one before; that one's rows are then given to it and checked. Its faults come
    # before the next stretch's in the file, and are told first.
    reports, at, end = [], 0, len(data)
    pending = None
    while at < end:
        # A stretch ends where a block begins.
        stop = (data.find(formats.REPORT_BLOCK_START, at + _STRETCH)
                if at + _STRETCH < end else -1)
        stop = end if stop < 0 else stop
        try:
            batch = _report_stretch(path, data, at, stop, cut_last,
                                    len(reports) + (pending[0] if pending else 0))
        except FormatError:
            if pending:
                _finish_stretch(path, data, reports, pending, points)
            raise
        if pending:
            _finish_stretch(path, data, reports, pending, points)
        pending = batch
        at = stop
    if pending:
        _finish_stretch(path, data, reports, pending, points)
    return Records(reports)


def _finish_stretch(path, data, reports, pending, points):
    """A stretch's rows given to its reports and checked; its reports added to reports."""
    batch, layout = pending[1]()
    counts = None
    if points is not None:
        counts = [int(n) for n in itertools.islice(points, len(batch))]
        if len(counts) < len(batch):
            raise FormatError(str(path), line_at(data, _block_start(
                data, len(reports) + len(counts))), "more sets than surface points given")
    _check_tables(path, data, batch, layout, counts, len(reports))
    reports.extend(batch)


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


def _fs_tables(path, data, cut_last):
    """The tables of a .fs file in order, as lists: the set numbers of the profiles (None for
    a comparison), the rows parsed, and whether each ends in its fixed last row."""
    numbers, rows, closes = [], [], []
    at, end = 0, len(data)
    while at < end:
        # A stretch ends where a profile's header begins.
        stop = data.find(formats.FS_PROFILE_START, at + _STRETCH) if at + _STRETCH < end else -1
        stop = end if stop < 0 else stop
        parts = formats.FS_SEPARATOR.split(data[at:stop])
        if parts[0] or len(parts) == 1:
            _located(path, data, fs_tables, at)
        names, bodies = parts[1::2], parts[2::2]
        blanks = list(map(bytes.endswith, bodies, itertools.repeat(b"\n\n")))
        bodies = [body[:-2] if blank else body for body, blank in zip(bodies, blanks)]
        closed = list(map(bytes.endswith, bodies, itertools.repeat(formats.FS_CLOSED)))
        # The blank lines follow the complete profiles, and only them; a comparison is
        # complete but where the file was cut.
        good = [blank == (name is not None and c) and body.startswith(formats.FS_FIRST)
                and (c or name is not None or (stop == end and k == len(bodies) - 1))
                for k, (name, body, blank, c) in enumerate(zip(names, bodies, blanks, closed))]
        if not all(good):
            _located(path, data, fs_tables, _fs_start(data, len(numbers) + good.index(False)))
        parsed = formats.parse_rows(b"\n".join(bodies), len(bodies) + sum(closed))
        if parsed is None:
            _located(path, data, fs_tables, at)
        if stop == end and not closed[-1] and (names[-1] is None or not cut_last):
            what = "a comparison table" if names[-1] is None else "the profile"
            _cut_at_end(path, data, what, "unnamed" if names[-1] is None else int(names[-1]))
        ends = numpy.cumsum(numpy.fromiter(map(bytes.count, bodies, itertools.repeat(b"\n")),
                                           int, len(bodies)) + 1).tolist()
        rows.extend(map(parsed.__getitem__, map(slice, [0] + ends[:-1], ends)))
        numbers.extend(None if name is None else int(name) for name in names)
        closes.extend(closed)
        at = stop
    return numbers, rows, closes


def _fs_start(data, index):
    """The byte position of the .fs file's table at index (its header), or the file's end."""
    for k, match in enumerate(formats.FS_SEPARATOR.finditer(data)):
        if k == index:
            return match.start()
    return len(data)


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
    numbers, tables, closes = _fs_tables(path, data, cut_last)
    named = [k for k, number in enumerate(numbers) if number is not None]
    # Sets without tables (failed, or their tables switched off) leave gaps.
    _check_numbers(path, [numbers[k] for k in named],
                   lambda k: line_at(data, _fs_start(data, named[k])) + 2, consecutive=False)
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

    def take(profile, number, rows):
        nonlocal position
        what = f"set {number}'s profile" if profile else "a comparison table"
        if position >= count or (numbers[position] is not None) != profile or (
                profile and numbers[position] != number):
            raise FormatError(str(path), line_at(data, _fs_start(data, position)),
                              f"expected {what} as the report has it: the report and this "
                              f"file are not of the same run")
        if len(tables[position]) != rows:
            raise FormatError(str(path), line_at(data, _fs_start(data, position)),
                              f"{what} has {len(tables[position])} rows, the report's tables "
                              f"{rows}")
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
        raise FormatError(str(path), line_at(data, _fs_start(data, position)),
                          "a table that the report does not have")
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

    Raises FormatError for a line that is not the program's, and for a last line without
    its line feed (a cut file); a file cut right after a line feed reads as fewer passes.
    """
    import pandas

    def check(lines):
        list(trc_sets(lines))

    data = _bytes(path)
    _checked_lines(path, data, formats.TRC_HEADER, formats.TRC_BAD_LINE, check)
    traces = []
    for number, rows in trc_sets(Lines(str(path), data.decode("ascii"), FormatError)):
        passes = pandas.DataFrame(rows, columns=list(TRC_COLUMNS))
        traces.append(Trace(number, passes.astype({"i": "int64"})))
    # Tracing may be off for some sets: gaps are no fault.
    heads = [m.start() for m in re.finditer(rb"^Tracing on", data, re.M)]
    _check_numbers(path, [t.number for t in traces], lambda k: line_at(data, heads[k]),
                   consecutive=False)
    return Records(traces)
