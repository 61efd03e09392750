"""Lists of a run's records (sets, surfaces, traces, a deck's sets) that show themselves briefly:
a notebook that shows 100,000 reports prints a few lines, not megabytes."""

SHOWN = 3  # records shown at each end of a longer list


class Records(list):
    """A list whose repr shows its first and last records, each in brief (a record's _brief()
    when it has one), and how many lie between."""

    def __repr__(self):
        def brief(item):
            return item._brief() if hasattr(item, "_brief") else repr(item)

        if len(self) <= 2 * SHOWN:
            return "[" + ", ".join(map(brief, self)) + "]"
        middle = f"... {len(self) - 2 * SHOWN:,} more ..."
        return "[" + ", ".join([*map(brief, self[:SHOWN]), middle,
                                *map(brief, self[-SHOWN:])]) + "]"
