"""Readers of the program's output files: .dat, .out, .fs and .trc."""

import dataclasses
import re

import numpy

REAL = r"-?(?:\d+(?:\.\d+)?(?:e[+-]\d{3,})?|nan|inf)"
_REAL = re.compile(REAL + r"\Z")
_INT = re.compile(r"-?\d+\Z")
_ROW = re.compile(rf"({REAL})   ({REAL})\Z")
SEPARATOR = "   "

DAT_HEADER = "Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh"
DAT_COLUMNS = ("set", "L_h", "B_h", "L1_h", "b_h", "h1_h", "qc_kh", "qci_kh", "hf_h", "qd_kh")
TRC_HEADER = "i   tc   tf  tg  ti  qc_kh   qci_kh  hf_h  qd_kh  I3   I4   I9  I10"
TRC_COLUMNS = ("i", "tc", "tf", "tg", "ti", "qc_kh", "qci_kh", "hf_h", "qd_kh",
               "I3", "I4", "I9", "I10")


class FormatError(ValueError):
    """A file is not, or not completely, what the program writes; names the file and line."""

    def __init__(self, path, line, message):
        where = f"{path}:{line}" if line else f"{path}"
        super().__init__(f"{where}: {message}")
        self.path, self.line = path, line


class _Lines:
    """The lines of a file with a cursor, for parsers that name the line of a fault."""

    def __init__(self, path):
        self.path = str(path)
        try:
            with open(path, encoding="ascii", errors="strict") as f:
                text = f.read()
        except UnicodeDecodeError:
            raise FormatError(self.path, 0, "not a text file written by vantrel") from None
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
        raise FormatError(self.path, self.index if line is None else line, message)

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
        """Table rows of two numbers up to the next other line; returns (array, last text)."""
        values, last = [], None
        while not self.at_end():
            match = _ROW.match(self.lines[self.index])
            if not match:
                break
            values.append((float(match.group(1)), float(match.group(2))))
            last = self.lines[self.index]
            self.index += 1
        return numpy.array(values, dtype=float).reshape(-1, 2), last


def read_dat(path):
    """Reads a data file (.dat) into a DataFrame, one row per set, with a boolean failed column."""
    import pandas

    lines = _Lines(path)
    header = lines.take("the data header")
    if header != DAT_HEADER:
        lines.fail(f"expected the data header {DAT_HEADER!r}, found {header!r}")
    rows = []
    while not lines.at_end():
        line = lines.take("a data line")
        failed = line.endswith("  Error...")
        fields = (line[: -len("  Error...")] if failed else line).split(SEPARATOR)
        if len(fields) != len(DAT_COLUMNS):
            lines.fail(f"expected {len(DAT_COLUMNS)} values separated by three blanks, found "
                       f"{line!r}")
        if not _INT.match(fields[0]):
            lines.fail(f"not a set number: {fields[0]!r}")
        rows.append([int(fields[0])] + [lines.real(v) for v in fields[1:]] + [failed])
    frame = pandas.DataFrame(rows, columns=list(DAT_COLUMNS) + ["failed"])
    return frame.astype({"set": "int64", "failed": "bool",
                         **{c: "float64" for c in DAT_COLUMNS[1:]}})


def _empty_table():
    return numpy.empty((0, 2))


@dataclasses.dataclass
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

    @property
    def integrals(self):
        """I1 to I10 as an array."""
        return numpy.array([getattr(self, f"I{k}") for k in range(1, 11)])


_REPORT_FIELDS = [("L_h", "L/h = "), ("B_h", "B/h = "), ("L1_L", "L1/L = "), ("L1_h", "L1/h = "),
                  ("b_h", "b/h = "), ("h1_h", "h1/h = "), ("accuracy", "Accuracy = "),
                  ("points", "Points = "), ("seepage_accuracy", "Seepage Accuracy = "),
                  ("main_iterations", "Main Iterations = "),
                  ("max_main_iterations", "Max. Main Iterations = ")]
