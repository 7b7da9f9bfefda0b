#!/usr/bin/python3
"""Independent check of the map calls a web-map layer script makes, against pyshp's shapes.

  webmap_oracle.py SHP CALLS

CALLS holds one JSON array per line, [function, arguments...], as tests/webmap/webmap_calls.js
prints them. Expected, in shape order: per vertex of a point or multipoint shape one SetGFeatInfo
and one SetGPoint (latitude Y, longitude X); per part of two or more points of a line or polygon
shape one SetGFeatInfo, one SetGPath with the part's vertices and one SetGPolyline or SetGPolygon;
statement numbers 1, 2, 3 ... in that order. Prints OK with the statement count, or the first
differences, and exits 0 only when it found none.
"""
import json
import sys

import shapefile

TOL = 1e-9
POINTS = {1, 8, 11, 18, 21, 28}
LINES = {3, 13, 23}
POLYGONS = {5, 15, 25}


def close(a, b):
    return abs(a - b) <= TOL * max(1.0, abs(a), abs(b))


def expected(path):
    out = []
    for shape in shapefile.Reader(path).iterShapes():
        t = shape.shapeType
        if t in POINTS:
            out.extend(("SetGPoint", [(p[1], p[0])]) for p in shape.points)
        elif t in LINES or t in POLYGONS:
            starts = list(shape.parts) + [len(shape.points)]
            for a, b in zip(starts, starts[1:]):
                if b - a >= 2:
                    out.append(("SetGPolyline" if t in LINES else "SetGPolygon",
                                [(p[1], p[0]) for p in shape.points[a:b]]))
    return out


def actual(path):
    out, problems, n, path_of = [], [], 0, {}
    for line in open(path, encoding="utf-8"):
        call = json.loads(line)
        name, args = call[0], call[1:]
        if name == "SetGFeatInfo":
            n += 1
            if args[1] != n:
                problems.append("SetGFeatInfo number %s where %d was due" % (args[1], n))
        elif name == "SetGPath":
            path_of[args[1]] = [(v["lat"], v["lng"]) for v in args[2]]
        elif name == "SetGPoint":
            out.append((name, [(args[2], args[3])], args[1]))
        elif name in ("SetGPolyline", "SetGPolygon"):
            out.append((name, path_of.get(args[1], []), args[1]))
    return out, problems


def main():
    want = expected(sys.argv[1])
    got, problems = actual(sys.argv[2])
    if len(want) != len(got):
        problems.append("statements: pyshp %d, script %d" % (len(want), len(got)))
    for i, ((wn, wp), (gn, gp, number)) in enumerate(zip(want, got)):
        if number != i + 1:
            problems.append("statement %d carries number %s" % (i + 1, number))
        if wn != gn or len(wp) != len(gp) or not all(close(a, b) for p, q in zip(wp, gp) for a, b in zip(p, q)):
            problems.append("statement %d: %s %s against %s %s" % (i + 1, wn, wp[:2], gn, gp[:2]))
        if len(problems) > 5:
            break
    print("\n".join(problems) if problems else "OK %d" % len(got))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
