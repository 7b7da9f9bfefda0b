"""Reads a point shapefile written from an elevation tile with pyshp, and the tile itself with numpy.

usage: dem_oracle.py SHP [HGT ROW COL [ROW COL ...]]
Prints "count n", "first x y", "last x y", "fields NAME:TYPE:LEN:DEC ...", and for every sample
(row, col) of the tile, taken as feature row * n + col + 1 of a whole-tile conversion:
"sample row col ID LON_X LAT_Y Z_MTR shape_x shape_y tile_height".
"""
import sys

import numpy
import shapefile

shp = shapefile.Reader(sys.argv[1])
count = len(shp)
print("count", count)
if count:
    first, last = shp.shape(0).points[0], shp.shape(count - 1).points[0]
    print("first %r %r" % (first[0], first[1]))
    print("last %r %r" % (last[0], last[1]))
print("fields", " ".join("%s:%s:%d:%d" % tuple(f) for f in shp.fields[1:]))
if len(sys.argv) > 2:
    heights = numpy.fromfile(sys.argv[2], dtype=">i2")
    n = int(round((heights.size) ** 0.5))
    heights = heights.reshape(n, n)
    args = [int(a) for a in sys.argv[3:]]
    for row, col in zip(args[0::2], args[1::2]):
        k = row * n + col
        rec = shp.record(k)
        pt = shp.shape(k).points[0]
        print("sample", row, col, rec["ID"], repr(rec["LON_X"]), repr(rec["LAT_Y"]), rec["Z_MTR"],
              repr(pt[0]), repr(pt[1]), int(heights[row, col]))