_INTEGER_FIELDS = {"points", "main_iterations", "max_main_iterations"}
_POINT_F = {"Point F lies between C & E.": "CE", "Point F lies between G & I.": "GI"}


def _report_block(lines):
    values = {}
    lines.expect("*****")
    values["number"] = lines.labelled("Input set no. ", integer=True)
    values["failed"] = lines.peek() == "There was error in this set..."
    if values["failed"]:
        lines.take("")
    for name, label in _REPORT_FIELDS:
        values[name] = lines.labelled(label, integer=name in _INTEGER_FIELDS)
    trace = lines.take("'Trace is = '")
    if trace not in ("Trace is = on", "Trace is = off"):
        lines.fail(f"expected 'Trace is = on' or 'Trace is = off', found {trace!r}")
    values["trace"] = trace.endswith("on")
    for name in ("tc", "tg", "ti", "tf"):
        values[name] = lines.labelled(f"{name} = ")
    values["point_f"] = _POINT_F.get(lines.peek(), "EG")
    if values["point_f"] != "EG":
        lines.take("")
    for k in range(1, 11):
        values[f"I{k}"] = lines.labelled(f"I{k} = ")
    values["qc_kh"] = lines.labelled("qc/kh = ")
    values["hf_h"] = values["qci_kh"] = None
    if (lines.peek() or "").startswith("hf/h = "):
        values["hf_h"] = lines.labelled("hf/h = ")
    else:
        values["qci_kh"] = lines.labelled("qci/kh = ")
    values["qd_kh"] = lines.labelled("qd/kh = ")
    report = SetReport(**values)
    lines.skip_blank()
    if lines.peek() == "Free Surface CDE...":
        lines.take("")
        lines.expect("   xd/L1     yd/h1")
        report.cde, last = lines.rows()
        report.profile_cut = last != "1.0   1.0"
        lines.skip_blank()
        if not report.profile_cut and lines.peek() == "Free Surface GHI...":
            lines.take("")
            header = lines.take("the GHI header")
            if header not in ("   xh/L2   yh/(h-h1)", "   xh/L2   yh/h"):
                lines.fail(f"expected the GHI column header, found {header!r}")
            report.ghi_header = header.split()[1]
            report.ghi, last = lines.rows()
            report.profile_cut = last != "1.0   1.0"
            lines.skip_blank()
        elif not report.profile_cut:
            report.profile_cut = True
    if lines.peek() == "Corresponding values without intermediate drain...":
        lines.take("")
        report.comparison_qc_kh = lines.labelled("qc/kh = ")
        lines.expect("Free Surface without intermediate drain...")
        lines.expect("   x/L     y/h")
        report.comparison, _ = lines.rows()
        lines.skip_blank()
    return report


def read_out(path):
    """Reads a report file (.out) into a list of SetReport, one per set in set order."""
    lines = _Lines(path)
    reports = []
    lines.skip_blank()
    while not lines.at_end():
        reports.append(_report_block(lines))
    return reports


def report_frame(reports):
    """The scalar fields of SetReports as a DataFrame, one row per set."""
    import pandas

    skip = {"cde", "ghi", "comparison"}
    rows = [{k: v for k, v in dataclasses.asdict(r).items() if k not in skip} for r in reports]
    columns = [f.name for f in dataclasses.fields(SetReport) if f.name not in skip]
    return pandas.DataFrame(rows, columns=columns)


@dataclasses.dataclass
class Surface:
    """A set's free surface and its comparison without the intermediate drain (x/L, 1 - y/h).

    number is None when the file names no set (profiles switched off) and no report was given.
    """

    number: int
    profile: numpy.ndarray = dataclasses.field(default_factory=_empty_table)
    comparison: numpy.ndarray = dataclasses.field(default_factory=_empty_table)


