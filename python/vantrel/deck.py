"""Input decks: settings, comments and input sets, checked before anything runs."""

import difflib
import itertools
import math
import numbers
import os
import textwrap
import typing

from .process import plain, whole
from .records import Records
from .settings import RATIOS, check_input, describe

if typing.TYPE_CHECKING:  # for the annotations; imported where used, as it is slow to import
    import pandas

RESULTS = ("qc_kh", "qci_kh", "hf_h", "qd_kh")
# The package's names of the settings, Deck's keywords: the columns of run.data that hold them.
SETTING_NAMES = ("accuracy", "seepage_accuracy", "max_main_iterations", "points",
                 "surface_points", "trace", "free_surfaces", "comparison")
# What run.data adds to the deck's columns: a column of the user's own may not take them.
ADDED = ("set", "L1_h") + RESULTS + ("failed", "reason")
LABELS = {"L_h": "L/h", "B_h": "B/h", "L1_L": "L1/L", "b_h": "b/h", "h1_h": "h1/h",
          "L1_h": "L1/h", "qc_kh": "qc/kh", "qci_kh": "qci/kh", "hf_h": "hf/h",
          "qd_kh": "qd/kh"}


def _floats(values, labels):
    """The five ratios as floats, or (name, message) for the first that is not a real number."""
    ratios = []
    for name, value in zip(RATIOS, values):
        if type(value) is not float:
            value = plain(value)
            if isinstance(value, bool) or not isinstance(value, numbers.Real):
                return name, f"{labels[name]} = {value!r} is not a real number"
            value = float(value)
        ratios.append(value)
    return tuple(ratios)


def set_error(values, description=None):
    """The first ratio of a set (a dict by name) out of the program's bounds as (name,
    message), or None. description: that of the program (settings.describe())."""
    description = description or describe()
    ratios = _floats([values[name] for name in RATIOS], description.labels)
    if isinstance(ratios[0], str):
        return ratios
    return description.ratio_error(ratios)


def check_set(values, where="", description=None):
    """Returns the five ratios (a dict by name, or a sequence in order) as a tuple of floats,
    or raises ValueError naming the first out of bounds."""
    if isinstance(values, dict):
        values = [values[name] for name in RATIOS]
    description = description or describe()
    ratios = _floats(values, description.labels)
    error = ratios if isinstance(ratios[0], str) else description.ratio_error(ratios)
    if error is not None:
        raise ValueError(where + error[1])
    return ratios


def _comment_lines(text):
    # The program skips at most 265 characters of a comment line; the rest would be read as
    # data, so long lines are wrapped well below that (counted in bytes of the file).
    for paragraph in str(text).splitlines() or [""]:
        width = 200
        while True:
            pieces = textwrap.wrap(paragraph, width=width, break_long_words=True) or [""]
            if all(len(p.encode("utf-8")) <= 250 for p in pieces):
                break
            width //= 2
        for piece in pieces:
            yield "; " + piece if piece else ";"


