"""Reads a result table answer with pandas' C parser from memory, on the same bytes as our decoder.

    /usr/bin/python3 peer_pandas.py FILE RUNS

The header line of the answer describes the columns (name,TYPE,size): it is skipped and the names
and types are given. Dates are read two ways and both are timed: by the parser itself as day-first
dates (the faster here), and as text then converted with their format "%d/%m/%Y" (pandas 1.5 has no
date format for read_csv). Prints the best run of each as "RESULT pandas_mbps=... pandas_format_mbps=...".
"""
import csv
import io
import sys
import time

import pandas as pd

TYPES = {"INTEGER": "int64", "SMALLINT": "int16", "FLOAT": "float64", "STRING": "object"}


def main():
    path, runs = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as f:
        data = f.read()
    header = data[: data.index(b"\n")].rstrip(b"\r").decode("utf-8")
    names, dtypes, dates = [], {}, []
    for description in header.split("|"):
        name, type_name = (description.split(",") + [""])[:2]
        names.append(name)
        type_name = type_name.upper() or "STRING"
        if type_name == "DATE":
            dates.append(name)
            dtypes[name] = "object"
        else:
            dtypes[name] = TYPES.get(type_name, "object")
    typed = {name: dtype for name, dtype in dtypes.items() if name not in dates}

    def read(**options):
        return pd.read_csv(io.BytesIO(data), sep="|", header=None, skiprows=1, names=names, engine="c",
                           quoting=csv.QUOTE_NONE, encoding="utf-8", **options)

    def day_first():
        return read(dtype=typed, parse_dates=dates, dayfirst=True)

    def with_format():
        frame = read(dtype=dtypes)
        for name in dates:
            frame[name] = pd.to_datetime(frame[name], format="%d/%m/%Y")
        return frame

    figures = []
    for way in (day_first, with_format):
        best = float("inf")
        for _ in range(runs):
            start = time.perf_counter()
            frame = way()
            best = min(best, time.perf_counter() - start)
            rows = len(frame)
            del frame
        figures.append(len(data) / best / 1e6)
    print(f"RESULT pandas_mbps={figures[0]:.1f} pandas_format_mbps={figures[1]:.1f} rows={rows}")


main()
