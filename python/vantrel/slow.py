"""Line-by-line parsers of the output files: they name the line of a fault.

The readers match whole files at once and come here only to say where a file that does not
match goes wrong.
"""

import re

from .formats import REPORT_FIELDS, INTEGER_FIELDS

REAL = r"-?(?:\d+(?:\.\d+)?(?:e[+-]\d{3,})?|nan|inf)"
_REAL = re.compile(REAL + r"\Z")
_INT = re.compile(r"-?\d+\Z")
_ROW = re.compile(rf"({REAL})   ({REAL})\Z")
SEPARATOR = "   "
_DAT_HEADER = "Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh"
_TRC_HEADER = "i   tc   tf  tg  ti  qc_kh   qci_kh  hf_h  qd_kh  I3   I4   I9  I10"
_POINT_F = {"Point F lies between C & E.": "CE", "Point F lies between G & I.": "GI"}


class Lines:
    """The lines of a file's text with a cursor, for parsers that name the line of a fault."""

    def __init__(self, path, text, error):
        self.path, self.error = path, error
        self.lines = text.split("\n")
        if self.lines[-1] == "":
            self.lines.pop()  # the line feed that ends the last line
        self.index = 0

    def at_end(self):
        return self.index >= len(self.lines)

    def peek(self):
        return None if self.at_end() else self.lines[self.index]

    def take(self, what):
        if self.at_end():
            self.fail(f"the file ends where {what} should follow", self.index + 1)
        self.index += 1
        return self.lines[self.index - 1]

    def skip_blank(self):
        while not self.at_end() and self.lines[self.index] == "":
            self.index += 1

    def fail(self, message, line=None):
        raise self.error(self.path, self.index if line is None else line, message)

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

    def rows(self):
        """Table rows of two numbers up to the next other line; returns (count, last text)."""
        count, last = 0, None
        while not self.at_end() and _ROW.match(self.lines[self.index]):
            last = self.lines[self.index]
            count += 1
            self.index += 1
        return count, last


def dat_lines(lines):
    """Checks a data file line by line."""
    header = lines.take("the data header")
    if header != _DAT_HEADER:
        lines.fail(f"expected the data header {_DAT_HEADER!r}, found {header!r}")
    while not lines.at_end():
        line = lines.take("a data line")
        failed = line.endswith("  Error...")
        fields = (line[: -len("  Error...")] if failed else line).split(SEPARATOR)
        if len(fields) != 10:
            lines.fail(f"expected 10 values separated by three blanks, found {line!r}")
        if not _INT.match(fields[0]):
            lines.fail(f"not a set number: {fields[0]!r}")
        for value in fields[1:]:
            lines.real(value)


def report_block(lines):
    """Checks one set's block of a report file and the tables after it."""
    lines.expect("*****")
    lines.labelled("Input set no. ", integer=True)
    if lines.peek() == "There was error in this set...":
        lines.take("")
    for name, label in REPORT_FIELDS:
        lines.labelled(label, integer=name in INTEGER_FIELDS)
    trace = lines.take("'Trace is = '")
    if trace not in ("Trace is = on", "Trace is = off"):
        lines.fail(f"expected 'Trace is = on' or 'Trace is = off', found {trace!r}")
    for name in ("tc", "tg", "ti", "tf"):
        lines.labelled(f"{name} = ")
    if lines.peek() in _POINT_F:
        lines.take("")
    for k in range(1, 11):
        lines.labelled(f"I{k} = ")
    lines.labelled("qc/kh = ")
    lines.labelled("hf/h = " if (lines.peek() or "").startswith("hf/h = ") else "qci/kh = ")
    lines.labelled("qd/kh = ")
    lines.skip_blank()
    if lines.peek() == "Free Surface CDE...":
        lines.take("")
        lines.expect("   xd/L1     yd/h1")
        _, last = lines.rows()
        lines.skip_blank()
        if last == "1.0   1.0" and lines.peek() == "Free Surface GHI...":
            lines.take("")
            header = lines.take("the GHI header")
            if header not in ("   xh/L2   yh/(h-h1)", "   xh/L2   yh/h"):
                lines.fail(f"expected the GHI column header, found {header!r}")
            lines.rows()
            lines.skip_blank()
    if lines.peek() == "Corresponding values without intermediate drain...":
        lines.take("")
        lines.labelled("qc/kh = ")
        lines.expect("Free Surface without intermediate drain...")
        lines.expect("   x/L     y/h")
        lines.rows()
        lines.skip_blank()
    if not lines.at_end() and lines.peek() != "*****":
        lines.index += 1
        lines.fail(f"unexpected line: {lines.lines[lines.index - 1]!r}")


def fs_tables(lines):
    """Checks a free-surface file table by table."""
    while True:
        lines.skip_blank()
        if lines.at_end():
            return
        line = lines.take("")
        if line.startswith("Set No. "):
            if not _INT.match(line[len("Set No. "):]):
                lines.fail(f"bad set number: {line!r}")
            lines.expect("x/L     (1-y/h)")
        elif line == "Free Surf. W/o Int. drain...":
            lines.expect("x/L     1-y/h")
        else:
            lines.fail(f"unexpected line: {line!r}")
        lines.rows()
        if not lines.at_end() and lines.peek() != "" and not lines.peek().startswith("Free Surf"):
            lines.index += 1
            lines.fail(f"not a row of two numbers: {lines.lines[lines.index - 1]!r}")


def trc_sets(lines):
    """Yields (set number, rows) of a trace file, checking it line by line."""
    lines.skip_blank()
    header = lines.take("the trace header")
    if header != _TRC_HEADER:
        lines.fail(f"expected the trace header {_TRC_HEADER!r}, found {header!r}")
    while True:
        lines.skip_blank()
        if lines.at_end():
            return
        lines.expect("**********")
        number = lines.labelled("Tracing on for input set no. ", integer=True)
        rows = []
        while not lines.at_end() and lines.peek() != "":
            fields = lines.take("").split(SEPARATOR)
            if len(fields) != 13 or not _INT.match(fields[0]):
                lines.fail("expected a pass number and 12 values")
            rows.append([int(fields[0])] + [lines.real(v) for v in fields[1:]])
        yield number, rows
