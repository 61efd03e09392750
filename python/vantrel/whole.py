"""The readers' fast path: a file as the program writes it, matched a stretch at a time by
patterns over its bytes, its numbers parsed many at once (in threads where numpy and pandas
leave the interpreter lock).

Each function here either reads a whole file or raises NotWhole: then the line-by-line reader
of readers.py reads it, which names the line of a fault and takes what the program does not
write but a file from elsewhere may hold (such as an exponent of two digits).

A real is what the program's number format writes: trailing zeros of a fraction are always
removed, so the fixed rows "0.0" and "1.0" of the tables are never taken for computed values.
"""

import collections
import concurrent.futures
import functools
import io
import itertools
import os
import re
import sys

import numpy

REAL = rb"-?(?:\d+(?:\.\d*[1-9])?(?:e[+-]\d{3,})?|nan|inf)"


DAT_HEADER = b"Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh\n"
# A line that is not what the pattern says (searched line by line: a pattern of the whole
# file would keep a backtracking stack of every line).
DAT_BAD_LINE = re.compile(rb"^(?!-?\d+(?:   " + REAL + rb"){9}(?:  Error\.\.\.)?$)", re.M)

REPORT_FIELDS = [("L_h", "L/h = "), ("B_h", "B/h = "), ("L1_L", "L1/L = "), ("L1_h", "L1/h = "),
                 ("b_h", "b/h = "), ("h1_h", "h1/h = "), ("accuracy", "Accuracy = "),
                 ("points", "Points = "), ("seepage_accuracy", "Seepage Accuracy = "),
                 ("main_iterations", "Main Iterations = "),
                 ("max_main_iterations", "Max. Main Iterations = ")]
INTEGER_FIELDS = {"points", "main_iterations", "max_main_iterations"}


# In the report's patterns a number is matched by its characters; the numbers of many blocks
# are then read at once and counted (start_head_reals), which checks them.
NUMBER = rb"([-+.0-9naif]+(?:e[-+]\d+)?)"


# In a head, runs of digits and of a number's characters are taken whole (possessive, where
# Python has it): what follows them never begins with one, and the match is quicker so.
_WHOLE = b"+" if sys.version_info >= (3, 11) else b""
_HEAD_NUMBER = rb"([-+.0-9naif]+" + _WHOLE + rb"(?:e[-+][0-9]+" + _WHOLE + rb")?)"
_HEAD_INTEGER = rb"(-?[0-9]+" + _WHOLE + rb")"


def _head():
    """The pattern of a head: only the set number and the groups of text are taken."""
    number = b"(?:" + _HEAD_NUMBER[1:]
    integer = b"(?:" + _HEAD_INTEGER[1:]

    def field(label, is_integer=False):
        return rb"\n" + re.escape(label.encode()) + (integer if is_integer else number)

    return re.compile(
        rb"\x00" + _HEAD_INTEGER + rb"(\nThere was error in this set\.\.\.)?"
        + b"".join(field(label, name in INTEGER_FIELDS) for name, label in REPORT_FIELDS)
        + rb"\nTrace is = (on|off)"
        + b"".join(field(f"{name} = ") for name in ("tc", "tg", "ti", "tf"))
        + rb"(\nPoint F lies between (?:C & E|G & I)\.)?"
        + b"".join(field(f"I{k} = ") for k in range(1, 11))
        + field("qc/kh = ") + rb"\n(hf/h|qci/kh) = " + number + field("qd/kh = ")
        + rb"\n(?=\x00)")


