"""A run's results checked at finer settings and between neighbouring inputs (Run.error_estimate),
as the program's errors table (vantrel --error-estimate, NAME.errors.csv) has them."""

import io

from .deck import RESULTS

ERRORS = tuple(r + "_error" for r in RESULTS)
JITTERS = tuple(r + "_jitter" for r in RESULTS)


def read_errors_table(data):
    """The errors table's bytes as a DataFrame: set and line, RESULT_error as floats (NaN where
    empty), RESULT_jitter as booleans (NA where empty)."""
    import pandas

    table = pandas.read_csv(io.BytesIO(data), float_precision="round_trip",
                            keep_default_na=False, na_values={e: [""] for e in ERRORS},
                            dtype={**{e: float for e in ERRORS}, **{j: str for j in JITTERS}})
    for name in JITTERS:
        table[name] = table[name].map({"true": True, "false": False, "": pandas.NA}).astype(
            "boolean")
    return table
