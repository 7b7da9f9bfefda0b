#!/usr/bin/python3
"""Makes the command-language fixtures of this folder with python3-pyshp (an independent writer).

  wells50   50 points, feature n at (n, 2n), fields ID (N 10), NAME (C 20, "well n"), DEPTH (N 8.2, n + 0.5)
  lines3    polylines: feature 1 of three parts (0 0, 1 1, 2 0), (3 3, 4 4), (5 5, 6 6, 7 5);
            feature 2 of one part (10 10, 11 12); feature 3 of one part (20 20, 21 21)

Run from this folder: /usr/bin/python3 make_fixtures.py
"""
import os

import shapefile

HERE = os.path.dirname(os.path.abspath(__file__))

w = shapefile.Writer(os.path.join(HERE, "wells50"), shapeType=shapefile.POINT)
w.field("ID", "N", 10)
w.field("NAME", "C", 20)
w.field("DEPTH", "N", 8, 2)
for n in range(1, 51):
    w.point(n, 2 * n)
    w.record(n, "well %d" % n, n + 0.5)
w.close()

w = shapefile.Writer(os.path.join(HERE, "lines3"), shapeType=shapefile.POLYLINE)
w.field("ID", "N", 10)
w.field("NAME", "C", 20)
w.line([[[0, 0], [1, 1], [2, 0]], [[3, 3], [4, 4]], [[5, 5], [6, 6], [7, 5]]])
w.record(1, "three parts")
w.line([[[10, 10], [11, 12]]])
w.record(2, "one part")
w.line([[[20, 20], [21, 21]]])
w.record(3, "last")
w.close()