# A block's head, from its set number to the line feed after qd/kh. The heads of many blocks
# are matched at once, each between two NULs (a byte the program never writes). REPORT_HEAD_TEXT
# takes the set number, the error line, the trace's on or off, the line on point F and the
# name of the second discharge or height; the numbers are read by start_head_reals.
REPORT_HEAD_TEXT = _head()
# What a report is split at: the start of a block (its head follows), and the headers of the
# free-surface tables CDE and GHI and of the comparison, each followed by its table's rows
# from the fixed first row on. The groups tell them apart: an empty one for a block and for
# CDE, GHI's column header and the comparison's qc/kh. A block ends in a line feed, as does a
# profile's last table when it is complete; a GHI table follows a complete CDE table at once.
REPORT_BLOCK_START = b"\n\n*****\nInput set no. "
REPORT_SEPARATOR = re.compile(
    re.escape(REPORT_BLOCK_START) + b"()"
    + rb"|\nFree Surface CDE\.\.\.\n   xd/L1     yd/h1\n()"
    + rb"|\n\nFree Surface GHI\.\.\.\n   xh/L2   yh/(h|\(h-h1\))\n"
    + rb"|\nCorresponding values without intermediate drain\.\.\.\nqc/kh = " + NUMBER
    + rb"\nFree Surface without intermediate drain\.\.\.\n   x/L     y/h\n")
REPORT_FIRST = b"0.0   0.0"
REPORT_CLOSED = b"\n1.0   1.0"
# The header of a table of the .fs file, with the set number of a profile. Split at these,
# the file is its tables' rows from the fixed first row on, all checked and parsed at once;
# a complete profile's rows are followed by two line feeds, the blank lines after it.
FS_SEPARATOR = re.compile(rb"\n(?:\nSet No\. (-?\d+)\nx/L     \(1-y/h\)"
                          rb"|Free Surf\. W/o Int\. drain\.\.\.\nx/L     1-y/h)\n")
FS_PROFILE_START = b"\n\nSet No. "
FS_FIRST = b"0.0   1.0"
FS_CLOSED = b"\n1.0   0.0"

SURFACE_FRACTIONS = (0.01, 0.025, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75,
                     0.8, 0.85, 0.9, 0.95, 0.975, 0.99)


@functools.lru_cache(maxsize=64)
def fractions(n):
    """The abscissa fractions of a table of n surface points, fixed end rows included."""
    inner = SURFACE_FRACTIONS if n == 20 else numpy.arange(1, n) / n
    return numpy.concatenate(([0.0], inner, [1.0]))


def parse_reals(pieces):
    """The numbers of many pieces of text (bytes) as one float array, each read by float().

    A word that is not a whole number ends the array before it: the callers count the
    numbers.
    """
    text = b" ".join(pieces)
    try:
        return numpy.fromiter(map(float, _words(text)), numpy.float64)
    except ValueError:
        return numpy.fromiter(map(float, itertools.takewhile(_is_real, _words(text))),
                              numpy.float64)


def _words(text):
    """The words of text, split about a MB at a time: the words of the whole text as objects
    would take several times its size."""
    def pieces():
        at = 0
        while at < len(text):
            stop = text.find(b" ", at + _CHUNK)
            stop = len(text) if stop < 0 else stop
            yield text[at:stop].split()
            at = stop

    return itertools.chain.from_iterable(pieces())


def _is_real(word):
    try:
        float(word)
    except ValueError:
        return False
    return True


_EMPTY = numpy.empty(0)


def start_head_reals(heads):
    """The numbers of heads that REPORT_HEAD_TEXT matched, NUL-joined as it matched them: what
    follows each " = " up to its line feed, the trace's on or off but. They are taken from
    the text and read in a thread (plain decimals of at most 15 digits by pandas, see
    parse_rows; other text by float()); returns the function that gives the array."""
    import pandas  # noqa: F401  (imported before the thread uses it)

    pool = concurrent.futures.ThreadPoolExecutor(1)
    done = pool.submit(_head_reals, heads)
    pool.shutdown(wait=False)
    return done.result


def _head_reals(heads):
    # numpy leaves the interpreter lock while it works through arrays of this size.
    codes = numpy.frombuffer(heads, numpy.uint8)
    equals = numpy.flatnonzero(codes == ord("="))
    equals = equals[codes[equals + 2] != ord("o")]
    feeds = numpy.flatnonzero(codes == ord("\n"))
    ends = feeds[numpy.searchsorted(feeds, equals)]
    # Each number and its line feed: where the running sum of these marks is 1.
    marks = numpy.zeros(len(codes) + 1, numpy.int8)
    marks[equals + 2] = 1
    marks[ends + 1] = -1
    text = codes[numpy.cumsum(marks[:-1], dtype=numpy.int8).view(bool)].tobytes()[:-1]
    shape = text.translate(_SHAPE)
    if (not text or b"X" in shape or b"d" * 16 in shape or b".\n" in text
            or text.endswith(b".")):
        return parse_reals([text.replace(b"\n", b" ")]) if _strict(text) else _EMPTY
    if _point_first(text):
        return _EMPTY
    numbers = _read_plain(memoryview(text), 1)
    return _EMPTY if numbers is None else numbers[:, 0]