class Deck:
    """An input file for the program: settings, setting changes, comments and input sets.

    Parameters
    ----------
    accuracy : float, optional
        A: share of an integral that its last piece may add.
    seepage_accuracy : float, optional
        S: relative change of the discharges that ends the outer iteration.
    max_main_iterations : int, optional
        I: outer passes per set.
    points : int, optional
        P: Simpson intervals per piece.
    surface_points : int, optional
        N: intervals of each free-surface table.
    trace : int, optional
        T: nonzero writes the trace file.
    free_surfaces : int, optional
        F: nonzero writes the free-surface tables.
    comparison : int, optional
        W: nonzero writes the comparison case without the intermediate drain.
    binary : path, optional
        The program whose defaults and bounds the deck keeps to; see find_binary.

    Notes
    -----
    The defaults, the ranges of the settings and the bounds of the ratios are the program's
    own, as vantrel --describe gives them (vantrel.settings.settings() lists the settings).
    The five ratios of a set, in this order: L_h (L divided by h), B_h (B over h), L1_L
    (L1 over L), b_h (b over h, at most L_h - L1_L * L_h) and h1_h (h1 over h). An omitted
    setting keeps the program's default and is not written; a value the program would clamp
    is refused.
    """

    def __init__(self, accuracy: float = None, seepage_accuracy: float = None,
                 max_main_iterations: int = None, points: int = None,
                 surface_points: int = None, trace: int = None, free_surfaces: int = None,
                 comparison: int = None, binary=None):
        given = {k: v for k, v in locals().items()
                 if k not in ("self", "binary") and v is not None}
        self._description = describe(binary)
        self._items = []  # ("comment", text) | ("setting", name, value) | ("set", index)
        self._sets = []  # the five ratios of every set, as a tuple of floats
        self._set_settings = []  # the settings each set runs with, shared while unchanged
        self._set_extras = []  # the user's own columns of each set (add_sets), or None
        self._current = dict(self._description.defaults)
        self._snapshot = None
        self.rejected = []  # sets of a file that the program rejects (Deck.read)
        self.warnings = []  # where the program reads a file otherwise than meant (Deck.read)
        self.source = None  # the input file a deck was read from
        self.change_settings(**given)

    @property
    def sets(self) -> list:
        """The input sets, as dicts of the five ratios, in order."""
        return Records(dict(zip(RATIOS, values)) for values in self._sets)

    def __len__(self) -> int:
        return len(self._sets)

    @property
    def settings(self) -> dict:
        """The settings in force after the last item so far."""
        return dict(self._current)

    @property
    def traced(self) -> bool:
        """True when the program writes a trace file for this deck."""
        return any(item[0] == "setting" and item[1] == "trace" and item[2] != 0
                   for item in self._items)

    def frame(self) -> "pandas.DataFrame":
        """The sets as a DataFrame indexed by set number: the five ratios, the settings, and
        the columns of the user's own that add_sets kept (None where a set has none).

        The ratios are the deck's exact doubles; the settings are those each set runs with.
        """
        import pandas

        index = pandas.RangeIndex(1, len(self._sets) + 1, name="set")
        frame = pandas.DataFrame(self._sets, columns=list(RATIOS), index=index, dtype=float)
        if not len(frame):
            frame = pandas.DataFrame({n: pandas.Series(dtype=float) for n in RATIOS},
                                     index=index)
        table = self._description.settings
        settings = pandas.DataFrame(self._set_settings, columns=list(table), index=index)
        for name, setting in table.items():
            settings[name] = settings[name].astype("float64" if setting.real else "int64")
        pieces = [frame, settings]
        if any(extra is not None for extra in self._set_extras):
            names = list(dict.fromkeys(k for e in self._set_extras if e for k in e))
            pieces.append(pandas.DataFrame(
                {name: [None if e is None else e.get(name) for e in self._set_extras]
                 for name in names}, index=index))
        return pandas.concat(pieces, axis=1)

    def change_settings(self, **settings) -> "Deck":
        """Changes settings for every later set; writes a setting line only for a change."""
        count = len(self._sets)
        checked = self._description.check_settings(settings,
                                                   f"after set {count}: " if count else "")
        for name, value in checked.items():
            self._apply_setting(name, value)
        return self

    def add_comment(self, text: str) -> "Deck":
        """Adds a comment; newlines start new comment lines."""
        self._items.append(("comment", str(text)))
        return self

    def add_set(self, L_h: float, B_h: float, L1_L: float, b_h: float, h1_h: float,
                **settings) -> "Deck":
        """Adds an input set, after changing any settings given with it.

        Parameters
        ----------
        L_h, B_h, L1_L, b_h, h1_h : float
            The five ratios (see the class notes), checked with the program's bounds.
        **settings
            Settings changed from this set on, by name as in the constructor.

        Raises
        ------
        ValueError
            A value the program would reject or clamp, naming the set and the reason.
        """
        number = len(self._sets) + 1
        ratios = check_set((L_h, B_h, L1_L, b_h, h1_h), f"set {number}: ", self._description)
        if settings:
            # Only changes need checking: a value equal to one in force is one already checked.
            current = self._current
            settings = {k: v for k, v in settings.items() if k not in current or current[k] != v}
        if settings:
            self._description.check_settings(settings, f"set {number}: ")
            self.change_settings(**settings)
        self._append_set(ratios)
        return self

    def _append_set(self, ratios):
        # Every set shares the settings tuple of its neighbours until a setting changes.
        if self._snapshot is None:
            self._snapshot = tuple(self._current.values())
        self._items.append(("set", len(self._sets)))
        self._sets.append(ratios)
        self._set_settings.append(self._snapshot)
        self._set_extras.append(None)

    def _apply_setting(self, name, value):
        if self._current[name] != value:
            self._items.append(("setting", name, value))
            self._current[name] = value
            self._snapshot = None

    def add_sets(self, sets) -> "Deck":
        """Adds every set of an iterable such as sweep(...) or sample(...), or of a DataFrame.

        A DataFrame gives one set per row from its columns L_h, B_h, L1_L, b_h and h1_h;
        further columns named like settings change them from that row on, and any other
        column (a case id, say) is kept with its sets, in frame() and run.data. A column
        named almost like a ratio or a setting, or like a column that run.data adds, is
        refused with ValueError.
        """
        if not (hasattr(sets, "itertuples") and hasattr(sets, "columns")):
            for values in sets:
                self.add_set(**values)
            return self
        missing = [name for name in RATIOS if name not in sets.columns]
        if missing:
            raise ValueError(f"the DataFrame has no column {', '.join(missing)}")
        table = self._description.settings
        columns = [c for c in sets.columns if c in RATIOS or c in table]
        extras = [c for c in sets.columns if c not in RATIOS and c not in table]
        for name in extras:
            _check_extra(name, table)
        width = len(columns)
        for row in sets[columns + extras].itertuples(index=False, name=None):
            self.add_set(**dict(zip(columns, row[:width])))
            if extras:
                self._set_extras[-1] = dict(zip(extras, row[width:]))
        return self

    def _lines(self):
        """The input file's lines, each with the index of its set (None for other lines)."""
        for item in self._items:
            if item[0] == "comment":
                for line in _comment_lines(item[1]):
                    yield line, None
            elif item[0] == "setting":
                yield self._description.settings[item[1]].line(item[2]), None
            else:
                # repr is the shortest text that reads back to the same double.
                yield " ".join(map(repr, self._sets[item[1]])), item[1]

    def text(self) -> str:
        """The input file's text."""
        return "".join(line + "\n" for line, _ in self._lines())

    def _columns_to(self, read):
        """Gives the user's own columns of this deck's sets to the sets of read, this deck's
        text as the program read it (the sets it rejected left out)."""
        if all(extra is None for extra in self._set_extras):
            return
        rejected = {entry["line"] for entry in read.rejected}
        kept = [self._set_extras[index] for number, (_, index) in
                enumerate(self._lines(), start=1) if index is not None and number not in rejected]
        if len(kept) == len(read):
            read._set_extras = kept

    def write(self, path) -> str:
        """Writes the input file to path; returns path."""
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(self.text())
        return path

    @classmethod
    def read(cls, path, binary=None) -> "Deck":
        """Reads an existing input file as the program reads it (vantrel --check).

        The Deck holds the file's settings as applied (clamped where the program clamps
        them) and its accepted sets in order (comments are not kept); ``deck.rejected``
        lists the sets the program rejects (line, name and label of the value, the
        program's message) and ``deck.warnings`` where it reads the file otherwise than its
        writer likely meant (line, code, message). binary as for find_binary.

        Raises
        ------
        VantrelError
            The program refuses the file (UTF-16 text, unreadable), with its message.
        """
        deck = cls(binary=binary)
        deck.source = os.fspath(path)
        described = deck._description
        for record in check_input(deck.source, described.binary):
            kind = record["kind"]
            if kind == "set":
                deck._append_set(tuple(float(record[name]) for name in RATIOS))
            elif kind == "setting":
                setting = described.letters[record["letter"]]
                value = record["value"]
                deck._apply_setting(setting.name, float(value) if setting.real else int(value))
            elif kind == "rejected":
                deck.rejected.append({"line": record["line"], "name": record["name"],
                                      "label": described.labels[record["name"]],
                                      "message": record["message"]})
            elif kind == "warning":
                deck.warnings.append({k: record[k] for k in ("line", "code", "message")})
        return deck

    def __repr__(self):
        return f"<vantrel.Deck: {len(self)} sets>"


