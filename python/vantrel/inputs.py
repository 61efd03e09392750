"""An existing input file read item by item as the program reads it (Deck.read)."""

import re

from .settings import SETTINGS

_COMMENT = b"/;\\"
_SKIP_LIMIT = 265
_LETTERS = {s.letter: name for name, s in SETTINGS.items()}
_LABELS = ("L/h", "B/h", "L1/L", "b/h", "h1/h")
_MANTISSA = re.compile(rb"[+-]?(\d*)(?:\.(\d*))?")
_EXPONENT = re.compile(rb"[eE][+-]?(\d*)")
_WORD = re.compile(rb"[^ \t\n\r\v\f]*")
_SPACES = re.compile(rb"[ \t\n\r\v\f]*")


class _Input:
    """The input file's bytes with a position, read like the program's input stream."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def peek(self):
        return self.data[self.at] if self.at < len(self.data) else None

    def skip_space(self):
        self.at = _SPACES.match(self.data, self.at).end()
        return self.at < len(self.data)

    def skip_line(self):
        # At most 265 characters are discarded; the rest of a longer line is read as items.
        end = self.data.find(b"\n", self.at, self.at + _SKIP_LIMIT)
        self.at = end + 1 if end >= 0 else min(len(self.data), self.at + _SKIP_LIMIT)

    def real(self):
        """The next real number, or None when the read fails (the position is then where
        the read stopped)."""
        if not self.skip_space():
            return None
        match = _MANTISSA.match(self.data, self.at)
        self.at = match.end()
        if not (match.group(1) or match.group(2)):
            return None
        text = match.group(0)
        exponent = _EXPONENT.match(self.data, self.at)
        if exponent:
            self.at = exponent.end()
            if not exponent.group(1):
                return None
            text += exponent.group(0)
        return float(text)

    def integer(self):
        """The next integer as (value, ok): 0 when no digit was read, +-32767 beyond them."""
        if not self.skip_space():
            return 0, False
        negative = self.peek() in b"+-" and self.peek() == ord("-")
        if self.peek() in b"+-":
            self.at += 1
        base, any_digit = 10, False
        if self.peek() == ord("0"):
            self.at += 1
            if self.peek() is not None and self.peek() in b"xX":
                self.at += 1
                base = 16
            else:
                base, any_digit = 8, True
        magnitude = 0
        while self.peek() is not None:
            digit = int(chr(self.peek()), 16) if chr(self.peek()) in "0123456789abcdefABCDEF" \
                else None
            if digit is None or digit >= base:
                break
            any_digit = True
            magnitude = min(magnitude * base + digit, 32768)
            self.at += 1
        if not any_digit:
            return 0, False
        if magnitude > 32767:
            return (-32767 if negative else 32767), False
        return (-magnitude if negative else magnitude), True


def _line_of(data, at):
    return data.count(b"\n", 0, at) + 1


def _read_set(source):
    """The five ratios, or (index of the value that failed, where the set began)."""
    values = []
    for index in range(5):
        value = source.real()
        if value is not None:
            if index == 2:
                ok = 0 < value < 1
            elif index == 3:
                ok = 0 < value <= values[0] - values[2] * values[0]
            else:
                ok = (0 < value <= 1e20, 0 < value <= 1e8, None, None,
                      -100 <= value <= 100)[index]
        if value is None or not ok:
            return index
        values.append(value)
    return tuple(values)


def read_input(path):
    """Reads an input file as the program reads it; yields its items in order:
    ("setting", name, value) with the value clamped as the program clamps it, ("set", the
    five ratios) for a set it accepts and ("rejected", {"line", "label", "message"}) for one
    it rejects."""
    with open(path, "rb") as f:
        data = f.read()
    source = _Input(data)
    while True:
        source.skip_space()
        c = source.peek()
        if c is None:
            break
        if c in _COMMENT:
            source.skip_line()
            continue
        if c == ord("["):
            source.at += 1
            letter = source.peek()
            name = _LETTERS.get(chr(letter).upper()) if letter is not None else None
            if name is not None:
                source.at = _WORD.match(data, source.at).end()
                if SETTINGS[name].real:
                    value = source.real()
                    ok = value is not None
                    value = 0.0 if value is None else value
                else:
                    value, ok = source.integer()
                yield "setting", name, SETTINGS[name].clamp(value)
                if not ok:
                    break  # a failed setting value ends the reading
                continue
            source.skip_line()  # an unrecognised setting line: what follows is a set
        start = source.at
        result = _read_set(source)
        if isinstance(result, int):
            label = _LABELS[result]
            yield "rejected", {"line": _line_of(data, start + len(
                _SPACES.match(data, start).group(0))), "label": label,
                "message": f"Incorrect {label} Value. Ignoring this set"}
            source.skip_line()
            continue
        yield "set", result