def parse_rows(text, fixed):
    """The lines of table text ("X   Y" each, joined by line feeds) as one n x 2 array, or None
    when a line is not two numbers separated by three blanks, a number ends where none does,
    or the text has other than `fixed` numbers that end in ".0" (the fixed rows' numbers, each
    row one after the blanks and one at the end of its line; the program writes no other).

    Numbers are read exactly as float() reads them. Text of plain decimals of at most 15
    digits is read by pandas' C parser in a few threads; other text by float(), in one.
    """
    return start_rows(text, fixed)()


def start_rows(text, fixed):
    """parse_rows begun: the text is checked at once, and plain text left to the threads that
    read it. Returns the function that waits for them and gives parse_rows' result."""
    skeleton = text.translate(None, _NUMBER_CHARACTERS)
    rows = (len(skeleton) + 1) // 4
    if (not text or skeleton != b"   \n" * (rows - 1) + b"   " or text.count(b"   ") != rows
            or text.startswith(b" ") or text.endswith(b" ") or b"\n " in text
            or b" \n" in text or text.count(b".0   ") != fixed
            or text.count(b".0\n") + text.endswith(b".0") != fixed):
        return _no_rows
    shape = text.translate(_SHAPE)
    if b"X" in shape or b"d" * 16 in shape:
        if not _strict(text):
            return _no_rows
        numbers = parse_reals([text])
        numbers = numbers.reshape(-1, 2) if numbers.size == 2 * rows else None
        return lambda: numbers
    # pandas reads "5." as 5 and ".5" as 0.5 (told in the threads); "-" and "5-" it refuses.
    if b". " in text or b".\n" in text or text.endswith(b"."):
        return _no_rows
    return _parse_in_threads(text, rows)


def _no_rows():
    return None


# The characters of numbers; what is left of a table's text without them is three blanks a
# line, which tells that every line has two numbers, blanks between them only.
_NUMBER_CHARACTERS = b"-+.0123456789aefin"
# A real as the line-by-line reader takes it, such as float() reads in other forms too ("+5",
# "5.", ".5", "1e5"); text of them separated by blanks and line feeds.
_STRICT_TEXT = re.compile(rb"(?:-?(?:\d+(?:\.\d+)?(?:e[+-]\d+)?|nan|inf)(?:[ \n]+|\Z))*" + _WHOLE)


def _strict(text):
    """Whether the numbers of text, for float(), are all reals as the program writes them."""
    return _STRICT_TEXT.fullmatch(text) is not None


def _point_first(text):
    """Whether a number of plain text begins with its point (by numpy, which leaves the
    interpreter lock to the other threads)."""
    codes = numpy.frombuffer(text, numpy.uint8)
    before = codes[:-1][codes[1:] == ord(".")]
    return codes[:1].tobytes() == b"." or bool(((before < ord("0")) | (before > ord("9"))).any())


# Plain decimals (no exponent, nan or inf, no plus sign) of at most 15 digits pandas' C
# parser reads exactly. It gathers the digits into a double, exact below 2**53, and scales it
# by one power of ten, exact up to 1e22: one correctly rounded division, which is what
# float() gives. In the shape of the text digits and points are d, any character of other
# numbers X; a run of 16 d sends the text to float().
_SHAPE = bytes(ord("d") if chr(c) in "0123456789." else c if chr(c) in " \n-" else ord("X")
               for c in range(256))
_CHUNK = 1 << 20
_THREADS = max(1, min(8, os.cpu_count() or 1))