def _check_extra(name, settings):
    """Refuses a column of the user's own that would be taken for another."""
    if name in ADDED:
        raise ValueError(f"column {name!r} is one of the columns that run.data adds: drop or "
                         f"rename it")
    known = list(RATIOS) + list(settings)
    close = [k for k in known if str(name).lower() == k.lower()]
    close = close or difflib.get_close_matches(str(name), known, n=1, cutoff=0.8)
    if close:
        raise ValueError(f"column {name!r} is neither a ratio nor a setting but close to "
                         f"{close[0]!r}: rename it to keep it as a column of its own")


def _values(name, value):
    if isinstance(value, (str, bytes)):
        raise ValueError(f"{name} = {value!r} is neither a number nor a sequence of numbers")
    try:
        return list(value)
    except TypeError:
        return [value]


def _keep(values, invalid, description):
    error = set_error(values, description)
    if error is None:
        return True
    if invalid == "raise":
        raise ValueError(f"combination {values}: {error[1]} (pass invalid='skip' to leave such "
                         f"combinations out)")
    return False


def sweep(L_h, B_h, L1_L, b_h, h1_h, invalid="raise", binary=None, **settings):
    """Yields the cartesian product of the ratios (and settings) as dicts for Deck.add_set.

    Parameters
    ----------
    L_h, B_h, L1_L, b_h, h1_h : float or sequence of float
        The ratios (see Deck); a number is the same in every set.
    invalid : {"raise", "skip"}
        What a combination out of the program's bounds does: raise ValueError, or be left
        out. A setting out of range always raises.
    binary : path, optional
        The program whose bounds apply (see Deck).
    **settings
        Settings by name (as in Deck), each a value or a sequence; they vary slowest, h1_h
        fastest.

    Yields
    ------
    dict
        The ratios and settings of one set.
    """
    if invalid not in ("raise", "skip"):
        raise ValueError(f"invalid must be 'raise' or 'skip', not {invalid!r}")
    given = dict(settings, L_h=L_h, B_h=B_h, L1_L=L1_L, b_h=b_h, h1_h=h1_h)
    names = list(settings) + list(RATIOS)
    axes = [_values(name, given[name]) for name in names]
    description = describe(binary)
    # A setting out of range is a mistake in every combination: never skipped.
    for name, values in zip(settings, axes):
        for value in values:
            description.check_settings({name: value})
    for combination in itertools.product(*axes):
        values = dict(zip(names, combination))
        if _keep(values, invalid, description):
            yield values


