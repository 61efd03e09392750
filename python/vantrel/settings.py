"""The settings of an input file: their letters, defaults and the ranges the program clamps to.

Both the decks that are written (deck.py) and the input files that are read (inputs.py) use
them.
"""

import math
import numbers


def plain(value):
    """A numpy scalar or 0-d array as the Python value it holds; any other value as it is."""
    if getattr(value, "ndim", None) == 0 and callable(getattr(value, "item", None)):
        return value.item()
    return value


def whole(name, value, low=1, high=None):
    """Returns value as an int (numpy integers and 0-d arrays included), or raises ValueError."""
    value = plain(value)
    if isinstance(value, bool) or not isinstance(value, numbers.Integral) or value < low or (
            high is not None and value > high):
        span = f"{low} or more" if high is None else f"from {low} to {high}"
        raise ValueError(f"{name} must be a whole number {span}, not {value!r}")
    return int(value)


class Setting:
    """One setting of the input file: its letter, default and the range the program clamps to."""

    def __init__(self, name, letter, default, real, low=None, high=None):
        self.name, self.letter, self.default = name, letter, default
        self.real, self.low, self.high = real, low, high

    def check(self, value):
        """Returns the value as it is written, or raises ValueError saying what the program does."""
        value = plain(value)
        if self.real:
            if isinstance(value, bool) or not isinstance(value, numbers.Real):
                raise ValueError(f"{self.name} = {value!r} is not a real number")
            value = float(value)
            if not math.isfinite(value):
                # The program cannot read nan or inf: the input would end at this line.
                raise ValueError(f"{self.name} = {value!r} is not finite")
        else:
            # pandas turns an integer column into floats beside a real one (iterrows) or a
            # hole: 100.0 is the integer 100.
            if isinstance(value, bool) or isinstance(value, float) and value.is_integer():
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

    def clamp(self, value):
        """The value as the program takes it from an input file: held to the range."""
        if self.low is None:
            return value
        return self.low if value < self.low else self.high if value > self.high else value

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
