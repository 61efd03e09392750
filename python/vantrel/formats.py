"""The output files' structure as patterns over their bytes, and the parsing of many numbers.

A real is what the program's number format writes: trailing zeros of a fraction are always
removed, so the fixed rows "0.0" and "1.0" of the tables are never taken for computed values.
"""

import concurrent.futures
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


def _head(numbers=True):
    """The pattern of a head; without numbers only the set number and the groups of text
    are taken."""
    number = _HEAD_NUMBER if numbers else b"(?:" + _HEAD_NUMBER[1:]
    integer = _HEAD_INTEGER if numbers else b"(?:" + _HEAD_INTEGER[1:]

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
# are matched at once, each between two NULs (a byte the program never writes). REPORT_HEAD
# takes every number; REPORT_HEAD_TEXT the set number, the error line, the trace's on or
# off, the line on point F and the name of the second discharge or height (its numbers are
# then read by start_head_reals).
REPORT_HEAD = _head()
REPORT_HEAD_TEXT = _head(numbers=False)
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
TRC_HEADER = b"\ni   tc   tf  tg  ti  qc_kh   qci_kh  hf_h  qd_kh  I3   I4   I9  I10\n"
TRC_BAD_LINE = re.compile(rb"^(?!$|\*{10}$|Tracing on for input set no\. -?\d+$|-?\d+(?:   "
                          + REAL + rb"){12}$)", re.M)

SURFACE_FRACTIONS = (0.01, 0.025, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75,
                     0.8, 0.85, 0.9, 0.95, 0.975, 0.99)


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
        return parse_reals([text.replace(b"\n", b" ")])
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
        if b"X " in text.translate(_UNFINISHED) or text.endswith(_UNFINISHED_END):
            return _no_rows
        numbers = parse_reals([text])
        numbers = numbers.reshape(-1, 2) if numbers.size == 2 * rows else None
        return lambda: numbers
    # pandas reads "5." as 5; "-" and "5-" it refuses.
    if b". " in text or b".\n" in text or text.endswith(b"."):
        return _no_rows
    return _parse_in_threads(text, rows)


def _no_rows():
    return None


# The characters of numbers; what is left of a table's text without them is three blanks a
# line, which tells that every line has two numbers, blanks between them only.
_NUMBER_CHARACTERS = b"-+.0123456789aefin"
# A number that ends in one of ".e+-" is never written, though float() reads "5.": these become
# X and a line feed a blank, so that one search finds them.
_UNFINISHED = bytes.maketrans(b".e+-\n", b"XXXX ")
_UNFINISHED_END = (b".", b"e", b"+", b"-")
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
        return _read_plain(view[start:stop - 1], width)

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


def line_at(data, position):
    """The line number of a byte position."""
    return data.count(b"\n", 0, position) + 1
