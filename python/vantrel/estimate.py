"""A run's results checked at finer settings and between neighbouring inputs (Run.error_estimate),
as the program's errors table (vantrel --error-estimate, NAME.errors.csv) has them."""

import io
import tempfile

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


def error_estimate(result, jobs=None, binary=None, timeout=None, progress=True):
    """Run.error_estimate: data with the estimated error and the jitter flag of each result."""
    from .program import VantrelError
    from .runner import run
    from .settings import describe

    if result.record is None:
        raise VantrelError("the error estimate needs the run's results table with every digit: "
                           "this run has no run record (a Run made by hand)")
    if result.has_error_estimate:
        table = result.errors_table()
    else:
        described = describe(binary)
        program = f"{described.program} {described.version}"
        if result.version not in (None, program):
            raise VantrelError(f"the run was made by {result.version}, the estimate would be "
                               f"made by {program}: give the same program as binary")
        with tempfile.TemporaryDirectory(prefix="vantrel-estimate-") as workdir:
            with run(result.input_path, workdir=workdir, jobs=jobs, binary=binary,
                     timeout=timeout, progress=progress, name="estimate",
                     error_estimate=True) as again:
                if again.record["input"]["sha256"] != result.record["input"]["sha256"]:
                    raise VantrelError(f"{result.input_path} has changed since the run: its "
                                       f"estimate would be of other sets")
                table = again.errors_table()
    data = result.data
    if len(table) != len(data):
        raise VantrelError(f"the errors table has {len(table)} sets, the run {len(data)}")
    frame = data.copy()
    for name in ERRORS + JITTERS:
        frame[name] = table[name].to_numpy()
    return frame
