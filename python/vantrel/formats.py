"""The output files' structure as patterns over their bytes, and the parsing of many numbers.

A real is what the program's number format writes: trailing zeros of a fraction are always
removed, so the fixed rows "0.0" and "1.0" of the tables are never taken for computed values.
"""

import re
import warnings

import numpy

REAL = rb"-?(?:\d+(?:\.\d*[1-9])?(?:e[+-]\d{3,})?|nan|inf)"
ROW = rb"\n" + REAL + rb"   " + REAL
# Table rows are found by their first character and checked in bulk (check_rows): a pattern
# of two numbers per row would take most of the reading time.
ROWS = rb"((?:\n(?![01]\.0   [01]\.0)[-0-9ni][^\n]*)*)"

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
# are then read at once and counted (parse_reals), which checks them.
NUMBER = rb"([-+.0-9naif]+(?:e[-+]\d+)?)"


def _field(label, integer=False):
    return rb"\n" + re.escape(label.encode()) + (rb"(-?\d+)" if integer else NUMBER)


REPORT_BLOCK = re.compile(
    rb"\n\n\*\*\*\*\*\nInput set no\. (-?\d+)(\nThere was error in this set\.\.\.)?"
    + b"".join(_field(label, name in INTEGER_FIELDS) for name, label in REPORT_FIELDS)
    + rb"\nTrace is = (on|off)"
    + b"".join(_field(f"{name} = ") for name in ("tc", "tg", "ti", "tf"))
    + rb"(\nPoint F lies between (?:C & E|G & I)\.)?"
    + b"".join(_field(f"I{k} = ") for k in range(1, 11))
    + _field("qc/kh = ") + rb"\n(hf/h|qci/kh) = " + NUMBER + _field("qd/kh = ") + rb"\n"
    # The free-surface tables; a failure may stop them after any row.
    + rb"(?:\nFree Surface CDE\.\.\.\n   xd/L1     yd/h1\n0\.0   0\.0" + ROWS
    + rb"(?:(\n1\.0   1\.0\n)(?:\nFree Surface GHI\.\.\.\n   xh/L2   yh/(h|\(h-h1\))\n"
    + rb"0\.0   0\.0" + ROWS + rb"(\n1\.0   1\.0\n)?)?)?)?"
    # The comparison, complete unless the file was cut.
    + rb"(?:\nCorresponding values without intermediate drain\.\.\.\nqc/kh = " + NUMBER
    + rb"\nFree Surface without intermediate drain\.\.\.\n   x/L     y/h\n0\.0   0\.0" + ROWS
    + rb"(\n1\.0   1\.0)?)?")
BLOCK_START = b"\n\n*****\n"

FS_PROFILE = re.compile(rb"\n\nSet No\. (-?\d+)\nx/L     \(1-y/h\)\n0\.0   1\.0" + ROWS
                        + rb"(\n1\.0   0\.0\n\n)?")
FS_COMPARISON = re.compile(rb"\nFree Surf\. W/o Int\. drain\.\.\.\nx/L     1-y/h\n0\.0   1\.0"
                           + ROWS + rb"(\n1\.0   0\.0)?")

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
    """The numbers of many pieces of text (bytes) as one float array; exactly as float()."""
    with warnings.catch_warnings():
        # Text that is not a number ends the array early: the callers count the numbers.
        warnings.simplefilter("ignore", DeprecationWarning)
        return numpy.fromstring(b" ".join(pieces), sep=" ")


def parse_rows(text):
    """The rows of table text ("\\nX   Y" each) as one n x 2 array, or None when a row is not
    two numbers separated by three blanks."""
    rows = text.count(b"\n")
    if text.count(b" ") != 3 * rows or text.count(b"   ") != rows:
        return None
    numbers = parse_reals([text])
    if numbers.size != 2 * rows or text.translate(None, _ROW_CHARACTERS) or text.endswith(
            (b".", b"e", b"-", b"+")) or b"X " in text.translate(_UNFINISHED):
        return None
    return numbers.reshape(-1, 2)


_ROW_CHARACTERS = b"-+.0123456789enaif \n"
# A number that ends in one of ".e+-" is never written, though numpy reads it: these become X
# and a line feed a blank, so that one search finds them.
_UNFINISHED = bytes.maketrans(b".e+-\n", b"XXXX ")


def bad_line(pattern, body):
    """Whether a body that ends in a line feed has a line that pattern finds bad."""
    return bool(body) and pattern.search(body, 0, len(body) - 1) is not None


def line_at(data, position):
    """The line number of a byte position."""
    return data.count(b"\n", 0, position) + 1