class Distribution:
    """A distribution of one ratio for sample(); draw(rng) returns one value."""

    def draw(self, rng):
        raise NotImplementedError


class Uniform(Distribution):
    """Uniform between low and high; a (low, high) pair means the same."""

    def __init__(self, low, high):
        if not low < high:
            raise ValueError(f"Uniform needs low < high, not {low!r}, {high!r}")
        self.low, self.high = float(low), float(high)

    def draw(self, rng):
        return float(rng.uniform(self.low, self.high))

    def __repr__(self):
        return f"Uniform({self.low!r}, {self.high!r})"


class LogUniform(Distribution):
    """Uniform in the logarithm between low and high (0 < low < high)."""

    def __init__(self, low, high):
        if not 0 < low < high:
            raise ValueError(f"LogUniform needs 0 < low < high, not {low!r}, {high!r}")
        self.low, self.high = float(low), float(high)

    def draw(self, rng):
        return float(math.exp(rng.uniform(math.log(self.low), math.log(self.high))))

    def __repr__(self):
        return f"LogUniform({self.low!r}, {self.high!r})"


class Normal(Distribution):
    """Normal with mean and sd, truncated to the ratio's bounds by drawing again."""

    def __init__(self, mean, sd):
        if not sd > 0:
            raise ValueError(f"Normal needs sd > 0, not {sd!r}")
        self.mean, self.sd = float(mean), float(sd)

    def draw(self, rng):
        return float(rng.normal(self.mean, self.sd))

    def __repr__(self):
        return f"Normal({self.mean!r}, {self.sd!r})"


