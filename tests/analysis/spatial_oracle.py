#!/usr/bin/python3
"""Shapely answers for the spatial predicate tests (run by tests/analysis at test time).

relations A.shp B.shp
    For every pair of features (a of A, b of B, 1-based, null records skipped) whose boxes meet, one
    line: a b outline contains covers contains_properly boundary_distance valid outline_inside
    outline: the outlines meet (points and lines themselves, polygons their boundary);
    contains / covers / contains_properly: b's geometry with a's as argument (covers of a line
    also with every vertex inside or on b in rational arithmetic);
    boundary_distance: distance from a to b's outline; valid: both geometries are valid;
    outline_inside: a's outline lies in b's interior.
outlines A.shp B.shp
    For every pair whose boxes meet, one line "a b meet": the outlines meet (exactly; also on layers
    whose rings are not valid polygons, where the containment answers are undefined).
random folder seed
    Writes seeded random polylines (lines.shp) and polygons, some with a hole (polygons.shp).
edgelines B.shp folder seed
    Writes short polylines (lines.shp), one per third polygon of B: from a point of one of its edges, taken
    in double arithmetic and so lying on the edge or one rounding step beside it, a short way toward
    the polygon's inside or outside; and one line on the edge itself, as a user draws along an outline.
near seed count
    Lines "px py x1 y1 x2 y2 tol answer" for seeded points and segments, answer = distance <= tol.
beside seed count
    Lines "px py x1 y1 x2 y2 ray on" for seeded edges at map coordinates and points taken along them in
    double arithmetic (so on the edge or one rounding step beside it), with two answers of rational
    arithmetic: ray, the edge crosses the ray from the point toward +X (an end at the ray's height
    counting as below it); on, the point lies exactly on the edge.
crossings seed count
    Lines "ax1 ay1 ax2 ay2 bx1 by1 bx2 by2 x y" for seeded segments at map coordinates that cross
    nearly parallel (A short, its ends a little off the long B on either side, as a piece's cut edge
    lies along its cutting line), with x y their exact crossing (rational arithmetic) rounded.
"""
import random
import sys

import shapefile
from shapely.geometry import LineString, Point, shape
from shapely.prepared import prep


def load(path):
    out = []
    with shapefile.Reader(path) as r:
        for i, s in enumerate(r.shapes(), start=1):
            if s.shapeType == 0 or not s.points:
                continue
            out.append((i, shape(s.__geo_interface__), s.shapeType))
    return out


def outline(g):
    return g.boundary if g.geom_type in ("Polygon", "MultiPolygon") else g


def exactly_outside(point, polygon):
    """The point lies outside the polygon in rational arithmetic (not inside, not on an edge)."""
    from fractions import Fraction
    px, py = Fraction(point[0]), Fraction(point[1])
    parts = polygon.geoms if polygon.geom_type == "MultiPolygon" else [polygon]
    inside = False
    for part in parts:
        for ring in [part.exterior] + list(part.interiors):
            pts = [(Fraction(x), Fraction(y)) for x, y in ring.coords]
            for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
                cross = (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1)
                if cross == 0 and min(x1, x2) <= px <= max(x1, x2) and min(y1, y2) <= py <= max(y1, y2):
                    return False
                if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                    inside = not inside
    return not inside


def covers(b, a):
    """b covers a, as Shapely finds it; for lines also with every vertex inside or on b exactly (Shapely's
    overlay puts a line end a rounding step outside an edge onto the edge)."""
    if not b.covers(a):
        return False
    if a.geom_type not in ("LineString", "MultiLineString") or b.geom_type not in ("Polygon", "MultiPolygon"):
        return True
    lines = a.geoms if a.geom_type == "MultiLineString" else [a]
    return not any(exactly_outside(p, b) for line in lines for p in line.coords)


def relations(a_path, b_path):
    a_feats, b_feats = load(a_path), load(b_path)
    for i, a, _ in a_feats:
        ax0, ay0, ax1, ay1 = a.bounds
        for j, b, _ in b_feats:
            bx0, by0, bx1, by1 = b.bounds
            if bx1 < ax0 or bx0 > ax1 or by1 < ay0 or by0 > ay1:
                continue
            ob = outline(b)
            pb = prep(b)
            print(i, j, int(outline(a).intersects(ob)), int(b.contains(a)), int(covers(b, a)),
                  int(pb.contains_properly(a)), repr(a.distance(ob)), int(a.is_valid and b.is_valid),
                  int(pb.contains_properly(outline(a))))


