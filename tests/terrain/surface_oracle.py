#!/usr/bin/python3
"""Independent answers for the surface tests: shapefiles written and read with pyshp, Delaunay
triangles and linear interpolation from scipy (qhull), convex hull areas from shapely.

Usage: surface_oracle.py COMMAND [ARGS] < input
  write OUT.shp      stdin JSON {"type": 1|5|11|15, "features": [[[x, y, z], ...], ...],
                     "field": optional list of one height text per feature}: one part per feature
  delaunay           stdin lines "x y": one line "i j k" (0-based, sorted) per triangle, sorted
  interp             stdin JSON {"points": [[x, y, z]], "queries": [[x, y]]}: one height per line
  read OUT.shp       the shape type, then one line per feature: "x y z" of its vertices, ";"-joined
  hull-area          stdin lines "x y": the area of their convex hull
"""
import json
import sys


def write(path):
    import shapefile
    spec = json.load(sys.stdin)
    w = shapefile.Writer(path, shapeType=spec["type"])
    w.field("H", "C", 20)
    heights = spec.get("field")
    for k, feature in enumerate(spec["features"]):
        if spec["type"] == 1:
            w.point(feature[0][0], feature[0][1])
        elif spec["type"] == 11:
            w.pointz(feature[0][0], feature[0][1], feature[0][2])
        elif spec["type"] == 5:
            w.poly([[(p[0], p[1]) for p in feature]])
        elif spec["type"] == 15:
            w.polyz([[(p[0], p[1], p[2]) for p in feature]])
        w.record(heights[k] if heights else "")
    w.close()


def points_from_stdin():
    return [tuple(map(float, line.split()[:2])) for line in sys.stdin if line.strip()]


def delaunay():
    from scipy.spatial import Delaunay
    tri = Delaunay(points_from_stdin())
    for t in sorted(tuple(sorted(int(i) for i in s)) for s in tri.simplices):
        print(*t)


def interp():
    from scipy.interpolate import LinearNDInterpolator
    spec = json.load(sys.stdin)
    pts = [(p[0], p[1]) for p in spec["points"]]
    f = LinearNDInterpolator(pts, [p[2] for p in spec["points"]])
    for q in spec["queries"]:
        print(repr(float(f(q[0], q[1]))))


def read(path):
    import shapefile
    r = shapefile.Reader(path)
    print(r.shapeType)
    for s in r.shapes():
        zs = list(getattr(s, "z", [0] * len(s.points)))
        print(";".join("%r %r %r" % (p[0], p[1], z) for p, z in zip(s.points, zs)))


def hull_area():
    from shapely.geometry import MultiPoint
    print(repr(MultiPoint(points_from_stdin()).convex_hull.area))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "write":
        write(sys.argv[2])
    elif command == "delaunay":
        delaunay()
    elif command == "interp":
        interp()
    elif command == "read":
        read(sys.argv[2])
    elif command == "hull-area":
        hull_area()
    else:
        sys.exit("unknown command " + command)