def _distribution(name, value):
    if isinstance(value, Distribution):
        return value
    if isinstance(value, tuple):
        if len(value) != 2:
            raise ValueError(f"{name} = {value!r}: a tuple means (low, high) of a uniform draw")
        return Uniform(*value)
    value = plain(value)
    if isinstance(value, numbers.Real) and not isinstance(value, bool):
        return None
    raise ValueError(f"{name} = {value!r} is neither a number, a (low, high) pair nor a "
                     f"distribution")


def sample(n, seed=0, L_h=None, B_h=None, L1_L=None, b_h=None, h1_h=None, max_draws=1000,
           binary=None):
    """n random sets (Monte Carlo) as dicts for Deck.add_set, reproducible from seed.

    Parameters
    ----------
    n : int
        The number of sets (a whole number, 0 or more).
    seed : int
        The seed of numpy's default_rng: the same seed gives the same sets.
    L_h, B_h, L1_L, b_h, h1_h : float, (low, high) or Distribution
        A number (fixed), a (low, high) pair (uniform), or a Uniform, LogUniform or Normal.
    max_draws : int
        A set with a value out of the program's bounds (for b/h: above L/h - L1/h of the same
        draw) is drawn again as a whole, up to this many times.
    binary : path, optional
        The program whose bounds apply (see Deck).

    Returns
    -------
    iterator of dict
        The five ratios of each set, drawn as the iterator is consumed.

    Raises
    ------
    ValueError
        At the call, for a count or an argument that is not one; while drawing, for a set
        that cannot be drawn within the bounds.
    """
    n, max_draws = whole("n", n, low=0), whole("max_draws", max_draws)
    given = dict(L_h=L_h, B_h=B_h, L1_L=L1_L, b_h=b_h, h1_h=h1_h)
    missing = [name for name, value in given.items() if value is None]
    if missing:
        raise ValueError(f"sample needs a value or distribution for {', '.join(missing)}")
    laws = {name: _distribution(name, value) for name, value in given.items()}
    # The arguments are checked at the call; the sets are drawn as they are taken.
    return _draws(n, seed, given, laws, max_draws, describe(binary))


def _draws(n, seed, given, laws, max_draws, description):
    import numpy

    rng = numpy.random.default_rng(seed)
    for index in range(n):
        # Rejection of the whole set: the joint law truncated to the program's bounds.
        for _ in range(max_draws):
            values = {name: given[name] if laws[name] is None else laws[name].draw(rng)
                      for name in RATIOS}
            error = set_error(values, description)
            if error is None:
                break
            name, message = error
            depends_on = ("L_h", "L1_L", "b_h") if name == "b_h" else (name,)
            if all(laws[n] is None for n in depends_on):
                raise ValueError(f"sample {index + 1}: {message}")
        else:
            raise ValueError(f"sample {index + 1}: no draw within the bounds in {max_draws} "
                             f"tries (the last: {message})")
        yield values
