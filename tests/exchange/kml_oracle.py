#!/usr/bin/python3
"""Independent check of a KML file written from a shapefile: GDAL's LIBKML driver reads the
placemarks, pyshp reads the shapefile, and both must give the same placemarks in the same order.

  kml_oracle.py SHP KML [PROJ]

One placemark is expected per vertex of a point or multipoint shape, per part of a line shape and
per polygon of a polygon shape: each outer ring (clockwise) with the holes (counter-clockwise) that
shapely finds inside it, the smallest such ring taking the hole; a hole inside none is a polygon of
its own. Z is the shape's Z for the Z types and 0 otherwise. With PROJ (a PROJ string of the
shapefile's system) the expected coordinates are first converted to WGS 84 longitude and latitude
by cs2cs, and compared within 1e-8 degrees.
Prints OK with the placemark count, or the first differences, and exits 0 only when it found none.
"""
import csv
import io
import os
import re
import subprocess
import sys

import shapefile
from shapely.geometry import LinearRing, Polygon

TOL = 1e-9
POINTS = {1, 8, 11, 18, 21, 28}
LINES = {3, 13, 23}
POLYGONS = {5, 15, 25}
WITH_Z = {11, 13, 15, 18}


def close(a, b):
    return abs(a - b) <= TOL * max(1.0, abs(a), abs(b))


def expected(path):
    out = []
    for shape in shapefile.Reader(path).iterShapes():
        t = shape.shapeType
        zs = list(getattr(shape, "z", [])) if t in WITH_Z else []
        pts = [(p[0], p[1], zs[i] if i < len(zs) else 0.0) for i, p in enumerate(shape.points)]
        if t in POINTS:
            out.extend(("POINT", [p]) for p in pts)
        elif t in LINES:
            starts = list(shape.parts) + [len(pts)]
            for a, b in zip(starts, starts[1:]):
                out.append(("LINESTRING", pts[a:b]))
        elif t in POLYGONS:
            starts = list(shape.parts) + [len(pts)]
            rings = [pts[a:b] for a, b in zip(starts, starts[1:]) if b > a]
            out.extend(("POLYGON", [p for r in group for p in r]) for group in polygons(rings))
    return out


def polygons(rings):
    def ccw(r):
        return len(r) >= 3 and LinearRing([p[:2] for p in r]).is_ccw
    outers = [r for r in rings if not ccw(r)]
    holes = [r for r in rings if ccw(r)]
    if not outers:
        return [[r] for r in rings]
    groups = [[r] for r in outers]
    orphans = []
    for h in holes:
        inner = Polygon([p[:2] for p in h])
        hits = [(Polygon([p[:2] for p in o]).area, i) for i, o in enumerate(outers)
                if Polygon([p[:2] for p in o]).buffer(1e-9 * max(1.0, *(abs(c) for p in o for c in p[:2]))).contains(inner)]
        if hits:
            groups[min(hits)[1]].append(h)
        else:
            orphans.append([h])
    return groups + orphans


def to_lonlat(proj, items):
    flat = [p for _, pts in items for p in pts]
    text = "\n".join("%.17g %.17g" % (p[0], p[1]) for p in flat)
    res = subprocess.run(["cs2cs", "-f", "%.12f"] + proj.split() + ["+to", "+proj=longlat", "+datum=WGS84"],
                         input=text, capture_output=True, text=True, check=True).stdout.split("\n")
    it = iter(res)
    out = []
    for kind, pts in items:
        conv = []
        for p in pts:
            x, y = next(it).split()[:2]
            conv.append((float(x), float(y), p[2]))
        out.append((kind, conv))
    return out


def actual(path):
    # The plain KML driver is skipped, so the file is read by LIBKML.
    env = dict(os.environ, GDAL_SKIP="KML")
    text = subprocess.run(["ogr2ogr", "-f", "CSV", "/vsistdout/", path, "-lco", "GEOMETRY=AS_WKT"],
                          check=True, capture_output=True, text=True, env=env).stdout
    out = []
    for row in csv.DictReader(io.StringIO(text)):
        wkt = row["WKT"]
        kind = wkt.split("(")[0].strip().split(" ")[0]
        nums = [float(v) for v in re.findall(r"[-+]?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?", wkt[len(kind):])]
        dims = 3 if " Z" in wkt.split("(")[0] else 2
        coords = [tuple(nums[i:i + dims]) + ((0.0,) if dims == 2 else ()) for i in range(0, len(nums), dims)]
        out.append((kind, coords))
    return out


def main():
    global TOL
    want, got = expected(sys.argv[1]), actual(sys.argv[2])
    if len(sys.argv) > 3:
        want = to_lonlat(sys.argv[3], want)
        TOL = 1e-8
    problems = []
    if len(want) != len(got):
        problems.append("placemarks: pyshp %d, LIBKML %d" % (len(want), len(got)))
    for i, ((wk, wp), (gk, gp)) in enumerate(zip(want, got)):
        if wk != gk or len(wp) != len(gp):
            problems.append("placemark %d: %s/%d against %s/%d" % (i, wk, len(wp), gk, len(gp)))
        elif not all(close(a, b) for p, q in zip(wp, gp) for a, b in zip(p, q)):
            problems.append("placemark %d: coordinates differ: %s against %s" % (i, wp[:3], gp[:3]))
        if len(problems) > 5:
            break
    print("\n".join(problems) if problems else "OK %d" % len(got))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
