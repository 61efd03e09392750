"""What every run of the program shares, here or on a cluster: finding the executable, the
input prepared, the errors, and the Run that comes back with the checks of its files."""

import concurrent.futures
import contextlib
import functools
import hashlib
import io
import json
import os
import re
import shutil
import tempfile
import warnings
import weakref

try:
    import fcntl
except ImportError:  # Windows
    fcntl = None

from . import process
from .binary import RunTimeout, VantrelError, VantrelWarning, find_binary
from .estimate import ERRORS, JITTERS, read_errors_table
from .settings import PACKAGE_NAMES
from .deck import LABELS, RATIOS, RESULTS, SETTING_NAMES, Deck
from .readers import Snapshot, Surface, read_dat, read_out, read_trc
from .records import Records

EXTENSIONS = ("out", "dat", "fs", "trc")
ERRORS_TABLE = ".errors.csv"  # written with --error-estimate
# Written beside the report with --tables (and the errors table with --error-estimate).
TABLES = (".csv", ".surfaces.csv", ERRORS_TABLE, ".run.json")
CLOSING = "\nNo More Input Sets.\n\a\a"
_CONSOLE = re.compile(r"For Input Set No\. (\d+) \.\.\.( saved\n)?|Incorrect (.+?) Value\. "
                      r"Ignoring this set\n")


def output_names(input_name):
    """The report, data, surface and trace names that the program derives from an input name."""
    directory_end = max(input_name.rfind("/"), input_name.rfind("\\")) + 1
    dot = input_name.rfind(".")
    stem = input_name[:dot] if dot >= directory_end else input_name
    return tuple(f"{stem}.{ext}" for ext in EXTENSIONS)


def program_message(status, stdout, stderr):
    """The program's own words for a failed run."""
    if status == 1:
        for line in reversed(stdout.splitlines()):
            if line.startswith("Unable to "):
                return line
        if stderr.strip():
            return " ".join(stderr.split())
    if status is not None and status < 0:
        return f"vantrel was ended by signal {-status}"
    return f"vantrel ended with status {status}: " + " ".join((stderr or stdout).split()[-40:])


class Console:
    """What the console shows of a run: the sets in order, saved or not, and the rejected
    sets."""

    def __init__(self, stdout, stderr):
        self.numbers, self.saved, self.rejected = [], [], []
        for match in _CONSOLE.finditer(stdout):
            if match.group(1) is not None:
                self.numbers.append(int(match.group(1)))
                self.saved.append(match.group(2) is not None)
            else:
                self.rejected.append({"after_set": len(self.numbers),
                                      "message": match.group(0).rstrip("\n")})
        self.closed = stdout.endswith(CLOSING)


_BLOCK = b"\n*****\n"  # the start of a report block


class _Fingerprint:
    """A file's size and SHA-256, taken in pieces so that memory stays small; with count, also
    the lines (of a .dat) and report blocks (of a .out) counted on the way; the whole bytes
    where asked to keep them."""

    def __init__(self, path, keep=False, count=False):
        digest, self.size, self.lines, self.blocks, tail = hashlib.sha256(), 0, 0, 0, b""
        pieces = []
        with open(path, "rb") as f:
            for piece in iter(lambda: f.read(1 << 24), b""):
                digest.update(piece)
                self.size += len(piece)
                if count:
                    self.lines += piece.count(b"\n")
                    # A block's start may lie across two pieces.
                    self.blocks += (piece.count(_BLOCK)
                                    + (tail + piece[:len(_BLOCK) - 1]).count(_BLOCK))
                    tail = piece[-(len(_BLOCK) - 1):]
                if keep:
                    pieces.append(piece)
        self.sha256 = digest.hexdigest()
        self.data = b"".join(pieces) if keep else None

    def matches(self, data):
        return len(data) == self.size and hashlib.sha256(data).hexdigest() == self.sha256


