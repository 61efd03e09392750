"""Input decks: settings, comments and input sets, checked before anything runs."""

import itertools
import math
import numbers
import textwrap

RATIOS = ("L_h", "B_h", "L1_L", "b_h", "h1_h")
LABELS = {"L_h": "L/h", "B_h": "B/h", "L1_L": "L1/L", "b_h": "b/h", "h1_h": "h1/h",
          "L1_h": "L1/h", "qc_kh": "qc/kh", "qci_kh": "qci/kh", "hf_h": "hf/h",
          "qd_kh": "qd/kh"}


class Setting:
    """One setting of the input file: its letter, default and the range the program clamps to."""

    def __init__(self, name, letter, default, real, low=None, high=None):
        self.name, self.letter, self.default = name, letter, default
        self.real, self.low, self.high = real, low, high

    def check(self, value):
        """Returns the value as it is written, or raises ValueError saying what the program does."""
        if self.real:
            if isinstance(value, bool) or not isinstance(value, numbers.Real):
                raise ValueError(f"{self.name} = {value!r} is not a real number")
            value = float(value)
            if not math.isfinite(value):
                # The program cannot read nan or inf: the input would end at this line.
                raise ValueError(f"{self.name} = {value!r} is not finite")
        else:
            if isinstance(value, bool):
                value = int(value)
            if not isinstance(value, numbers.Integral):
                raise ValueError(f"{self.name} = {value!r} is not an integer")
            value = int(value)
            if not -32767 <= value <= 32767:
                raise ValueError(f"{self.name} = {value} is outside -32767..32767: the program "
                                 f"could not read it and would stop reading the input there")
        for limit, side in ((self.low, "below"), (self.high, "above")):
            if limit is not None and (value < limit if side == "below" else value > limit):
                raise ValueError(f"{self.name} = {value!r} is {side} its range "
                                 f"{self.low!r} to {self.high!r}: the program would clamp it to "
                                 f"{limit!r}")
        return value

    def line(self, value):
        """The setting line for a checked value."""
        return f"[{self.letter} {value!r}"


SETTINGS = {s.name: s for s in (
    Setting("accuracy", "A", 0.0001, True, 1e-14, 0.5),
    Setting("seepage_accuracy", "S", 0.01, True, 1e-14, 0.5),
    Setting("max_main_iterations", "I", 100, False, 2, 10000),
    Setting("points", "P", 500, False, 4, 30000),
    Setting("surface_points", "N", 20, False, 2, 20000),
    Setting("trace", "T", 0, False),
    Setting("free_surfaces", "F", 1, False),
    Setting("comparison", "W", 1, False),
)}
DEFAULTS = {name: s.default for name, s in SETTINGS.items()}


def check_settings(settings, where=""):
    """Checks a dict of settings by name; returns them as they are written."""
    checked = {}
    for name, value in settings.items():
        if name not in SETTINGS:
            raise ValueError(f"{where}unknown setting {name!r}; the settings are "
                             f"{', '.join(SETTINGS)}")
        try:
            checked[name] = SETTINGS[name].check(value)
        except ValueError as error:
            raise ValueError(f"{where}{error}") from None
    return checked


def set_error(values):
    """The first ratio of a set out of the program's bounds as (name, message), or None."""
    ratios = {}
    for name in RATIOS:
        value = values[name]
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            return name, f"{LABELS[name]} = {value!r} is not a real number"
        ratios[name] = float(value)
    L, B, L1, b, h1 = (ratios[n] for n in RATIOS)
    # The same double arithmetic as the program's reader, so the bounds agree to the last bit.
    L1_h = L1 * L
    tests = [
        ("L_h", 0 < L <= 1e20, "must be above 0 and at most 1e20"),
        ("B_h", 0 < B <= 1e8, "must be above 0 and at most 1e8"),
        ("L1_L", 0 < L1 < 1, "must lie strictly between 0 and 1"),
        ("b_h", 0 < b, "must be above 0"),
        ("b_h", b <= L - L1_h,
         f"is above L/h - L1/h = {L - L1_h!r} (L/h = {L!r}, L1/L = {L1!r}): the intermediate "
         f"drain would reach past the end of the cell"),
        ("h1_h", -100 <= h1 <= 100, "must lie between -100 and 100"),
    ]
    for name, ok, why in tests:
        if not ok:
            return name, f"{LABELS[name]} = {ratios[name]!r} {why}"
    return None


