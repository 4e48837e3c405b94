"""Reads a CSV file into typed columns with pandas' C engine."""
import sys

import pandas

frame = pandas.read_csv(sys.argv[1], engine="c")
print(len(frame))
