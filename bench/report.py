#!/usr/bin/env python3
"""Prints the benchmark's table from its results file ("row|contender|microseconds" lines): per
row and contender the median, min and max in seconds, and for each other contender the ratio of
the first (ours) median to theirs."""

import statistics
import sys


def main(path):
    rows = {}
    for line in open(path):
        row, contender, micros = line.rstrip("\n").split("|")
        rows.setdefault(row, {}).setdefault(contender, []).append(int(micros) / 1e6)
    print(f"{'row':42} {'contender':32} {'median s':>9} {'min s':>8} {'max s':>8}  ratio")
    for row, contenders in rows.items():
        names = list(contenders)
        ours = statistics.median(contenders[names[0]])
        for i, name in enumerate(names):
            times = contenders[name]
            median = statistics.median(times)
            ratio = "" if i == 0 else f"{ours / median:.2f}"
            print(f"{row if i == 0 else '':42} {name:32} {median:9.3f} {min(times):8.3f} {max(times):8.3f}  {ratio}")


if __name__ == "__main__":
    main(sys.argv[1])
