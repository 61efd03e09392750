"""The settings and bounds of an input file as the program describes them (vantrel --describe).

The description is read from the program that reads the decks, once per executable and
version of it on disk, so a deck is checked with the bounds of the program that runs it.
"""

import functools
import json
import math
import numbers
import operator
import os

from . import process

RATIOS = ("L_h", "B_h", "L1_L", "b_h", "h1_h")
# The package named these two settings before the program described itself; the names stay.
PACKAGE_NAMES = {"free_surface_output": "free_surfaces", "no_drain_output": "comparison"}
_OPERATORS = {"+": operator.add, "-": operator.sub, "*": operator.mul, "/": operator.truediv}


def _number(value):
    # Bounds as the description writes them: 4, 1e-14, 1e+20, -100.
    return repr(value) if isinstance(value, float) and not value.is_integer() or \
        abs(value) >= 1e16 else repr(int(value))


class Setting:
    """One setting of the input file: its letter, default and the range the program clamps to."""

    def __init__(self, entry, integers):
        self.name = PACKAGE_NAMES.get(entry["name"], entry["name"])
        self.letter, self.real = entry["letter"], entry["kind"] == "real"
        kind = float if self.real else int
        self.default = kind(entry["default"])
        clamped = entry["outside"] == "clamp"
        self.low, self.high = (kind(entry[k]) if clamped and entry[k] is not None else None
                               for k in ("min", "max"))
        self.integers = integers  # the integers the program can read at all

    def check(self, value):
        """Returns the value as it is written, or raises ValueError saying what the program does."""
        value = process.plain(value)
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
            low, high = self.integers
            if not low <= value <= high:
                raise ValueError(f"{self.name} = {value} is outside {low}..{high}: the program "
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


class _Expression:
    """NAME OP NAME over the ratios, as the description writes a bound or a derived value."""

    def __init__(self, text):
        parts = text.split()
        if len(parts) != 3 or parts[1] not in _OPERATORS:
            raise ValueError(f"the package cannot evaluate {text!r}")
        self.text, (self.left, op, self.right) = text, parts
        self.apply = _OPERATORS[op]

    def step(self, slots):
        """(operator, index of the left value, index of the right) in a list of values."""
        return self.apply, slots[self.left], slots[self.right]


class Ratio:
    """One value of an input set and the bounds the program accepts it within."""

    def __init__(self, entry):
        self.name, self.label = entry["name"], entry["label"]
        self.low, self.high = entry["min"], entry["max"]
        self.low_included, self.high_included = entry["min_included"], entry["max_included"]
        expression = entry.get("max_expression")
        self.high_expression = _Expression(expression) if expression else None
        self.derived = []  # (name, expression) computed once this ratio is accepted

    def why(self, high):
        """What a rejected value lacks, for a constant bound (high None: the lower alone)."""
        low = _number(self.low) if self.low is not None else None
        if high is None:
            return f"must be {'at least' if self.low_included else 'above'} {low}"
        high = _number(high)
        if low is None:
            return f"must be {'at most' if self.high_included else 'below'} {high}"
        if self.low_included == self.high_included:
            strictly = "" if self.low_included else "strictly "
            return f"must lie {strictly}between {low} and {high}"
        return (f"must be {'at least' if self.low_included else 'above'} {low} and "
                f"{'at most' if self.high_included else 'below'} {high}")


class Description:
    """What vantrel --describe says: the settings by the package's names, the ratios in reading
    order with their bounds, and the labels of every value."""

    def __init__(self, described, binary):
        self.binary, self.program, self.version = binary, described["program"], described["version"]
        integers = (described["integer_min"], described["integer_max"])
        self.settings = {s.name: s for s in (Setting(e, integers)
                                             for e in described["settings"])}
        self.letters = {s.letter: s for s in self.settings.values()}
        self.defaults = {name: s.default for name, s in self.settings.items()}
        self.ratios = [Ratio(e) for e in sorted(described["ratios"], key=lambda e: e["order"])]
        # The units and physical values (vantrel.units); a program from before them has none.
        self.units, self.physical = described.get("units", []), described.get("physical", [])
        names = tuple(r.name for r in self.ratios)
        if names != RATIOS:
            raise ValueError(f"the values of a set are {', '.join(names)}, where the package "
                             f"knows {', '.join(RATIOS)}")
        by_name = {r.name: r for r in self.ratios}
        for entry in described["derived"]:
            by_name[entry["after"]].derived.append((entry["name"],
                                                    _Expression(entry["expression"])))
        self.labels = {e["name"]: e["label"] for key in ("ratios", "derived", "results")
                       for e in described[key]}
        self.meanings = {e["name"]: e["meaning"] for key in ("ratios", "derived", "results")
                         for e in described[key] if "meaning" in e}
        self.meanings.update((PACKAGE_NAMES.get(e["name"], e["name"]), e["meaning"])
                             for e in described["settings"] if "meaning" in e)
        # The checks as tuples over a list of the values, the derived ones after the five:
        # a set is checked for every row of a study.
        self._names = list(RATIOS) + [d for r in self.ratios for d, _ in r.derived]
        slots = {name: i for i, name in enumerate(self._names)}
        self._steps = tuple(
            (i, -math.inf if r.low is None else r.low, r.low is None or r.low_included,
             math.inf if r.high is None else r.high, r.high is None or r.high_included,
             r.high_expression and r.high_expression.step(slots),
             tuple((slots[d],) + e.step(slots) for d, e in r.derived))
            for i, r in enumerate(self.ratios))

    def ratio_error(self, ratios):
        """The first of five floats that the program rejects as (name, message), or None.

        The same double arithmetic as the program's reader, so the bounds agree to the last bit.
        """
        values = list(ratios) + [0.0] * (len(self._names) - len(ratios))
        for index, low, low_in, high, high_in, bound, derived in self._steps:
            value = values[index]
            if bound is not None:
                high = bound[0](values[bound[1]], values[bound[2]])
            if not ((value >= low if low_in else value > low) and
                    (value <= high if high_in else value < high)):
                return self._names[index], self._why(index, values, high)
            for slot, apply, left, right in derived:
                values[slot] = apply(values[left], values[right])
        return None

    def _why(self, index, values, high):
        ratio, value = self.ratios[index], values[index]
        bound = ratio.high_expression
        low_ok = ratio.low is None or (value >= ratio.low if ratio.low_included
                                       else value > ratio.low)
        if bound is None or not low_ok:
            return f"{ratio.label} = {value!r} {ratio.why(None if bound else ratio.high)}"

        def inputs(name):  # the ratios a derived value comes from
            for r in self.ratios:
                for derived, expression in r.derived:
                    if derived == name:
                        return inputs(expression.left) + inputs(expression.right)
            return [name]

        used = dict.fromkeys(inputs(bound.left) + inputs(bound.right))
        text = " ".join(self.labels.get(part, part) for part in bound.text.split())
        given = ", ".join(f"{self.labels[n]} = {values[self._names.index(n)]!r}" for n in used)
        return f"{ratio.label} = {value!r} is above {text} = {high!r} ({given})"

    def check_settings(self, settings, where=""):
        """Checks a dict of settings by name; returns them as they are written."""
        checked = {}
        for name, value in settings.items():
            if name not in self.settings:
                raise ValueError(f"{where}unknown setting {name!r}; the settings are "
                                 f"{', '.join(self.settings)}")
            try:
                checked[name] = self.settings[name].check(value)
            except ValueError as error:
                raise ValueError(f"{where}{error}") from None
        return checked


def describe(binary=None) -> Description:
    """The program's description of its input (vantrel --describe), read once per executable.

    binary as for find_binary; the description is read again when the file changes.
    """
    from .binary import find_binary

    path = find_binary(binary)
    status = os.stat(path)
    return _described(path, status.st_mtime_ns, status.st_size)


@functools.lru_cache(maxsize=None)
def _described(path, mtime, size):
    from .binary import VantrelError

    status, out, err = process.execute([path, "--describe"], None)
    out, err = process.decode(out), process.decode(err)
    if status != 0:
        raise VantrelError(f"{path} --describe ended with status {status}: "
                           f"{' '.join((err or out).split()[:40])}", status, out, err)
    try:
        described = json.loads(out)
        if described["schema"] != 1:
            raise ValueError(f"schema {described['schema']!r}, where the package reads 1")
        return Description(described, path)
    except (ValueError, KeyError, TypeError, AttributeError) as error:
        raise VantrelError(f"{path} --describe: no description the package reads ({error})",
                           status, out, err) from None


def check_input(path, binary=None):
    """The program's reading of an input file (vantrel --check): an iterator of its records in
    order, each a dict with its kind (encoding, setting, set, rejected, warning, end).

    Raises VantrelError with the program's message when it refuses or cannot read the file.
    """
    from .binary import VantrelError, find_binary

    program = find_binary(binary)
    status, out, err = process.execute([program, "--check", "--", os.fspath(path)], None)
    lines = out.splitlines()
    # A refusal gives error lines alone; a file that cannot be read to its end one last.
    ends = lines if len(lines) < 4 else [lines[0], lines[-1]]
    try:
        ends = [r for r in map(json.loads, ends) if isinstance(r, dict)]
    except ValueError:
        ends = []
    errors = [r["message"] for r in ends if r.get("kind") == "error"]
    if errors or status != 0 or not ends or ends[-1].get("kind") != "end":
        out, err = process.decode(out), process.decode(err)
        raise VantrelError(" ".join(errors) or
                           f"{program} --check {path} ended with status {status}, without its "
                           f"verdict's end: {' '.join((err or out).split()[-40:])}", status,
                           out, err)

    def records():
        # Some thousand lines parsed as one array: faster than one by one, and small.
        for start in range(0, len(lines), 4096):
            try:
                yield from json.loads(b"[" + b",".join(lines[start:start + 4096]) + b"]")
            except ValueError as error:
                raise VantrelError(f"{program} --check {path}: {error}", status) from None

    return records()


def settings(binary=None) -> dict:
    """The settings by name, each with its letter, default, kind and range."""
    return dict(describe(binary).settings)


def defaults(binary=None) -> dict:
    """The default of every setting, by name."""
    return dict(describe(binary).defaults)


def check_settings(settings, where="", binary=None):
    """Checks a dict of settings by name; returns them as they are written."""
    return describe(binary).check_settings(settings, where)


def __getattr__(name):
    # The names of this module from before the program described itself, read when first used.
    if name == "SETTINGS":
        return settings()
    if name == "DEFAULTS":
        return defaults()
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
