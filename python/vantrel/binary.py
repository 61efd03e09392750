"""The program's executable and the errors of running it: what every module that runs it
shares, below them all."""

import os
import shutil


class VantrelError(RuntimeError):
    """The program ended with status 1, could not be run, or left files that are not a run's.

    Carries the program's message and output: status, stdout, stderr and the Run; partial
    lists the files of a run that did not finish, set aside as NAME.EXT.partial.
    """

    def __init__(self, message, status=None, stdout="", stderr="", run=None, partial=()):
        super().__init__(message)
        self.status, self.stdout, self.stderr, self.run = status, stdout, stderr, run
        self.partial = list(partial)


class ExecutableNotFound(VantrelError, FileNotFoundError):
    """No vantrel executable: not as argument, not in VANTREL, not on PATH, not installed."""


class RunTimeout(VantrelError, TimeoutError):
    """The run did not finish within its timeout and was stopped; partial lists the files it
    left incomplete, set aside under the names NAME.EXT.partial."""


class VantrelWarning(UserWarning):
    """The program rejected a set that the deck had accepted, or a deck's column of the user's
    own is named like one of the program's results table."""


def _beside_package():
    # An installed package lies in PREFIX/lib/pythonX.Y/site-packages (or python3/dist-packages).
    package = os.path.dirname(os.path.abspath(__file__))
    prefix = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(package))))
    return os.path.join(prefix, "bin", "vantrel")


def find_binary(binary=None) -> str:
    """Returns the path of the vantrel executable.

    The binary argument, else $VANTREL, else vantrel on PATH, else the program installed
    beside the package (PREFIX/bin/vantrel for a package in PREFIX/lib/python...).
    """
    for value, origin in ((binary, "binary argument"),
                          (os.environ.get("VANTREL") or None, "VANTREL environment variable")):
        if value is None:
            continue
        value = os.fspath(value)
        found = shutil.which(value) if os.sep not in value else value
        if found and os.path.isfile(found) and os.access(found, os.X_OK):
            return os.path.abspath(found)
        raise ExecutableNotFound(f"the {origin} names {value!r}, which is not an executable "
                                 f"file")
    found = shutil.which("vantrel")
    if found:
        return os.path.abspath(found)
    beside = _beside_package()
    if os.path.isfile(beside) and os.access(beside, os.X_OK):
        return beside
    raise ExecutableNotFound(
        "cannot find the vantrel executable: no binary argument was given, the VANTREL "
        f"environment variable is not set, there is no vantrel on PATH and none at {beside}")
