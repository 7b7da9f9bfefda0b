# Independent answers for the divide tests, from shapely. The first argument names the question, the
# second a text file of WKT geometries, one a line.
#   lines:    line 1 the cutting MULTILINESTRING, then one LINESTRING a line; prints the number of
#             pieces shapely.ops.split makes of all of them, then every piece's length, sorted.
#   polygons: line 1 the cutting LINESTRING, line 2 the POLYGON, then our pieces; prints the number
#             of pieces of shapely.ops.split, then for each of ours the smallest area of its symmetric
#             difference with one of them.
#   buffer:   line 1 the cutting LINESTRING, then our pieces; prints for each its distance to the
#             line and the side of the line its centroid lies on (1 left, -1 right).
import sys

from shapely import wkt
from shapely.ops import split

question, path = sys.argv[1], sys.argv[2]
rows = [wkt.loads(r) for r in open(path).read().splitlines() if r.strip()]
if question == "lines":
    lengths = sorted(p.length for row in rows[1:] for p in split(row, rows[0]).geoms)
    print(len(lengths))
    for length in lengths:
        print(repr(length))
elif question == "polygons":
    expected = list(split(rows[1], rows[0]).geoms)
    print(len(expected))
    for ours in rows[2:]:
        print(repr(min(ours.symmetric_difference(e).area for e in expected)))
elif question == "buffer":
    (x1, y1), (x2, y2) = rows[0].coords[0], rows[0].coords[-1]
    for ours in rows[1:]:
        c = ours.centroid
        cross = (x2 - x1) * (c.y - y1) - (y2 - y1) * (c.x - x1)
        print(repr(ours.distance(rows[0])), 1 if cross > 0 else -1)
