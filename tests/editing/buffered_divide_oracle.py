"""Shapely's view of the pieces a buffered divide left in a polygon layer (both files read by pyshp).

usage: buffered_divide_oracle.py ORIGINAL DIVIDED WKT_LINES BUFFER
Records of DIVIDED up to the original count are pieces of the same record; a later one is a piece of
the original record it overlaps most. Prints: records, null records, invalid pieces, the largest
distance of a piece's vertex from the polygon it was cut from (%.17g), and the number of vertices of
the originals that lie farther than twice the buffer from the cutting lines and that no piece
holds any more.
"""
import sys

import shapefile
from shapely import wkt
from shapely.geometry import Point, shape

original_shapes = shapefile.Reader(sys.argv[1]).shapes()
originals = [shape(s) for s in original_shapes]
divided = shapefile.Reader(sys.argv[2]).shapes()
lines = wkt.loads(sys.argv[3])
buffer = float(sys.argv[4])
nulls = invalid = 0
farthest = 0.0
held = set()
for r, s in enumerate(divided):
    if s.shapeType == 0 or not s.points:
        nulls += 1
        continue
    held.update(map(tuple, s.points))
    piece = shape(s)
    if not piece.is_valid:
        invalid += 1
    if r < len(originals):
        original = originals[r]
    else:
        original = max(originals, key=lambda o: o.intersection(piece.buffer(0)).area)
    farthest = max(farthest, max(original.distance(Point(p)) for p in s.points))
lost = sum(
    1
    for s in original_shapes
    for p in s.points
    if tuple(p) not in held and lines.distance(Point(p)) > 2 * buffer
)
print(len(divided), nulls, invalid, "%.17g" % farthest, lost)