class Run:
    """A finished run: status, console text, the output files and their contents.

    When the run ends, the data file is read and the other files fingerprinted (size and
    SHA-256): data comes from what this run wrote, and sets, surfaces and trace, read when
    first used, from files checked to be still what it wrote (VantrelError if not). deck
    is the input file as the program read it (Deck.read, with the columns of the user's own
    of the Deck that ran), or None. A run without a workdir has a temporary directory,
    removed with the Run or by close() unless kept (run(keep=True)).
    """

    def __init__(self, status, stdout, stderr, input_path, report_path, data_path,
                 surface_path, trace_path, deck=None, version=None):
        self.status, self.stdout, self.stderr = status, stdout, stderr
        self.version = version  # of the program that ran, as --version tells it
        self.input_path, self.report_path, self.data_path = input_path, report_path, data_path
        self.surface_path = surface_path
        # The program creates the trace file only when a setting line switches tracing on.
        self.trace_path = trace_path if os.path.exists(trace_path) else None
        self.deck = deck
        self.console = Console(stdout, stderr)
        self.workdir = os.path.dirname(os.path.abspath(report_path))
        stem = os.path.splitext(report_path)[0]
        # Written beside the four files with --tables: the results table and the run record.
        self.table_path, self.record_path = stem + ".csv", stem + ".run.json"
        self.surfaces_table_path = stem + ".surfaces.csv"
        self.errors_table_path = stem + ERRORS_TABLE
        self._outputs = (report_path, data_path, surface_path, trace_path, self.table_path,
                         self.surfaces_table_path, self.errors_table_path, self.record_path)
        self.record = None  # the run record, once checked
        self._files = None  # path: _Fingerprint, once sealed; None: the files as they are
        self._unfinished = None  # why the run did not finish, when it did not
        self._remove = None  # the finalizer that removes a temporary directory

    def _seal(self):
        """Reads the data file and the results table and fingerprints the others, as the run
        left them."""
        paths = [p for p in self._outputs[:-1] if p is not None and os.path.isfile(p)]
        kept = (self.data_path, self.table_path, self.errors_table_path)
        # In threads: hashing leaves the interpreter lock, and a large study's files are
        # hundreds of MB.
        with concurrent.futures.ThreadPoolExecutor(max(1, len(paths))) as pool:
            prints = list(pool.map(lambda p: _Fingerprint(
                p, keep=p in kept, count=p in (self.data_path, self.report_path)), paths))
        self._files = dict(zip(paths, prints))

    def _check_record(self):
        """The run record of a complete run, its files as it lists them (VantrelError if
        not); keeps the results table's bytes."""
        def fail(message):
            raise VantrelError(message, self.status, self.stdout, self.stderr, self)

        try:
            with open(self.record_path, "rb") as f:
                record = json.loads(f.read())
        except FileNotFoundError:
            fail(f"the run is unfinished: it left no run record {self.record_path}")
        except ValueError as error:
            fail(f"{self.record_path} is not a run record: {error}")
        if record.get("ended") != "complete":
            fail(f"the run is unfinished: its record says it ended with {record.get('ended')} "
                 f"(status {record.get('status')})")
        for entry in record.get("files", []):
            path = os.path.join(self.workdir, os.path.basename(entry["name"]))
            known = self._files.get(path)
            if known is None or (known.size, known.sha256) != (entry["size"], entry["sha256"]):
                fail(f"{path} has changed since the run ended: it is not the file its run "
                     f"record lists")
        if self.table_path not in self._files:
            fail(f"the run record lists no results table {self.table_path}")
        self.record = record

    def _read(self, path):
        """The file as this run wrote it (a Snapshot), or VantrelError."""
        def fail(message):
            raise VantrelError(message, self.status, self.stdout, self.stderr, self)

        if self._unfinished is not None:
            fail(f"the run did not finish ({self._unfinished}): its files are not a finished "
                 f"run's")
        if self._files is None:
            return path  # a Run made by hand: its files as they are
        known = self._files.get(path)
        if known is None:
            fail(f"the run wrote no {path}")
        if known.data is not None:
            return Snapshot(path, known.data)
        try:
            with open(path, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            data = None
        if data is None or not known.matches(data):
            fail(f"{path} has changed since the run ended: it is not this run's file any more "
                 f"(another run with this name in this directory?)")
        return Snapshot(path, data)

    def _table(self, path):
        """The bytes of a table of this run, checked against its run record."""
        if self.record is None and self._unfinished is None:
            raise VantrelError(f"the run has no checked run record {self.record_path}: its "
                               f"tables cannot be taken for its own", self.status, self.stdout,
                               self.stderr, self)
        return self._read(path).data

    def close(self):
        """Removes the run's temporary directory now (nothing for a workdir or a kept one);
        what was read stays."""
        if self._remove is not None:
            self._remove()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    @functools.cached_property
    def printed(self):
        """The data file as the program printed it (read_dat): 6 digits, one row per set."""
        return read_dat(self._read(self.data_path))

    @functools.cached_property
    def data(self):
        """One row per set, indexed by set number: the exact inputs, settings and results.

        The columns are the deck's ratios L_h, B_h, L1_L, b_h, h1_h and L1_h (L1_L * L_h,
        as the program computes it), the settings each set ran with, the deck's columns of
        the user's own (Deck.add_sets of a DataFrame), the results qc_kh,
        qci_kh, hf_h and qd_kh (NaN for a failed set), failed, and reason (the solver's
        message for a failed set, else None). Without a deck the inputs are the printed
        ones. The printed values stay in printed.
        """
        import pandas

        table = pandas.read_csv(io.BytesIO(self._table(self.table_path)),
                                float_precision="round_trip", keep_default_na=False,
                                na_values={c: [""] for c in RESULTS}).set_index("set")
        table = table.rename(columns=PACKAGE_NAMES)
        frame = table[["L_h", "B_h", "L1_L", "b_h", "h1_h", "L1_h"]
                      + [n for n in SETTING_NAMES if n in table.columns]].copy()
        inputs = self._inputs()
        if inputs is not None and len(inputs) >= len(table):
            # The deck's columns of the user's own; the program's columns hold the values.
            own = inputs.iloc[:len(table)]
            clash = [c for c in own.columns if c in table.columns and c not in frame.columns]
            if clash:
                warnings.warn(f"the deck's column {clash[0]!r} has the name of a column of the "
                              f"program's results table: data holds the program's", VantrelWarning,
                              stacklevel=3)
            own = own[[c for c in own.columns if c not in table.columns]]
            for column in own.columns:
                frame[column] = own[column].to_numpy()
        frame["case"], frame["passes"] = table["case"], table["passes"]
        failed = table["failed"].to_numpy() != 0
        for column in RESULTS:
            frame[column] = table[column].where(~failed)
        frame["failed"] = failed
        frame["reason"] = table["reason"].where(table["reason"] != "", None).astype(object)
        return frame

    def _inputs(self):
        """The deck's sets that the program accepted, in the program's order, or None."""
        if self.deck is None:
            return None
        return self.deck.frame().reset_index(drop=True)

    @property
    def rejected(self):
        """The sets the program rejected: after_set (the sets accepted before it), message,
        and line (of the input file) when known."""
        import pandas

        rows = [dict(r) for r in self.console.rejected]
        known = getattr(self.deck, "rejected", [])
        if len(known) == len(rows):
            for row, entry in zip(rows, known):
                row["line"] = entry["line"]
        return pandas.DataFrame(rows, columns=["after_set", "line", "message"])

    @functools.cached_property
    def sets(self):
        """The report, one SetReport per set."""
        inputs = self._inputs()
        points = None if inputs is None else list(inputs["surface_points"])
        return read_out(self._read(self.report_path), surface_points=points,
                        cut_last=self._last_unsaved())

    @functools.cached_property
    def surfaces(self):
        """The free surfaces, one Surface per set (empty tables where a set wrote none), to
        the last bit from the free-surface table NAME.surfaces.csv."""
        import numpy

        frame = self.surface_frame()
        numbers = frame["set"].to_numpy()
        comparison = frame["table"].cat.codes.to_numpy().astype("int64")
        rows = frame[["x", "y"]].to_numpy()
        # The rows of one set's table follow each other: a table starts where either changes.
        starts = numpy.flatnonzero((numpy.diff(numbers, prepend=-1) != 0)
                                   | (numpy.diff(comparison, prepend=-1) != 0)).tolist()
        found = {}
        for start, stop in zip(starts, starts[1:] + [len(rows)]):
            number = int(numbers[start])
            surface = found.setdefault(number, Surface(number))
            setattr(surface, "comparison" if comparison[start] else "profile", rows[start:stop])
        return Records(found.get(n) or Surface(n) for n in self.data.index.tolist())

    def surface_frame(self):
        """Every free-surface table as one long DataFrame: set, table ("profile" or
        "comparison"), x (x/L) and y (1 - y/h), read from NAME.surfaces.csv to the last bit."""
        import pandas

        frame = pandas.read_csv(io.BytesIO(self._table(self.surfaces_table_path)),
                                float_precision="round_trip",
                                dtype={"set": "int64", "table": "category", "x_L": "float64",
                                       "one_minus_y_h": "float64"})
        table = frame["table"].cat.set_categories(["profile", "no_drain"])
        return pandas.DataFrame({
            "set": frame["set"], "table": table.cat.rename_categories(["profile", "comparison"]),
            "x": frame["x_L"], "y": frame["one_minus_y_h"]})

    def to_xarray(self, variables=RESULTS):
        """The results of a sweep as an xarray.Dataset over the ratios and settings that vary.

        Parameters
        ----------
        variables : sequence of str
            Columns of data to hold, besides failed and set.

        Returns
        -------
        xarray.Dataset
            One dimension per ratio or setting that varies, its values sorted. A point of the
            grid without a set (a sweep that skipped invalid combinations, say) holds NaN,
            failed False and set 0. Every variable and dimension has the attributes
            long_name (qc/kh), units ("1" for the ratios and results) and description; the
            Dataset has program (the version line of the program that ran), holes (the
            points without a set) and the ratios and settings that are the same in every set.

        Raises
        ------
        ValueError
            Nothing varies, or two sets lie at the same point of the grid. Needs xarray.
        """
        import xarray

        data = self.data
        inputs = [n for n in RATIOS + SETTING_NAMES if n in data.columns]
        varying = [n for n in inputs if data[n].nunique() > 1]
        if not varying:
            raise ValueError("no ratio or setting varies between the sets")
        twice = data.duplicated(varying, keep=False)
        if twice.any():
            first = data[twice].iloc[0]
            same = data.index[twice & (data[varying] == first[varying]).all(axis=1)]
            raise ValueError(f"sets {same[0]} and {same[1]} are at the same "
                             f"{', '.join(varying)}: one value per point of the grid is needed "
                             f"(pass a sweep, or aggregate the data first)")
        table = data.reset_index().set_index(varying)[list(variables) + ["failed", "set"]]
        dataset = xarray.Dataset.from_dataframe(table)
        holes = int(dataset["set"].isnull().sum())
        # A point without a set: no result, no failure, no set number.
        dataset["failed"] = dataset["failed"].fillna(False).astype(bool)
        dataset["set"] = dataset["set"].fillna(0).astype("int64")
        described = self.deck._description if self.deck is not None else None
        for name in list(dataset.variables):
            dataset[name].attrs.update(_attributes(name, described))
        fixed = {n: data[n].iloc[0].item() for n in inputs if n not in varying}
        dataset.attrs.update(program=self.version or "unknown", holes=holes, **fixed)
        return dataset

    def error_estimate(self, jobs: int = None, binary=None, timeout: float = None,
                       progress=True):
        """data with, for each result, its estimated error (RESULT_error) and whether it
        jitters between neighbouring inputs (RESULT_jitter), as the program's errors table
        (vantrel --error-estimate, NAME.errors.csv) has them.

        The program solves every set again at the finer settings of the search's error
        estimate (points four times, A and S a tenth, the pass limit twice), and along each
        ratio 9 neighbouring sets spaced 1e-4 of it at the set's own settings.
        RESULT_error is |fine - data|, NaN where a set failed; RESULT_jitter is True where a
        second difference along a ratio exceeds a unit of the sixth significant digit, False
        where no line of the five does, NA where that cannot be told (a failed set, or a line
        with a failed neighbour or one out of bounds and none jittery). A run made with
        run(error_estimate=True) has the table already; for any other the program runs again
        on the run's input with --error-estimate. jobs, binary, timeout and progress as for
        run; binary must be the program that made the run.

        Raises VantrelError for a run without a run record (its results not to the last bit)
        or made by another program.
        """
        from .settings import describe

        if self.record is None:
            raise VantrelError("the error estimate needs the run's results table with every "
                               "digit: this run has no run record (a Run made by hand)")
        if self.has_error_estimate:
            table = self.errors_table()
        else:
            described = describe(binary)
            program = f"{described.program} {described.version}"
            if self.version not in (None, program):
                raise VantrelError(f"the run was made by {self.version}, the estimate would be "
                                   f"made by {program}: give the same program as binary")
            with tempfile.TemporaryDirectory(prefix="vantrel-estimate-") as workdir:
                with run_here(self.input_path, workdir=workdir, jobs=jobs, binary=binary,
                              timeout=timeout, progress=progress, name="estimate",
                              error_estimate=True) as again:
                    if again.record["input"]["sha256"] != self.record["input"]["sha256"]:
                        raise VantrelError(f"{self.input_path} has changed since the run: its "
                                           f"estimate would be of other sets")
                    table = again.errors_table()
        data = self.data
        if len(table) != len(data):
            raise VantrelError(f"the errors table has {len(table)} sets, the run {len(data)}")
        frame = data.copy()
        for name in ERRORS + JITTERS:
            frame[name] = table[name].to_numpy()
        return frame

    @property
    def has_error_estimate(self):
        """Whether the run wrote its errors table (run(error_estimate=True))."""
        return self._files is not None and self.errors_table_path in self._files

    def errors_table(self):
        """The errors table of a run made with run(error_estimate=True), its cells as written:
        set, line, then RESULT_error (float, NaN where empty) and RESULT_jitter (boolean, NA
        where empty) for each result."""
        return read_errors_table(self._table(self.errors_table_path))

    def _last_unsaved(self):
        return bool(self.console.saved) and not self.console.saved[-1]

    @functools.cached_property
    def trace(self):
        """The trace, one Trace per traced set; empty when tracing was never on."""
        return read_trc(self._read(self.trace_path)) if self.trace_path else []

    @property
    def failed(self):
        """The rows of data of the failed sets."""
        return self.data[self.data["failed"]]

    @property
    def paths(self):
        """The files of the run by extension (trace only when it was written)."""
        paths = {"in": self.input_path, "out": self.report_path, "dat": self.data_path,
                 "fs": self.surface_path}
        if self.trace_path:
            paths["trc"] = self.trace_path
        return paths

    def __repr__(self):
        # From the console alone: showing a run reads no file.
        console = self.console
        notes = [f"{count} {what}" for count, what in ((console.saved.count(False), "failed"),
                                                       (len(console.rejected), "rejected"))
                 if count]
        state = "unfinished" if self._unfinished else f"status {self.status}"
        notes = f" ({', '.join(notes)})" if notes else ""
        return f"<vantrel.Run {state}: {len(console.numbers)} sets{notes} in {self.workdir}>"


# What the columns of the package's own mean; the program describes the others.
_MEANINGS = {"failed": "the solver gave up on the set: its results are NaN",
             "set": "the set's number in the run; 0: no set at this point of the grid"}


def _attributes(name, described):
    """long_name, units and description of a column: the program's label and meaning."""
    labels = described.labels if described else LABELS
    meanings = dict(described.meanings if described else {}, **_MEANINGS)
    attributes = {"long_name": labels.get(name, name)}
    if name in labels:
        attributes["units"] = "1"  # every ratio and result is dimensionless
    if name in meanings:
        attributes["description"] = meanings[name]
    return attributes


def _remove_outputs(paths, input_path):
    # Only the run's own output names (and what an unfinished run of them set aside): an
    # earlier run's files must not pass for this one's. A file whose lock a running vantrel
    # holds is that run's, and stays.
    for path in [q for p in paths for q in (p, p + PARTIAL)]:
        if os.path.abspath(path) != os.path.abspath(input_path) and os.path.isfile(path):
            with open(path, "rb") as f:
                try:
                    if fcntl is not None:
                        fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
                except BlockingIOError:
                    raise VantrelError(f"{path} is being written by another run") from None
                except OSError:
                    pass  # a file system without locks
                os.remove(path)


PARTIAL = ".partial"  # what an unfinished run's files are renamed to end in


def set_aside(paths):
    """Renames the files of a run that did not finish to NAME.EXT.partial, so that no reader
    takes them for a finished run's; returns the new paths."""
    partial = []
    for path in paths:
        if os.path.isfile(path):
            os.replace(path, path + PARTIAL)
            partial.append(path + PARTIAL)
    return partial


class _Lock:
    """.NAME.lock in the run's directory, locked (flock) for the run's life: a second run of
    the same name there at once, in a thread or another process, is refused. Removed at the
    end; a run that finds the file it locked removed meanwhile locks the new one."""

    def __init__(self, directory, name):
        self.path, self.handle = os.path.join(directory, f".{name}.lock"), None
        if fcntl is None:
            return  # Windows: no lock
        while True:
            try:
                handle = os.open(self.path, os.O_RDWR | os.O_CREAT, 0o644)
            except OSError:
                return  # a directory it cannot write: the program will say so in its words
            try:
                fcntl.flock(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                os.close(handle)
                raise VantrelError(f"{directory} is in use by another run named {name}: its "
                                   f"files would be those of both (give each run a workdir or "
                                   f"a name of its own)") from None
            except OSError:
                os.close(handle)
                return  # a file system without locks
            try:
                if os.path.samestat(os.fstat(handle), os.stat(self.path)):
                    self.handle = handle
                    return
            except FileNotFoundError:
                pass
            os.close(handle)

    def release(self):
        if self.handle is not None:
            # Removed while locked: a run waiting on this file finds it gone and tries again.
            with contextlib.suppress(FileNotFoundError):
                os.remove(self.path)
            os.close(self.handle)
            self.handle = None


class Place:
    """Where a run writes, taken for the run's life: the directory (cwd) locked, the input in
    place, the run's output names cleared.

    The program runs in cwd with names relative to it (args), so its messages name the files
    the same way wherever it runs. paths are the input and the four outputs; deck is the
    input file as the program reads it (Deck.read, with vantrel --check of binary); also
    names more outputs of the run, by their ends (".find.csv").
    """

    def __init__(self, deck_or_path, workdir, name, keep, binary=None, also=()):
        self.temporary = None  # a directory of the run's own, to remove with it
        if isinstance(deck_or_path, (str, os.PathLike)):
            input_path = os.path.abspath(os.fspath(deck_or_path))
            if not os.path.isfile(input_path):
                raise FileNotFoundError(f"no input file {input_path}")
            cwd = os.path.abspath(workdir) if workdir is not None else os.path.dirname(input_path)
            base = os.path.basename(input_path)
        elif isinstance(deck_or_path, Deck):
            if workdir is None:
                workdir = tempfile.mkdtemp(prefix="vantrel-")
                self.temporary = None if keep else workdir
            cwd = os.path.abspath(workdir)
            base = f"{name}.in"
            input_path = os.path.join(cwd, base)
        else:
            raise TypeError(f"run needs a Deck or the path of an input file, not "
                            f"{type(deck_or_path).__name__}")
        os.makedirs(cwd, exist_ok=True)
        outputs = output_names(base)
        self.cwd, self.lock = cwd, _Lock(cwd, os.path.splitext(outputs[0])[0])
        try:
            if isinstance(deck_or_path, Deck):
                deck_or_path.write(input_path)
                self.args = [base]
            else:
                here = os.path.dirname(input_path) == cwd
                self.args = [base] if here else [input_path, *outputs]
            self.deck = Deck.read(input_path, binary)
            if isinstance(deck_or_path, Deck):
                deck_or_path._columns_to(self.deck)
                for entry in self.deck.rejected:
                    warnings.warn(f"the program rejects line {entry['line']} of the deck: "
                                  f"{entry['message']}", VantrelWarning, stacklevel=5)
            self.paths = [input_path] + [os.path.join(cwd, o) for o in outputs]
            stem = os.path.splitext(self.paths[1])[0]
            self.outputs = self.paths[1:] + [stem + e for e in TABLES + tuple(also)]
            _remove_outputs(self.outputs, input_path)
        except BaseException:
            self.release(failed=True)
            raise

    def run(self, status, stdout, stderr):
        """The Run of what the program left; it removes a temporary directory with it."""
        described = self.deck._description
        result = Run(status, process.decode(stdout), process.decode(stderr), *self.paths,
                     deck=self.deck, version=f"{described.program} {described.version}")
        if self.temporary is not None:
            result._remove = weakref.finalize(result, shutil.rmtree, self.temporary,
                                              ignore_errors=True)
            self.temporary = None
        return result

    def timed_out(self, timeout, stdout, stderr):
        """The RunTimeout of a run stopped at its deadline, its files set aside."""
        result = self.run(None, stdout, stderr)
        done = sum(result.console.saved)
        return _unfinished(result, RunTimeout, f"vantrel did not finish within {timeout:g} s "
                                               f"and was stopped after {done} saved sets")

    def release(self, failed=False):
        """Ends the run's hold; after a failure without a Run, a temporary directory goes."""
        self.lock.release()
        if failed and self.temporary is not None:
            shutil.rmtree(self.temporary, ignore_errors=True)


@contextlib.contextmanager
def place(deck_or_path, workdir, name, keep=False, binary=None, also=()):
    """A Place held for the run in the with block. An exception there (Ctrl-C, a SIGTERM
    turned into one, a lost connection) sets the run's files aside: they are no finished
    run's."""
    where = Place(deck_or_path, workdir, name, keep, binary, also)
    try:
        yield where
    except VantrelError:
        where.release(failed=True)
        raise
    except BaseException:
        set_aside(where.outputs)
        where.release(failed=True)
        raise
    where.release()


def _unfinished(result, kind, message):
    """The error of a run that did not finish, its files set aside and refused to readers."""
    partial = set_aside(result._outputs)
    result._unfinished = message
    names = ", ".join(os.path.basename(p) for p in partial) or "none"
    return kind(f"{message}; its files were set aside as {names}", result.status,
                result.stdout, result.stderr, result, partial)


def open_run(path) -> Run:
    """Reopens a finished run from its run record: path is the run's directory and name
    (work/run), its record (work/run.run.json) or a directory with one record.

    Raises VantrelError when the run did not finish: no record, a record that says it ended
    otherwise than complete, files set aside as NAME.EXT.partial, or files changed since.
    """
    path = os.path.abspath(os.fspath(path))
    if os.path.isdir(path):
        records = sorted(n for n in os.listdir(path) if n.endswith(".run.json"))
        if len(records) != 1:
            raise VantrelError(f"{path} holds {len(records)} run records: name the run")
        path = os.path.join(path, records[0])
    stem = path[:-len(".run.json")] if path.endswith(".run.json") else path
    directory, name = os.path.split(stem)
    partial = sorted(n for n in os.listdir(directory) if n.startswith(name + ".")
                     and n.endswith(PARTIAL)) if os.path.isdir(directory) else []
    if partial:
        raise VantrelError(f"the run {stem} is unfinished: its files were set aside as "
                           f"{', '.join(partial)}", partial=partial)
    try:
        with open(stem + ".run.json", "rb") as f:
            record = json.loads(f.read())
        files = {e["role"]: os.path.join(directory, os.path.basename(e["name"]))
                 for e in record["files"]}
        result = Run(record["status"], "", "",
                     os.path.join(directory, os.path.basename(record["input"]["name"])),
                     files["report"], files["data"], files["surface"],
                     files.get("trace", stem + ".trc"),
                     version=f"{record['program']} {record['version']}")
    except FileNotFoundError:
        raise VantrelError(f"the run {stem} is unfinished: it left no run record "
                           f"{stem}.run.json (or ran without --tables)") from None
    except (ValueError, KeyError, TypeError) as error:
        raise VantrelError(f"{stem}.run.json is not a run record: {error!r}") from None
    result._seal()
    result._check_record()
    return result


def check(result, meter=None):
    """Returns the Run, or raises VantrelError when the program did not end normally or its
    files are not those of the run. The files are read or fingerprinted first, as the
    program left them, and checked against its run record."""
    if result.status is not None and result.status < 0:
        raise _unfinished(result, VantrelError,
                          program_message(result.status, result.stdout, result.stderr))
    result._seal()
    if result.status != 0:
        raise VantrelError(program_message(result.status, result.stdout, result.stderr),
                           result.status, result.stdout, result.stderr, result)

    def fail(message):
        raise VantrelError(message, result.status, result.stdout, result.stderr, result)

    console, deck = result.console, result.deck
    if not console.closed:
        fail("vantrel ended with status 0 but without its closing message "
             "'No More Input Sets.': its files are not a finished run's")
    missing = [p for p in (result.report_path, result.data_path, result.surface_path)
               if p not in result._files]
    if missing:
        fail(f"vantrel wrote no {', '.join(os.path.basename(p) for p in missing)}")
    if deck is not None and deck.traced != (result.trace_path is not None):
        fail(f"the deck {'traces' if deck.traced else 'does not trace'}, but the run "
             f"{'wrote no' if deck.traced else 'wrote a'} trace file")
    sets = len(console.numbers)
    if deck is not None:
        shown, read = (sets, len(console.rejected)), (len(deck), len(deck.rejected))
        if shown != read:
            fail(f"the console shows {sets} sets and {shown[1]} rejected, vantrel --check "
                 f"reads {read[0]} and {read[1]} in the input")
    rows = result._files[result.data_path].lines - 1
    blocks = result._files[result.report_path].blocks
    if not rows == blocks == sets:
        fail(f"the files do not hold the run's {sets} sets: {rows} data lines, {blocks} "
             f"report blocks")
    result._check_record()
    if meter is not None:
        meter.update(sets)
    return result


def run_here(deck_or_path, workdir=None, jobs=None, binary=None, name="run", timeout=None,
             progress=True, keep=False, error_estimate=False):
    """run() on this machine: jobs and timeout already checked."""
    program = find_binary(binary)
    with place(deck_or_path, workdir, name, keep, binary) as where:
        options = ["--error-estimate" if error_estimate else "--tables"]
        options += [] if jobs is None else [f"--jobs={jobs}"]
        meter = process.Progress(progress, len(where.deck))
        try:
            # An argument list, never a shell: no file name or value can become a command.
            status, stdout, stderr = process.execute(
                [program, *options, "--", *where.args], where.cwd, timeout,
                on_sets=lambda seen: meter.update(seen - 1))
        except process.Expired as expired:
            raise where.timed_out(timeout, expired.stdout, expired.stderr) from None
        finally:
            meter.close()
        return check(where.run(status, stdout, stderr), meter)
