"""Starting the program: one process layer for local runs and for chunks on a cluster."""

import contextlib
import numbers
import os
import signal
import subprocess
import sys
import threading
import time

SET_LINE = b"For Input Set No. "
MAX_JOBS = 4096  # the program refuses more sets at once (--jobs, docs/command-line.md)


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


def jobs_option(jobs):
    """Checks jobs: None (the program's default), or a whole number the program takes."""
    return None if jobs is None else whole("jobs", jobs, high=MAX_JOBS)


def seconds(value):
    """Checks a timeout: None, or a positive number of seconds."""
    value = plain(value)
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, numbers.Real) or not value > 0:
        raise ValueError(f"timeout must be a number of seconds above 0, not {value!r}")
    return float(value)


def decode(data):
    """The text of the program's console bytes; surrogateescape keeps every byte, so text and
    bytes convert back exactly."""
    return data.decode("utf-8", errors="surrogateescape")


class Terminated(SystemExit):
    """SIGTERM came while the program ran: the run is stopped and its files set aside before
    the interpreter ends, with status 143 as a shell tells a SIGTERM."""


@contextlib.contextmanager
def _sigterm_raises():
    # Only where SIGTERM would end the interpreter at once (its default, in the main thread,
    # the only one that may set handlers), and only while the program runs.
    if threading.current_thread() is not threading.main_thread() or \
            signal.getsignal(signal.SIGTERM) is not signal.SIG_DFL:
        yield
        return

    def stop(signum, frame):
        raise Terminated(128 + signum)

    signal.signal(signal.SIGTERM, stop)
    try:
        yield
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_DFL)


class Expired(Exception):
    """The process was stopped at its deadline; holds what it wrote until then."""

    def __init__(self, stdout, stderr):
        super().__init__("timeout")
        self.stdout, self.stderr = stdout, stderr


def execute(command, cwd, timeout=None, on_sets=None):
    """Runs command (an argument list, never a shell) in cwd; returns (status, stdout, stderr).

    on_sets(n) is called from a reader thread with the count of set lines seen on standard
    output so far, as they come. At the deadline the process is killed and Expired raised.
    """
    with _sigterm_raises():
        return _execute(command, cwd, timeout, on_sets)


def _execute(command, cwd, timeout, on_sets):
    # A session of its own, so that a stop ends whatever the program started too.
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=hasattr(os, "killpg"))
    out, err = [], []

    def read_out():
        seen, tail = 0, b""
        for chunk in iter(lambda: os.read(process.stdout.fileno(), 1 << 16), b""):
            out.append(chunk)
            if on_sets is not None:
                # A set line may be split between two reads: count over the joint.
                window = tail + chunk
                found = window.count(SET_LINE)
                if found:
                    seen += found
                    on_sets(seen)
                tail = window[-(len(SET_LINE) - 1):]
                if SET_LINE in tail:
                    tail = b""

    def read_err():
        for chunk in iter(lambda: os.read(process.stderr.fileno(), 1 << 16), b""):
            err.append(chunk)

    readers = [threading.Thread(target=read_out, daemon=True),
               threading.Thread(target=read_err, daemon=True)]
    for reader in readers:
        reader.start()
    try:
        status = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        _stop(process)
        for reader in readers:
            reader.join()
        raise Expired(b"".join(out), b"".join(err)) from None
    except BaseException:
        _stop(process)
        raise
    finally:
        for reader in readers:
            reader.join()
        process.stdout.close()
        process.stderr.close()
    return status, b"".join(out), b"".join(err)


def _stop(process):
    if hasattr(os, "killpg"):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    else:
        process.kill()
    process.wait()


class _PlainProgress:
    """'vantrel: N of M sets done' on standard error, once a second at most, after a second."""

    def __init__(self, total):
        self.total, self.last, self.shown = total, time.monotonic(), False
        self.open_line = False  # a line updated in place on a terminal, not yet ended

    def __call__(self, done, total=None):
        now = time.monotonic()
        if now - self.last < 1 and not (done >= self.total and self.shown):
            return
        self.last, self.shown = now, True
        if sys.stderr.isatty():
            self.open_line = done < self.total
            print(f"\rvantrel: {done} of {self.total} sets done",
                  end="" if self.open_line else "\n", file=sys.stderr, flush=True)
        else:
            print(f"vantrel: {done} of {self.total} sets done", file=sys.stderr, flush=True)

    def close(self):
        if self.open_line:
            print(file=sys.stderr, flush=True)


class _TqdmProgress:
    def __init__(self, tqdm, total):
        # Shown only for runs that last over a second.
        self.bar = tqdm(total=total, unit="set", desc="vantrel", delay=1, file=sys.stderr)

    def __call__(self, done, total=None):
        self.bar.update(done - self.bar.n)

    def close(self):
        self.bar.close()


class Progress:
    """The progress of a run: progress True (tqdm when installed, else a plain line on
    standard error), False or None (nothing), or a callable given (done, total)."""

    def __init__(self, progress, total):
        self.total, self.done, self.lock = total, 0, threading.Lock()
        if progress is True:
            try:
                from tqdm import tqdm
            except ImportError:
                self.show = _PlainProgress(total)
            else:
                self.show = _TqdmProgress(tqdm, total)
        elif progress in (False, None):
            self.show = None
        elif callable(progress):
            self.show = progress
        else:
            raise ValueError(f"progress must be True, False or a callable, not {progress!r}")

    def update(self, done):
        done = min(done, self.total)
        with self.lock:
            if self.show is None or done <= self.done:
                return
            self.done = done
            self.show(done, self.total)

    def close(self):
        if self.show is not None and hasattr(self.show, "close"):
            self.show.close()
