"""Lengths, the conductivity and the discharges in units, and the program's ratios.

The table of units and of how each physical value turns into its ratio is the program's own
(``vantrel --describe``: ``units`` and ``physical``), so the package and the page convert alike:
lengths h, L, B, L1, b, h1 and hf in m or ft; the conductivity k in m/day, cm/h or ft/day; the
discharges qc, qci and qd per length of drain, in m3/day/m or ft3/day/ft, with
q = (q/kh) * k * h. Each ratio is its value over the values that the table names:
L_h = L / h, B_h = B / h, L1_L = L1 / L, b_h = b / h, h1_h = h1 / h.

Where Debian's ``python3-pint`` is installed, pint gives each unit's factor (as an exact
fraction, rounded once), takes its quantities (``pint.Quantity(30, "ft")``) and any unit of the
right dimension (``"inch"``, ``"mm/day"``); otherwise the table's factors serve. For the table's
units both give the same numbers to the last bit.

Values of one system (m, m/day and m3/day/m; ft, ft/day and ft3/day/ft) are divided as they are
written, so 30 ft over 3 ft is exactly 10; otherwise each is converted to its base unit (m,
m/day, m3/day/m) first.
"""

import fractions
import functools
import numbers

from .settings import describe


@functools.lru_cache(maxsize=None)
def _registry():
    """pint's registry with exact factors, or None where pint is not installed."""
    try:
        import pint
    except ImportError:
        return None
    return pint.UnitRegistry(non_int_type=fractions.Fraction)