def _parse_in_threads(text, rows, width=2):
    """Rows of checked plain text (width numbers a line, separated by blanks) by pandas' C
    parser, which leaves the interpreter lock while it reads: pieces of about a MB in a few
    threads, joined into one array. Returns the function that waits for the threads and gives
    the array, or None."""
    import pandas  # noqa: F401  (imported before the threads use it)

    starts = [0]
    while starts[-1] + _CHUNK < len(text):
        cut = text.find(b"\n", starts[-1] + _CHUNK)
        if cut < 0:
            break
        starts.append(cut + 1)
    view = memoryview(text)

    def parse(start, stop):
        piece = view[start:stop - 1]
        return None if _point_first(piece) else _read_plain(piece, width)

    def result():
        pieces = [future.result() for future in done]
        if any(piece is None for piece in pieces):
            return None
        out = numpy.concatenate(pieces) if len(pieces) > 1 else numpy.ascontiguousarray(pieces[0])
        return out if out.shape == (rows, width) else None

    pool = concurrent.futures.ThreadPoolExecutor(min(_THREADS, len(starts)))
    done = [pool.submit(parse, start, stop)
            for start, stop in zip(starts, starts[1:] + [len(text) + 1])]
    pool.shutdown(wait=False)  # its threads end when they have read their pieces
    return result


def _read_plain(text, width):
    """Checked plain text, width numbers a line, by pandas' C parser; an array or None."""
    import pandas

    try:
        # Without markers of missing values an empty field is an error.
        values = pandas.read_csv(io.BytesIO(text), sep=" ", skipinitialspace=True,
                                 header=None, dtype=numpy.float64, na_filter=False,
                                 engine="c").to_numpy()
    except (ValueError, pandas.errors.ParserError):
        return None
    return values if values.shape[1:] == (width,) else None


def bad_line(pattern, body):
    """Whether a body that ends in a line feed has a line that pattern finds bad."""
    return bool(body) and pattern.search(body, 0, len(body) - 1) is not None


class NotWhole(Exception):
    """The fast path does not take this file: the line-by-line reader reads it."""


def numbers_fault(numbers, consecutive):
    """The index of the first set number out of order, repeated or (with consecutive)
    after a gap, or None."""
    steps = numpy.diff(numpy.asarray(numbers, dtype=numpy.int64))
    bad = numpy.flatnonzero(steps != 1 if consecutive else steps <= 0)
    return int(bad[0]) + 1 if len(bad) else None


def checked_lines(data, header, pattern):
    """The body of a file of header and lines that each end in a line feed, checked."""
    if not data.startswith(header) or not data.endswith(b"\n"):
        raise NotWhole
    body = data[len(header):]
    if bad_line(pattern, body):
        raise NotWhole
    return body


def read_dat(data):
    """A data file's numbers (n x 10) and its failed sets' marks."""
    body = checked_lines(data, DAT_HEADER, DAT_BAD_LINE)
    values = parse_reals([body.replace(b"  Error...", b"")]).reshape(-1, 10)
    failed = numpy.zeros(len(values), dtype=bool)
    if b"Error" in body:
        ends = numpy.flatnonzero(numpy.frombuffer(body, dtype=numpy.uint8) == 10)
        marks = [m.start() for m in re.finditer(rb"Error\.\.\.", body)]
        failed[numpy.searchsorted(ends, marks)] = True
    if numbers_fault(values[:, 0], consecutive=True) is not None:
        raise NotWhole
    return values, failed


_POINT_F = {b"": "EG", b"\nPoint F lies between C & E.": "CE",
            b"\nPoint F lies between G & I.": "GI"}
EMPTY_TABLE = numpy.empty((0, 2))
EMPTY_TABLE.flags.writeable = False  # one empty table shared by every set that wrote none
_STRETCH = 1 << 23  # bytes of a file split and parsed at once: few calls, little memory

# The groups of a head's numbers: the report fields, tc..tf, I1..I10, qc/kh, the second
# discharge or height, qd/kh.
_SCALAR_GROUPS = list(range(2, 13)) + list(range(14, 18)) + list(range(19, 30)) + [31, 32]
_INTEGER_AT = {i for i, (name, _) in enumerate(REPORT_FIELDS)
               if name in INTEGER_FIELDS}
