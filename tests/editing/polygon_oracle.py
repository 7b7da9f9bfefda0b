"""Shapely's view of some polygon records of a shapefile (read by pyshp).

usage: polygon_oracle.py FILE RECORDS [OTHER_RECORDS]
RECORDS is a comma-separated list of 1-based record numbers and FIRST-LAST ranges. Prints, for the
non-null records among them: records polygons holes area valid invalid_records, where polygons
and holes are counted in shapely's geometries, area is their total (%.17g), valid is True when
every one is shapely-valid. With OTHER_RECORDS (records of FILE, or OTHER_FILE:RECORDS) it adds the
area of the symmetric difference of the unary_union of both sets.

usage: polygon_oracle.py split FILE RECORD WKT_LINE
Prints the number of pieces shapely.ops.split makes of the record along the line, and their area.
"""
import sys

import shapefile
from shapely.geometry import shape
from shapely import wkt
from shapely.ops import split, unary_union


def records(text, count):
    out = []
    for item in text.split(","):
        first, _, last = item.partition("-")
        out.extend(range(int(first), int(last or first) + 1))
    return out


def union(shapes, text):
    return unary_union([shape(shapes[r - 1]) for r in records(text, len(shapes)) if shapes[r - 1].points])


def main():
    if sys.argv[1] == "split":
        pieces = split(shape(shapefile.Reader(sys.argv[2]).shape(int(sys.argv[3]) - 1)), wkt.loads(sys.argv[4]))
        print(len(pieces.geoms), "%.17g" % sum(p.area for p in pieces.geoms))
        return
    reader = shapefile.Reader(sys.argv[1])
    shapes = reader.shapes()
    taken = polygons = holes = 0
    area = 0.0
    invalid = []
    for r in records(sys.argv[2], len(shapes)):
        s = shapes[r - 1]
        if s.shapeType == 0 or not s.points:
            continue
        g = shape(s)
        taken += 1
        parts = list(g.geoms) if g.geom_type == "MultiPolygon" else [g]
        polygons += len(parts)
        holes += sum(len(p.interiors) for p in parts)
        area += g.area
        if not g.is_valid:
            invalid.append(r)
    fields = [taken, polygons, holes, "%.17g" % area, not invalid, ",".join(map(str, invalid)) or "-"]
    if len(sys.argv) > 3:
        other_shapes, other = shapes, sys.argv[3]
        if ":" in other:
            path, other = other.rsplit(":", 1)
            other_shapes = shapefile.Reader(path).shapes()
        difference = union(shapes, sys.argv[2]).symmetric_difference(union(other_shapes, other))
        fields.append("%.17g" % difference.area)
    print(*fields)


main()