def _fs_tables(lines):
    tables = []  # (kind, number, rows, complete, line)
    while True:
        lines.skip_blank()
        if lines.at_end():
            return tables
        line = lines.take("")
        start = lines.index
        if line.startswith("Set No. "):
            number = line[len("Set No. "):]
            if not _INT.match(number):
                lines.fail(f"bad set number: {line!r}")
            lines.expect("x/L     (1-y/h)")
            kind, number = "profile", int(number)
        elif line == "Free Surf. W/o Int. drain...":
            lines.expect("x/L     1-y/h")
            kind, number = "comparison", None
        else:
            lines.fail(f"unexpected line: {line!r}")
        rows, last = lines.rows()
        if not lines.at_end() and lines.peek() != "" and not lines.peek().startswith("Free Surf"):
            lines.index += 1
            lines.fail(f"not a row of two numbers: {lines.lines[lines.index - 1]!r}")
        tables.append((kind, number, rows, last == "1.0   0.0", start))


def read_fs(path, report=None):
    """Reads a free-surface file (.fs) into a list of Surface, in set order.

    Without a report, a comparison table that follows a complete profile is taken as that
    set's, and one that follows another comparison (profiles switched off) as a set of its
    own. With report (the list read_out returns, or the path of the .out of the same run) the
    tables are assigned exactly, and every set of the report gets an entry, empty where it
    wrote no table.
    """
    lines = _Lines(path)
    tables = _fs_tables(lines)
    if report is None:
        surfaces = []
        previous = None  # the table before, if it was a complete profile
        for kind, number, rows, complete, _ in tables:
            if kind == "profile":
                surfaces.append(Surface(number, profile=rows))
            elif previous == "complete profile":
                surfaces[-1].comparison = rows
            else:
                surfaces.append(Surface(None, comparison=rows))
            previous = "complete profile" if kind == "profile" and complete else kind
        return surfaces
    if not isinstance(report, (list, tuple)):
        report = read_out(report)
    surfaces, queue = [], list(tables)

    def take(kind, number):
        if not queue or queue[0][0] != kind or (number is not None and queue[0][1] != number):
            line = queue[0][4] if queue else len(lines.lines)
            what = f"set {number}'s profile" if number is not None else "a comparison table"
            raise FormatError(lines.path, line, f"expected {what} as the report has it: the "
                                                f"report and this file are not of the same run")
        return queue.pop(0)[2]

    for entry in report:
        surface = Surface(entry.number)
        if len(entry.cde):
            surface.profile = take("profile", entry.number)
        if entry.comparison_qc_kh is not None:
            surface.comparison = take("comparison", None)
        surfaces.append(surface)
    if queue:
        raise FormatError(lines.path, queue[0][4], "a table that the report does not have")
    return surfaces


@dataclasses.dataclass
class Trace:
    """One set's trace: a DataFrame with one row per pass of the main iteration."""

    number: int
    passes: "pandas.DataFrame"


def read_trc(path):
    """Reads a trace file (.trc) into a list of Trace, one per traced set in set order."""
    import pandas

    lines = _Lines(path)
    lines.skip_blank()
    header = lines.take("the trace header")
    if header != TRC_HEADER:
        lines.fail(f"expected the trace header {TRC_HEADER!r}, found {header!r}")
    traces = []
    while True:
        lines.skip_blank()
        if lines.at_end():
            return traces
        lines.expect("**********")
        number = lines.labelled("Tracing on for input set no. ", integer=True)
        rows = []
        while not lines.at_end() and lines.peek() != "":
            fields = lines.take("").split(SEPARATOR)
            if len(fields) != len(TRC_COLUMNS) or not _INT.match(fields[0]):
                lines.fail(f"expected a pass number and {len(TRC_COLUMNS) - 1} values")
            rows.append([int(fields[0])] + [lines.real(v) for v in fields[1:]])
        passes = pandas.DataFrame(rows, columns=list(TRC_COLUMNS))
        traces.append(Trace(number, passes.astype({"i": "int64"})))
