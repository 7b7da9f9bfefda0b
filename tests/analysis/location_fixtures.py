#!/usr/bin/python3
"""Writes the find-by-location fixtures into a folder with pyshp (no program code involved).

  location_fixtures.py small <folder>
      grid.shp   polygons: 1 [0,10]x[0,10], 2 [10,20]x[0,10] (shares an edge with 1),
                 3 [40,50]x[0,10] (touches nothing), 4 a null record (deleted)
      pts.shp    points: 1 (5,5) in 1, 2 (15,5) in 2, 3 (10,5) on the shared edge, 4 (100,100) away,
                 5 (45,5) in 3; fields NAME C(10), VAL N(5,0), PTONLY C(4)
      zones.shp  polygons: 1 [0,12]x[0,12] NAME "low" VAL 1, 2 [-2,11]x[-2,11] NAME "high" VAL 2;
                 both hold points 1 and 3; fields NAME, VAL, ZONLY C(4)
  location_fixtures.py points <nc.shp> <out base> <count> <seed>
      <count> points drawn uniformly over nc's box, then every 7th vertex of the first ring of the
      first 20 counties (points exactly on outlines); field ID N(10,0)
  location_fixtures.py lines <out base> <count> <seed>
      <count> polylines of 2 to 4 vertices, each within a 6 x 6 box placed uniformly over 0..1000
  location_fixtures.py squares <out base> <count> <seed>
      <count> squares of side 5 to 25 placed uniformly over 0..1000
"""
import random
import sys

import shapefile


def square(x0, y0, x1, y1):
    # Clockwise, as shapefile outer rings are.
    return [[(x0, y0), (x0, y1), (x1, y1), (x1, y0), (x0, y0)]]


def small(folder):
    with shapefile.Writer(folder + "/grid", shapeType=shapefile.POLYGON) as w:
        w.field("NAME", "C", 10)
        for name, ring in (("g1", square(0, 0, 10, 10)), ("g2", square(10, 0, 20, 10)),
                           ("g3", square(40, 0, 50, 10))):
            w.poly(ring)
            w.record(name)
        w.null()
        w.record("gone")
    with shapefile.Writer(folder + "/pts", shapeType=shapefile.POINT) as w:
        w.field("NAME", "C", 10)
        w.field("VAL", "N", 5, 0)
        w.field("PTONLY", "C", 4)
        for k, (x, y) in enumerate(((5, 5), (15, 5), (10, 5), (100, 100), (45, 5)), start=1):
            w.point(x, y)
            w.record("p%d" % k, 10 * k, "x")
    with shapefile.Writer(folder + "/zones", shapeType=shapefile.POLYGON) as w:
        w.field("NAME", "C", 10)
        w.field("VAL", "N", 5, 0)
        w.field("ZONLY", "C", 4)
        w.poly(square(0, 0, 12, 12))
        w.record("low", 1, "z")
        w.poly(square(-2, -2, 11, 11))
        w.record("high", 2, "z")


def points(nc, base, count, seed):
    r = shapefile.Reader(nc)
    x0, y0, x1, y1 = r.bbox
    rng = random.Random(seed)
    with shapefile.Writer(base, shapeType=shapefile.POINT) as w:
        w.field("ID", "N", 10, 0)
        k = 0
        for _ in range(count):
            k += 1
            w.point(rng.uniform(x0, x1), rng.uniform(y0, y1))
            w.record(k)
        for shape in r.shapes()[:20]:
            end = shape.parts[1] if len(shape.parts) > 1 else len(shape.points)
            for x, y in shape.points[0:end:7]:
                k += 1
                w.point(x, y)
                w.record(k)


def lines(base, count, seed):
    rng = random.Random(seed)
    with shapefile.Writer(base, shapeType=shapefile.POLYLINE) as w:
        w.field("ID", "N", 10, 0)
        for k in range(1, count + 1):
            x, y = rng.uniform(0, 994), rng.uniform(0, 994)
            w.line([[(x + rng.uniform(0, 6), y + rng.uniform(0, 6)) for _ in range(rng.randint(2, 4))]])
            w.record(k)


def squares(base, count, seed):
    rng = random.Random(seed)
    with shapefile.Writer(base, shapeType=shapefile.POLYGON) as w:
        w.field("ID", "N", 10, 0)
        for k in range(1, count + 1):
            side = rng.uniform(5, 25)
            x, y = rng.uniform(0, 1000 - side), rng.uniform(0, 1000 - side)
            w.poly(square(x, y, x + side, y + side))
            w.record(k)


if __name__ == "__main__":
    if sys.argv[1] == "small":
        small(sys.argv[2])
    elif sys.argv[1] == "points":
        points(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    else:
        {"lines": lines, "squares": squares}[sys.argv[1]](sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