def outlines(a_path, b_path):
    a_feats, b_feats = load(a_path), load(b_path)
    for i, a, _ in a_feats:
        ax0, ay0, ax1, ay1 = a.bounds
        oa = outline(a)
        for j, b, _ in b_feats:
            bx0, by0, bx1, by1 = b.bounds
            if bx1 < ax0 or bx0 > ax1 or by1 < ay0 or by0 > ay1:
                continue
            print(i, j, int(oa.intersects(outline(b))))


def ring(rng, cx, cy, radius, n, clockwise):
    import math
    pts = []
    for k in range(n):
        ang = 2 * math.pi * k / n * (-1 if clockwise else 1)
        d = radius * rng.uniform(0.5, 1.0)
        pts.append((round(cx + d * math.cos(ang), 3), round(cy + d * math.sin(ang), 3)))
    pts.append(pts[0])
    return pts


def random_layers(folder, seed):
    rng = random.Random(int(seed))
    with shapefile.Writer(folder + "/polygons", shapeType=shapefile.POLYGON) as w:
        w.field("ID", "N", 10)
        for k in range(60):
            cx, cy, r = rng.uniform(0, 100), rng.uniform(0, 100), rng.uniform(5, 25)
            rings = [ring(rng, cx, cy, r, rng.randint(3, 12), True)]
            if k % 4 == 0:
                # A hole well inside the outer ring (whose radius is at least r / 2).
                rings.append(ring(rng, cx, cy, r / 5, rng.randint(3, 6), False))
            w.poly(rings)
            w.record(k + 1)
    with shapefile.Writer(folder + "/lines", shapeType=shapefile.POLYLINE) as w:
        w.field("ID", "N", 10)
        for k in range(120):
            parts = []
            for _ in range(rng.randint(1, 2)):
                x, y = rng.uniform(0, 100), rng.uniform(0, 100)
                part = [(round(x, 3), round(y, 3))]
                for _ in range(rng.randint(1, 6)):
                    x += rng.uniform(-15, 15)
                    y += rng.uniform(-15, 15)
                    part.append((round(x, 3), round(y, 3)))
                parts.append(part)
            w.line(parts)
            w.record(k + 1)


def edge_lines(b_path, folder, seed):
    rng = random.Random(int(seed))
    with shapefile.Reader(b_path) as r, shapefile.Writer(folder + "/lines", shapeType=shapefile.POLYLINE) as w:
        w.field("ID", "N", 10)
        k = 0
        for i, s in enumerate(r.shapes()):
            # Every third polygon: enough lines, and the pairs stay few.
            if i % 3 or s.shapeType == 0 or len(s.points) < 2:
                continue
            end = s.parts[1] if len(s.parts) > 1 else len(s.points)
            v = rng.randrange(0, end - 1)
            (x1, y1), (x2, y2) = s.points[v], s.points[v + 1]
            if (x1, y1) == (x2, y2):
                continue
            t = rng.uniform(0.2, 0.8)
            px, py = x1 + t * (x2 - x1), y1 + t * (y2 - y1)
            # A step of a few edge lengths' hundredths across the edge, to either side.
            step = rng.choice([-1, 1]) * rng.uniform(0.01, 0.3)
            qx, qy = px - step * (y2 - y1), py + step * (x2 - x1)
            line = [(qx, qy), (px, py)] if rng.random() < 0.5 else [(px, py), (qx, qy)]
            if rng.random() < 0.1:
                line = [(x1 + 0.1 * (x2 - x1), y1 + 0.1 * (y2 - y1)), (px, py)]
            w.line([line])
            k += 1
            w.record(k)


def near(seed, count):
    rng = random.Random(int(seed))
    for _ in range(int(count)):
        x1, y1, x2, y2 = (rng.uniform(-10, 10) for _ in range(4))
        if rng.random() < 0.1:
            x2, y2 = x1, y1
        px, py = rng.uniform(-12, 12), rng.uniform(-12, 12)
        tol = rng.uniform(0, 4)
        seg = Point(x1, y1) if (x1, y1) == (x2, y2) else LineString([(x1, y1), (x2, y2)])
        d = Point(px, py).distance(seg)
        if abs(d - tol) < 1e-9:
            continue
        print(*(repr(v) for v in (px, py, x1, y1, x2, y2, tol)), int(d <= tol))


