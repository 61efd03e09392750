"""Whether a result jitters between neighbouring inputs: the rule of the jitter map
(bench/jitter_map.py), shared by the search's roots and a run's sets."""

from .deck import set_error

POINTS, STEP = 9, 1e-4  # the neighbourhood of the jitter map


def printed_unit(values):
    """A unit of the sixth significant digit of each value, the digits the program prints (0
    for 0, NaN for NaN)."""
    import numpy

    values = numpy.abs(numpy.asarray(values, dtype=float))
    with numpy.errstate(divide="ignore", invalid="ignore"):
        units = 10.0 ** (numpy.floor(numpy.log10(values)) - 5)
    return numpy.where(values == 0, 0.0, units)


def neighbours(name, value, points=POINTS, step=STEP):
    """Values of a ratio around value, spaced step of it (of max(|value|, 1) for h1_h)."""
    width = step * (max(abs(value), 1.0) if name == "h1_h" else abs(value))
    return [value + j * width for j in range(-(points // 2), points - points // 2)]


def line(ratios, name, described):
    """The sets of the five ratios along name around ratios[name], or None when the reader
    rejects one of them."""
    sets = [dict(ratios, **{name: v}) for v in neighbours(name, ratios[name])]
    return sets if all(set_error(s, described) is None for s in sets) else None


def jittery(values):
    """Whether the largest second difference of values exceeds a unit of the sixth significant
    digit of the largest of them: the printed digits do not hold between neighbours."""
    import numpy

    values = numpy.asarray(values, dtype=float)
    second = numpy.abs(values[:-2] - 2 * values[1:-1] + values[2:])
    return bool(second.max() > printed_unit(numpy.abs(values).max()))
