"""Writes a random input deck: SETS input sets among setting lines, comments and rejected sets,
with values across the accepted ranges and past them. usage: random_deck.py SEED SETS"""
import random
import sys


def real(rng, low, high, log=False):
    value = 10 ** rng.uniform(low, high) if log else rng.uniform(low, high)
    return f"{value:.{rng.randint(1, 8)}g}"


def setting(rng):
    letter = rng.choice("ASIPNTFW")
    value = {
        "A": lambda: real(rng, -9, -1, log=True),
        "S": lambda: real(rng, -6, -1, log=True),
        "I": lambda: str(rng.choice([3, 20, 100, 100, 100])),
        "P": lambda: str(rng.choice([4, 7, 20, 51, 100, 200, 501])),
        "N": lambda: str(rng.choice([2, 3, 7, 20, 40])),
        "T": lambda: str(rng.choice([0, 1])),
        "F": lambda: str(rng.choice([0, 1])),
        "W": lambda: str(rng.choice([0, 1])),
    }[letter]()
    return f"[{rng.choice([letter, letter.lower()])} {value}"


def input_set(rng):
    L_h = 10 ** rng.uniform(-0.5, 3)
    L1_L = rng.uniform(0.02, 0.98)
    room = L_h - L1_L * L_h
    values = [f"{L_h:.6g}", real(rng, -2, 2, log=True), f"{L1_L:.4g}",
              f"{room * rng.uniform(0.01, 0.99):.5g}", real(rng, -1.5, 1.5)]
    if rng.random() < 0.04:  # a value the reader rejects
        values[rng.randrange(5)] = rng.choice(["0", "-1", "1e21", "x", "200"])
    return " ".join(values)


def main():
    rng = random.Random(int(sys.argv[1]))
    sets = int(sys.argv[2])
    lines = ["; random deck, seed " + sys.argv[1], "[P 40", "[N 5"]
    for _ in range(sets):
        roll = rng.random()
        if roll < 0.15:
            lines.append(setting(rng))
        elif roll < 0.18:
            lines.append("; a comment " + "x" * rng.choice([0, 10, 300]))
        lines.append(input_set(rng))
    sys.stdout.write("\n".join(lines) + "\n")


main()