class Units:
    """The program's table of units and physical values.

    Parameters
    ----------
    binary : path, optional
        The program whose description holds the table; see find_binary.
    pint : bool, optional
        None: pint where it is installed; False: the table's factors alone; True: pint, or
        ImportError.
    """

    def __init__(self, binary=None, pint=None):
        described = describe(binary)
        if not described.units or not described.physical:
            raise ValueError(f"{described.binary} describes no units (a program from before "
                             f"they were described)")
        self.units = {u["name"]: u for u in described.units}
        self.physical = {p["name"]: p for p in described.physical}
        self.of_ratio = {p["ratio"]: p["name"] for p in described.physical if p["ratio"]}
        self.base = {}
        for unit in described.units:
            self.base.setdefault(unit["quantity"], unit["name"])
        self.registry = None if pint is False else _registry()
        if pint and self.registry is None:
            raise ImportError("pint is not installed (Debian: python3-pint)")

    def factor(self, unit, quantity):
        """The factor of a unit to its quantity's base unit: value * factor is in the base."""
        entry = self.units.get(unit)
        if entry is not None and entry["quantity"] != quantity:
            raise ValueError(f"{unit} is a unit of {entry['quantity']}, not of {quantity}")
        if self.registry is None:
            if entry is None:
                raise ValueError(f"unknown unit {unit!r} of {quantity}: the units are "
                                 f"{', '.join(self._names(quantity))} (more with pint)")
            return entry["factor"]
        base = self.units[self.base[quantity]]["pint"]
        try:
            one = self.registry.Quantity(fractions.Fraction(1), entry["pint"] if entry else unit)
            return float(one.to(base).magnitude)
        except Exception as error:  # pint's errors: undefined unit, wrong dimension
            raise ValueError(f"{unit!r} is no unit of {quantity} ({error})") from None

    def _names(self, quantity):
        return [n for n, u in self.units.items() if u["quantity"] == quantity]

    def _system(self, unit):
        entry = self.units.get(unit)
        return entry["system"] if entry else None

    def unit_for(self, name, system):
        """The unit of the value name in a system (m or ft), else its base unit."""
        quantity = self.physical[name]["quantity"]
        for unit in self._names(quantity):
            if self.units[unit]["system"] == system:
                return unit
        return self.base[quantity]

    def split(self, name, value, unit=None):
        """(magnitude, unit) of a value given as (magnitude, unit), as a pint quantity, or as a
        magnitude in unit; a unit of pint's naming one of the table's takes the table's name."""
        if name not in self.physical:
            raise ValueError(f"unknown physical value {name!r}: they are "
                             f"{', '.join(self.physical)}")
        if isinstance(value, tuple):
            if len(value) != 2 or not isinstance(value[1], str):
                raise ValueError(f"{name} = {value!r}: give (value, unit), such as (2.5, 'm')")
            value, unit = value
        elif hasattr(value, "magnitude") and hasattr(value, "units"):
            value, unit = value.magnitude, str(value.units)
        if unit is None:
            raise ValueError(f"{name} = {value!r} has no unit: give (value, unit), such as "
                             f"(2.5, '{self.base[self.physical[name]['quantity']]}')")
        unit = next((n for n, u in self.units.items() if unit == u["pint"]), unit)
        if isinstance(value, bool) or isinstance(value, (str, bytes)) or \
                isinstance(value, numbers.Number) and not isinstance(value, numbers.Real):
            raise ValueError(f"{name} = {value!r} is not a real number")
        return value, unit

    def _value(self, name, value, unit=None):
        """(magnitude, unit, factor, system) of a value of name, for the arithmetic below."""
        magnitude, unit = self.split(name, value, unit)
        return (magnitude, unit, self.factor(unit, self.physical[name]["quantity"]),
                self._system(unit))

    @staticmethod
    def _as_written(values):
        # One system throughout: the factors cancel, and the magnitudes divide as written.
        systems = {v[3] for v in values}
        return len(systems) == 1 and None not in systems

    def _quotient(self, value, over):
        """value over the product of over (left to right)."""
        as_written = self._as_written([value, *over])

        def plain(v):
            return v[0] if as_written else v[0] * v[2]

        product = plain(over[0])
        for v in over[1:]:
            product = product * plain(v)
        return plain(value) / product

    def _times(self, ratio, over, name, unit):
        """ratio times the product of over (left to right), as a value of name in unit."""
        target = (None, unit, self.factor(unit, self.physical[name]["quantity"]),
                  self._system(unit))
        value = ratio
        if self._as_written([*over, target]):
            for v in over:
                value = value * v[0]
            return (value,) + target[1:]
        for v in over:
            value = value * (v[0] * v[2])
        return (value / target[2],) + target[1:]

    def to_ratios(self, values, units=None):
        """The ratios and results of physical values.

        Parameters
        ----------
        values : dict
            By name: ratios and results as numbers (kept as they are), physical values (h, L,
            B, L1, b, h1, k, qc, qci, hf, qd) as (magnitude, unit) pairs, pint quantities or
            magnitudes in units[name]; magnitudes may be arrays.
        units : dict, optional
            The unit of a physical value given as a plain magnitude.

        Returns
        -------
        dict
            By ratio or result name: those given, and those of the physical values (L gives
            L_h with h; L1 gives L1_L with L, or with L_h and h).

        Raises
        ------
        ValueError
            A value without a unit, a unit unknown or of another quantity, a value whose
            scales are missing (L without h), a ratio given both ways.
        """
        units = units or {}
        given = {n: self._value(n, v, units.get(n)) for n, v in values.items()
                 if n in self.physical}
        ratios = {n: v for n, v in values.items() if n not in self.physical}
        known = dict(given)
        for name, entry in self.physical.items():
            ratio, over = entry["ratio"], entry["over"]
            if name in given and ratio is not None:
                if ratio in ratios:
                    raise ValueError(f"{ratio} and {name} are both given")
                missing = [s for s in over if s not in known]
                if missing:
                    raise ValueError(f"{name} needs {' and '.join(missing)} to give {ratio}")
                ratios[ratio] = self._quotient(given[name], [known[s] for s in over])
            elif name not in known and ratio in ratios and all(s in known for s in over):
                # A length from its ratio (L from L_h and h), for the ratios over it (L1_L).
                known[name] = self._times(ratios[ratio], [known[s] for s in over], name,
                                          known[over[0]][1])
        return ratios

    def from_ratios(self, ratios, scales, units=None):
        """The physical values of ratios and results.

        Parameters
        ----------
        ratios : dict
            Ratios and results by name, numbers or arrays.
        scales : dict
            h, and k for the discharges, as for to_ratios (a length such as L may be given
            too, for L1 from L1_L).
        units : dict, optional
            The unit of a value shown (hf: 'ft'); by default the unit of h's system (m or ft)
            for each quantity, else its base unit.

        Returns
        -------
        dict
            By physical name, (magnitude, unit) for each value whose ratio and scales are
            given.
        """
        units = units or {}
        known = {n: self._value(n, v, units.get(n)) for n, v in scales.items()}
        system = known["h"][3] if "h" in known else None
        out = {}
        for name, entry in self.physical.items():
            ratio, over = entry["ratio"], entry["over"]
            if ratio not in ratios or not all(s in known for s in over):
                continue
            unit = units.get(name) or self.unit_for(name, system)
            known[name] = self._times(ratios[ratio], [known[s] for s in over], name, unit)
            out[name] = known[name][:2]
        return out


def to_ratios(units=None, binary=None, **values):
    """The ratios of physical values: ``to_ratios(h=(2, "m"), L=(30, "ft"), L1_L=0.5)`` gives
    ``{"L_h": 4.572, "L1_L": 0.5}``. See Units.to_ratios; units names the unit of a value
    given as a plain number."""
    return Units(binary).to_ratios(values, units)


def from_ratios(ratios, units=None, binary=None, **scales):
    """The physical values of ratios and results: ``from_ratios({"qc_kh": 0.3}, h=(6, "ft"),
    k=(1.5, "cm/h"))`` gives ``{"qc": (2.1259..., "ft3/day/ft")}``. See Units.from_ratios."""
    return Units(binary).from_ratios(ratios, scales, units)
