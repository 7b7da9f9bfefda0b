"""Checks the M or Z values of the vertices a divide added, against the original layer.

usage: cut_values_oracle.py original.shp divided.shp z|m

Every vertex of the divided layer that is no vertex of the original lies on an original segment (the
nearest one); its value must be the linear interpolation of that segment's end values by the length
walked along it. Prints the number of added vertices and the largest difference found.
"""
import math
import sys

import shapefile


def values(shape, kind):
    return list(shape.z) if kind == "z" else list(shape.m)


def segments(reader, kind):
    out = []
    for shape in reader.shapes():
        if not shape.points:
            continue
        vals = values(shape, kind)
        bounds = list(shape.parts) + [len(shape.points)]
        for a, b in zip(bounds, bounds[1:]):
            for k in range(a, b - 1):
                out.append((shape.points[k], shape.points[k + 1], vals[k], vals[k + 1]))
    return out


def interpolated(segment, x, y):
    (x1, y1), (x2, y2), v1, v2 = segment
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length2))
    distance = math.hypot(x - (x1 + t * dx), y - (y1 + t * dy))
    return distance, v1 + t * (v2 - v1)


def main():
    original, divided, kind = sys.argv[1], sys.argv[2], sys.argv[3]
    source = shapefile.Reader(original)
    known = {tuple(p) for shape in source.shapes() for p in shape.points}
    segs = segments(source, kind)
    added, worst = 0, 0.0
    for shape in shapefile.Reader(divided).shapes():
        vals = values(shape, kind)
        for (x, y), v in zip(shape.points, vals):
            if (x, y) in known:
                continue
            added += 1
            best = min((interpolated(s, x, y) for s in segs), key=lambda r: r[0])
            worst = max(worst, abs(best[1] - v))
    print(added, worst)


main()