def check_set(values, where=""):
    """Returns the five ratios as floats, or raises ValueError naming the first out of bounds."""
    error = set_error(values)
    if error is not None:
        raise ValueError(where + error[1])
    return {name: float(values[name]) for name in RATIOS}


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
    """An input file for the program: settings, setting changes, comments and input sets."""

    def __init__(self, accuracy=None, seepage_accuracy=None, max_main_iterations=None,
                 points=None, surface_points=None, trace=None, free_surfaces=None,
                 comparison=None):
        given = {k: v for k, v in locals().items() if k != "self" and v is not None}
        self._items = []  # ("comment", text) | ("setting", name, value) | ("set", ratios)
        self._current = dict(DEFAULTS)
        self.set(**given)

    @property
    def sets(self):
        """The input sets, as dicts of the five ratios, in order."""
        return [dict(item[1]) for item in self._items if item[0] == "set"]

    def __len__(self):
        return sum(1 for item in self._items if item[0] == "set")

    @property
    def settings(self):
        """The settings in force after the last item so far."""
        return dict(self._current)

    def set(self, **settings):
        """Changes settings for every later set; writes a setting line only for a change."""
        checked = check_settings(settings, f"after set {len(self)}: " if len(self) else "")
        for name, value in checked.items():
            if self._current[name] != value:
                self._items.append(("setting", name, value))
                self._current[name] = value
        return self

    def comment(self, text):
        """Adds a comment; newlines start new comment lines."""
        self._items.append(("comment", str(text)))
        return self

    def add_set(self, L_h, B_h, L1_L, b_h, h1_h, **settings):
        """Adds an input set, after changing any settings given with it."""
        number = len(self) + 1
        ratios = check_set(dict(L_h=L_h, B_h=B_h, L1_L=L1_L, b_h=b_h, h1_h=h1_h),
                           f"set {number}: ")
        if settings:
            check_settings(settings, f"set {number}: ")
            self.set(**settings)
        self._items.append(("set", ratios))
        return self

    def add_sets(self, sets):
        """Adds every dict of an iterable such as sweep(...) or sample(...)."""
        for values in sets:
            self.add_set(**values)
        return self

    def text(self):
        """The input file's text."""
        lines = []
        for item in self._items:
            if item[0] == "comment":
                lines.extend(_comment_lines(item[1]))
            elif item[0] == "setting":
                lines.append(SETTINGS[item[1]].line(item[2]))
            else:
                # repr is the shortest text that reads back to the same double.
                lines.append(" ".join(repr(item[1][n]) for n in RATIOS))
        return "".join(line + "\n" for line in lines)

    def write(self, path):
        """Writes the input file to path."""
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(self.text())
        return path

    def __repr__(self):
        return f"<vantrel.Deck: {len(self)} sets>"


def _values(name, value):
    if isinstance(value, (str, bytes)):
        raise ValueError(f"{name} = {value!r} is neither a number nor a sequence of numbers")
    try:
        return list(value)
    except TypeError:
        return [value]


def _keep(values, invalid):
    error = set_error(values)
    if error is None:
        return True
    if invalid == "raise":
        raise ValueError(f"combination {values}: {error[1]} (pass invalid='skip' to leave such "
                         f"combinations out)")
    return False


def sweep(L_h, B_h, L1_L, b_h, h1_h, invalid="raise", **settings):
    """Yields the cartesian product of the ratios (and settings) as dicts for Deck.add_set.

    Each argument is a number or a sequence. Settings vary slowest, h1_h fastest. A
    combination out of the program's bounds raises ValueError, or is left out with
    invalid="skip".
    """
    if invalid not in ("raise", "skip"):
        raise ValueError(f"invalid must be 'raise' or 'skip', not {invalid!r}")
    given = dict(settings, L_h=L_h, B_h=B_h, L1_L=L1_L, b_h=b_h, h1_h=h1_h)
    names = list(settings) + list(RATIOS)
    axes = [_values(name, given[name]) for name in names]
    # A setting out of range is a mistake in every combination: never skipped.
    for name, values in zip(settings, axes):
        for value in values:
            check_settings({name: value})
    for combination in itertools.product(*axes):
        values = dict(zip(names, combination))
        if _keep(values, invalid):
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
    if isinstance(value, numbers.Real) and not isinstance(value, bool):
        return None
    raise ValueError(f"{name} = {value!r} is neither a number, a (low, high) pair nor a "
                     f"distribution")


def sample(n, seed=0, L_h=None, B_h=None, L1_L=None, b_h=None, h1_h=None, max_draws=1000):
    """Yields n random sets (Monte Carlo) as dicts for Deck.add_set, reproducible from seed.

    Each ratio is a number (fixed), a (low, high) pair (uniform), or a Uniform, LogUniform or
    Normal; a draw out of the program's bounds (for b/h: above L/h - L1/h of the same set) is
    drawn again, up to max_draws times.
    """
    import numpy

    given = dict(L_h=L_h, B_h=B_h, L1_L=L1_L, b_h=b_h, h1_h=h1_h)
    missing = [name for name, value in given.items() if value is None]
    if missing:
        raise ValueError(f"sample needs a value or distribution for {', '.join(missing)}")
    laws = {name: _distribution(name, value) for name, value in given.items()}
    rng = numpy.random.default_rng(seed)
    for index in range(int(n)):
        # Rejection of the whole set: the joint law truncated to the program's bounds.
        for _ in range(max_draws):
            values = {name: given[name] if laws[name] is None else laws[name].draw(rng)
                      for name in RATIOS}
            error = set_error(values)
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