def beside(seed, count):
    from fractions import Fraction as F
    rng = random.Random(int(seed))
    for _ in range(int(count)):
        # Lon/lat degrees with eight decimals, as census outlines are stored, or UTM metres.
        if rng.random() < 0.5:
            x1, y1 = round(rng.uniform(-180, 180), 8), round(rng.uniform(-80, 80), 8)
            x2, y2 = round(x1 + rng.uniform(-0.01, 0.01), 8), round(y1 + rng.uniform(-0.01, 0.01), 8)
        else:
            x1, y1 = rng.uniform(2e5, 8e5), rng.uniform(0, 9e6)
            x2, y2 = x1 + rng.uniform(-500, 500), y1 + rng.uniform(-500, 500)
        t = rng.choice([0, 1]) if rng.random() < 0.1 else rng.uniform(0, 1)
        px, py = x1 + t * (x2 - x1), y1 + t * (y2 - y1)
        P, A, B = (F(px), F(py)), (F(x1), F(y1)), (F(x2), F(y2))
        cross = (B[0] - A[0]) * (P[1] - A[1]) - (B[1] - A[1]) * (P[0] - A[0])
        on = cross == 0 and min(A[0], B[0]) <= P[0] <= max(A[0], B[0]) and \
            min(A[1], B[1]) <= P[1] <= max(A[1], B[1])
        ray = False
        if A[1] != B[1] and not (A[1] > P[1] and B[1] > P[1]) and not (A[1] <= P[1] and B[1] <= P[1]):
            ray = (P[1] - A[1]) * (B[0] - A[0]) / (B[1] - A[1]) + A[0] > P[0]
        print(*(repr(v) for v in (px, py, x1, y1, x2, y2)), int(ray), int(on))


def crossings(seed, count):
    import math
    from fractions import Fraction as F
    rng = random.Random(int(seed))
    printed = 0
    while printed < int(count):
        # Lon/lat degrees or UTM metres.
        scale = rng.choice([180.0, 5e6])
        x0, y0 = rng.uniform(0.2, 1) * scale, rng.uniform(0.2, 1) * scale
        angle = rng.uniform(0, math.pi)
        length = scale * rng.uniform(1e-4, 1e-2)
        bx1, by1 = x0, y0
        bx2, by2 = x0 + length * math.cos(angle), y0 + length * math.sin(angle)
        t1, t2 = rng.uniform(0.05, 0.45), rng.uniform(0.55, 0.95)
        offset = length * 10 ** rng.uniform(-15, -2)
        nx, ny = -math.sin(angle), math.cos(angle)
        ax1 = bx1 + t1 * (bx2 - bx1) + offset * nx
        ay1 = by1 + t1 * (by2 - by1) + offset * ny
        ax2 = bx1 + t2 * (bx2 - bx1) - offset * nx * rng.uniform(0.5, 2)
        ay2 = by1 + t2 * (by2 - by1) - offset * ny * rng.uniform(0.5, 2)
        A1, A2, B1, B2 = (F(ax1), F(ay1)), (F(ax2), F(ay2)), (F(bx1), F(by1)), (F(bx2), F(by2))

        def orient(p, q, r):
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

        if not (orient(B1, B2, A1) * orient(B1, B2, A2) < 0 and orient(A1, A2, B1) * orient(A1, A2, B2) < 0):
            continue
        dax, day, dbx, dby = A2[0] - A1[0], A2[1] - A1[1], B2[0] - B1[0], B2[1] - B1[1]
        t = ((B1[0] - A1[0]) * dby - (B1[1] - A1[1]) * dbx) / (dax * dby - day * dbx)
        x, y = A1[0] + t * dax, A1[1] + t * day
        print(*(repr(v) for v in (ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, float(x), float(y))))
        printed += 1


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "relations":
        relations(sys.argv[2], sys.argv[3])
    elif command == "outlines":
        outlines(sys.argv[2], sys.argv[3])
    elif command == "random":
        random_layers(sys.argv[2], sys.argv[3])
    elif command == "edgelines":
        edge_lines(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "near":
        near(sys.argv[2], sys.argv[3])
    elif command == "beside":
        beside(sys.argv[2], sys.argv[3])
    elif command == "crossings":
        crossings(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + command)