# The tables a block may have, in file order: C, G and Q for CDE, GHI and the comparison.
_BLOCK_TABLES = {"", "C", "CG", "Q", "CQ", "CGQ"}
_TABLE_NAMES = {"C": "cde", "G": "ghi", "Q": "comparison"}


def _report_stretch(make, data, at, stop, cut_last):
    """The reports (made by make, SetReport's fields in order) of the blocks of data[at:stop],
    which starts where a block does and ends where one does or at the file's end.

    The structure is checked here, and the heads' numbers and the tables' rows are left to
    threads. Returns the function that waits for the threads and
    returns the reports and the layout of their tables: the rows of all as one array, each
    table's owner (its position among the reports), attribute, row count and whether it ends
    in its fixed last row.
    """
    end = len(data)
    parts = REPORT_SEPARATOR.split(data[at:stop])
    if parts[0] or len(parts) == 1 or parts[1] is None:
        raise NotWhole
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
        raise NotWhole
    is_head = [kind == "B" for kind in kinds]
    heads = list(itertools.compress(texts, is_head))
    joined = b"\0" + b"\0".join(heads) + b"\0"
    fields = REPORT_HEAD_TEXT.findall(joined)
    # A NUL in a head would let a match cover only part of it.
    if len(fields) != len(blocks) or joined.count(b"\0") != len(blocks) + 1:
        raise NotWhole
    # The heads' numbers, read in a thread while the tables are checked and split.
    values = start_head_reals(joined)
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
    closes = [text.endswith(REPORT_CLOSED + b"\n") if feed
              else text.endswith(REPORT_CLOSED) for text, feed in zip(tables, feeds)]
    good = [start and (feed == closed if is_last else closed) for start, is_last, feed, closed
            in zip(map(bytes.startswith, tables, itertools.repeat(REPORT_FIRST)),
                   last, feeds, closes)]
    if (stop == end and kinds.endswith("Q") and not closes[-1]
            and tables[-1].startswith(REPORT_FIRST) and not tables[-1].endswith(b"\n")):
        good[-1] = True  # a comparison that the file's end cuts short: told below
    if not all(good):
        raise NotWhole
    if stop == end and blocks[-1]:
        # The first table of the last block that stops short.
        open_kind = next((kind for kind, closed in zip(blocks[-1], closes[-len(blocks[-1]):])
                          if not closed), None)
        if open_kind == "Q" or (open_kind and not cut_last):
            raise NotWhole  # cut

    qc = parse_reals(comparison_qc).tolist()
    if len(qc) != len(comparison_qc) or not _strict(b" ".join(comparison_qc)):
        raise NotWhole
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
        rows = start_rows(text, len(tables) + sum(closes))
        del text
    else:
        rows = None
    return functools.partial(_stretch_reports, make, values, fields, second, ghi_header, qc,
                             cut, rows, tables, feeds, owners, table_kinds, closes)


def _stretch_reports(make, values, fields, second, ghi_header, qc, cut, rows, tables, feeds,
                     owners, table_kinds, closes):
    """A stretch's SetReports made once its numbers are read, their tables given their rows;
    the reports and the layout of the tables."""
    count = len(fields)
    values = values()
    if values.size != count * len(_SCALAR_GROUPS):
        raise NotWhole
    values = values.reshape(count, -1)
    columns = [values[:, i].astype(int).tolist() if i in _INTEGER_AT else values[:, i].tolist()
               for i in range(values.shape[1])]
    del values
    hf_h = [v if s else None for v, s in zip(columns[26], second)]
    qci_kh = [None if s else v for v, s in zip(columns[26], second)]
    empty = itertools.repeat(EMPTY_TABLE)
    reports = list(map(
        make, [int(g[0]) for g in fields], [bool(g[1]) for g in fields],
        *columns[:11], [g[2] == b"on" for g in fields], *columns[11:15],
        [_POINT_F[g[3]] for g in fields], *columns[15:26], hf_h, qci_kh, columns[27],
        empty, empty, ghi_header, qc, empty, cut))
    del columns, fields

    names = list(map(_TABLE_NAMES.__getitem__, table_kinds))
    closes = numpy.array(closes, bool)
    if not tables:
        return reports, (EMPTY_TABLE, owners, names, numpy.zeros(0, int), closes)
    numbers = rows()
    if numbers is None:
        raise NotWhole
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


