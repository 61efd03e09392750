"""units: physical values to the program's ratios and back, against values worked by hand."""

import unittest

from support import vantrel  # noqa: F401  (the package on sys.path, the program in VANTREL)
from vantrel import units

try:
    import pint
except ImportError:
    pint = None

# (values given, the ratios worked by hand): 30 ft = 9.144 m; 1.5 cm/h = 0.36 m/day;
# 6 ft = 1.8288 m, so qc/kh 0.3 is 0.3 * 0.36 * 1.8288 = 0.1975104 m3/day/m.
HAND = [
    (dict(h=(2, "m"), L=(30, "ft"), B=(1, "m"), L1_L=0.5, b=(0.5, "m"), h1=(-1, "m")),
     dict(L_h=4.572, B_h=0.5, L1_L=0.5, b_h=0.25, h1_h=-0.5)),
    (dict(h=(3, "ft"), L=(30, "ft"), L1=(15, "ft")), dict(L_h=10, L1_L=0.5)),
    (dict(h=(2, "m"), L_h=20, L1=(8, "m")), dict(L_h=20, L1_L=0.2)),
    (dict(h=(6, "ft"), k=(1.5, "cm/h"), qc=(0.1975104, "m3/day/m"), hf=(3, "ft")),
     dict(qc_kh=0.3, hf_h=0.5)),
    (dict(h=(10, "ft"), k=(2, "ft/day"), qd=(5, "ft3/day/ft")), dict(qd_kh=0.25)),
]


class Conversions(unittest.TestCase):
    def paths(self):
        yield units.Units(pint=False)
        if pint is not None:
            yield units.Units(pint=True)

    def test_hand_worked_values_the_same_with_and_without_pint(self):
        for table in self.paths():
            for given, expected in HAND:
                with self.subTest(given=given, pint=table.registry is not None):
                    got = table.to_ratios(given)
                    self.assertEqual(sorted(got), sorted(expected))
                    for name, value in expected.items():
                        self.assertAlmostEqual(got[name], value, delta=4e-16 * abs(value))
        if pint is not None:
            plain, exact = units.Units(pint=False), units.Units(pint=True)
            for name, unit in plain.units.items():
                self.assertEqual(exact.factor(name, unit["quantity"]), unit["factor"], name)
            for given, _ in HAND:
                self.assertEqual(plain.to_ratios(given), exact.to_ratios(given))

    def test_one_system_divides_as_written_and_the_way_back_gives_the_values(self):
        table = units.Units(pint=False)
        self.assertEqual(table.to_ratios(dict(h=(0.3, "ft"), L=(3, "ft")))["L_h"], 3 / 0.3)
        ratios = dict(L_h=12.5, L1_L=0.4, b_h=1.5, h1_h=0.75, qc_kh=0.3, hf_h=0.8)
        for scales in (dict(h=(2.4, "m"), k=(0.5, "m/day")), dict(h=(7, "ft"), k=(3, "cm/h"))):
            shown = table.from_ratios(ratios, scales)
            self.assertEqual(shown["L1"][1], scales["h"][1])
            back = table.to_ratios(dict(scales, **{n: shown[n] for n in ("L", "b", "h1", "qc",
                                                                         "hf")},
                                        L1_L=ratios["L1_L"]))
            for name, value in ratios.items():
                self.assertAlmostEqual(back[name], value, delta=1e-15 * value)
        self.assertEqual(table.from_ratios({"qc_kh": 0.3}, dict(h=(2, "m"), k=(1.5, "cm/h")),
                                           {"qc": "ft3/day/ft"})["qc"][1], "ft3/day/ft")

    @unittest.skipIf(pint is None, "pint is not installed")
    def test_pint_quantities_and_its_other_units(self):
        registry = pint.UnitRegistry()
        got = units.Units(pint=True).to_ratios(dict(h=registry.Quantity(2.0, "m"),
                                                    L=(1000, "inch"), k=(4, "mm/h"),
                                                    qc=registry.Quantity(0.192, "m**2/day")))
        self.assertEqual(got, dict(L_h=12.7, qc_kh=0.192 / (0.096 * 2)))

    def test_what_is_refused(self):
        table = units.Units(pint=False)
        for values, message in [
                (dict(h=2), "h = 2 has no unit"),
                (dict(h=(2, "m"), L=(3, "m/day")), "m/day is a unit of conductivity"),
                (dict(h=(2, "furlong")), "unknown unit 'furlong' of length"),
                (dict(L=(3, "m")), "L needs h to give L_h"),
                (dict(h=(2, "m"), L=(3, "m"), L_h=1.5), "L_h and L are both given"),
                (dict(h=("2", "m")), "h = '2' is not a real number")]:
            with self.subTest(values=values):
                with self.assertRaisesRegex(ValueError, message):
                    table.to_ratios(values)


if __name__ == "__main__":
    unittest.main()
