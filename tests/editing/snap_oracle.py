"""pyshp's and shapely's view of a line layer snapped onto itself.

usage: snap_oracle.py ORIGINAL SNAPPED
Prints: segments of no length, parts of no length (shapely's length), and vertices whose position
differs from the original file's.
"""
import sys

import shapefile
from shapely.geometry import LineString

before = shapefile.Reader(sys.argv[1]).shapes()
after = shapefile.Reader(sys.argv[2]).shapes()
zero_segments = zero_parts = changed = 0
for was, now in zip(before, after):
    starts = list(now.parts) + [len(now.points)]
    for first, end in zip(starts, starts[1:]):
        part = now.points[first:end]
        zero_segments += sum(1 for a, b in zip(part, part[1:]) if a == b)
        if len(part) < 2 or LineString(part).length == 0:
            zero_parts += 1
    changed += sum(1 for a, b in zip(was.points, now.points) if a != b)
print(zero_segments, zero_parts, changed)