def _check_tables(layout, points):
    """The row counts and abscissas of many sets' tables against their surface points.

    points holds the N of every set of reports, or None: then each complete table is checked
    against its own row count.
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
        expected = fractions(int(size))[:length]
        # One of the two is rounded to 6 digits.
        bad = ~(numpy.abs(xs - expected) <= 6e-6 * numpy.abs(expected)).all(axis=1)
        wrong[chosen[bad]] = True
    if wrong.any():
        raise NotWhole


def read_out(make, data, points, cut_last):
    """The reports of a report file, made by make; points iterates over the sets' surface
    points or is None (see readers.read_out)."""
    # Each stretch is split and its reports made while the threads still read the rows of
    # the one before; that one's rows are then given to it and checked. Its faults come
    # before the next stretch's in the file, and are told first.
    reports, at, end = [], 0, len(data)
    pending = None
    while at < end:
        # A stretch ends where a block begins.
        stop = (data.find(REPORT_BLOCK_START, at + _STRETCH)
                if at + _STRETCH < end else -1)
        stop = end if stop < 0 else stop
        try:
            batch = _report_stretch(make, data, at, stop, cut_last)
        except NotWhole:
            if pending:
                pending()  # its threads done before the line-by-line reader starts
            raise
        if pending:
            _finish_stretch(reports, pending, points)
        pending = batch
        at = stop
    if pending:
        _finish_stretch(reports, pending, points)
    if numbers_fault([r.number for r in reports], consecutive=True) is not None:
        raise NotWhole
    return reports


def _finish_stretch(reports, pending, points):
    """A stretch's rows given to its reports and checked; its reports added to reports."""
    batch, layout = pending()
    counts = None
    if points is not None:
        counts = [int(n) for n in itertools.islice(points, len(batch))]
        if len(counts) < len(batch):
            raise NotWhole
    _check_tables(layout, counts)
    reports.extend(batch)


def read_fs(data, cut_last):
    """The tables of a .fs file in order, as lists: the set numbers of the profiles (None for
    a comparison), the rows parsed, and whether each ends in its fixed last row."""
    numbers, rows, closes = [], [], []
    at, end = 0, len(data)
    while at < end:
        # A stretch ends where a profile's header begins.
        stop = data.find(FS_PROFILE_START, at + _STRETCH) if at + _STRETCH < end else -1
        stop = end if stop < 0 else stop
        parts = FS_SEPARATOR.split(data[at:stop])
        if parts[0] or len(parts) == 1:
            raise NotWhole
        names, bodies = parts[1::2], parts[2::2]
        blanks = list(map(bytes.endswith, bodies, itertools.repeat(b"\n\n")))
        bodies = [body[:-2] if blank else body for body, blank in zip(bodies, blanks)]
        closed = list(map(bytes.endswith, bodies, itertools.repeat(FS_CLOSED)))
        # The blank lines follow the complete profiles, and only them; a comparison is
        # complete but where the file was cut.
        good = [blank == (name is not None and c) and body.startswith(FS_FIRST)
                and (c or name is not None or (stop == end and k == len(bodies) - 1))
                for k, (name, body, blank, c) in enumerate(zip(names, bodies, blanks, closed))]
        if not all(good):
            raise NotWhole
        parsed = parse_rows(b"\n".join(bodies), len(bodies) + sum(closed))
        if parsed is None:
            raise NotWhole
        if stop == end and not closed[-1] and (names[-1] is None or not cut_last):
            raise NotWhole  # cut
        ends = numpy.cumsum(numpy.fromiter(map(bytes.count, bodies, itertools.repeat(b"\n")),
                                           int, len(bodies)) + 1).tolist()
        rows.extend(map(parsed.__getitem__, map(slice, [0] + ends[:-1], ends)))
        numbers.extend(None if name is None else int(name) for name in names)
        closes.extend(closed)
        at = stop
    if numbers_fault([n for n in numbers if n is not None], consecutive=False) is not None:
        raise NotWhole
    return numbers, rows, closes
