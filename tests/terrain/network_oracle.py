"""Independent readings for the network suites.

  links <ntx> <net>            the files as a struct reader sees them: one line per record,
                               "offset count" then "other x y segment" per link
  nc <src.shp> <out.shp>       the polygons' boundaries noded at every junction (Shapely), merged
                               between junctions and written as polylines with pyshp (fields NAME
                               and FACTOR)
  write <out.shp>              stdin {"type": 3, 13 or 23, "lines": [[[x, y], ...], ...], "texts": [...]}:
                               one-part polylines with pyshp, field H holding the texts; a line
                               given as [[[x, y], ...], ...] is written with those parts
  route <shp> <ntx> <net> <factor field or -> then stdin lines "r1 x1 y1 s1 r2 x2 y2 s2":
                               the networkx Dijkstra length between the two points over the graph
                               of the features walked between recorded crossings; "none" when
                               there is no path
"""
import math
import struct
import sys

import networkx
import shapefile
from shapely.geometry import LineString, Point


def read_links(ntx_path, net_path):
    ntx = open(ntx_path, "rb").read()
    net = open(net_path, "rb").read()
    blocks = []
    for r in range(len(ntx) // 8):
        offset, count = struct.unpack_from("<ii", ntx, r * 8)
        links = [struct.unpack_from("<iddi", net, offset + 24 * k) for k in range(count)]
        blocks.append((offset, count, links))
    return blocks


def cmd_links(ntx_path, net_path):
    for offset, count, links in read_links(ntx_path, net_path):
        print(offset, count)
        for other, x, y, seg in links:
            print(other, repr(x), repr(y), seg)


def cmd_nc(src, out):
    from shapely.geometry import shape
    from shapely.ops import linemerge, unary_union

    reader = shapefile.Reader(src)
    boundaries = [shape(s.__geo_interface__).boundary for s in reader.shapes()]
    merged = linemerge(unary_union(boundaries))
    lines = list(merged.geoms) if hasattr(merged, "geoms") else [merged]
    w = shapefile.Writer(out, shapeType=shapefile.POLYLINE)
    w.field("NAME", "C", 20)
    w.field("FACTOR", "N", 10, 3)
    for k, line in enumerate(lines):
        w.line([[list(c[:2]) for c in line.coords]])
        w.record("arc%d" % (k + 1), 1)
    w.close()
    print(len(lines))


def cmd_write(out):
    import json

    spec = json.load(sys.stdin)
    w = shapefile.Writer(out, shapeType=spec["type"])
    w.field("H", "C", 20)
    texts = spec.get("texts") or []
    for k, line in enumerate(spec["lines"]):
        if line and isinstance(line[0][0], list):
            w.line(line)
        elif spec["type"] == shapefile.POLYLINEZ:
            w.linez([[[x, y, 0, 0] for x, y in line]])
        elif spec["type"] == shapefile.POLYLINEM:
            w.linem([[[x, y, 0] for x, y in line]])
        else:
            w.line([[[x, y] for x, y in line]])
        w.record(texts[k] if k < len(texts) else "")
    w.close()


def part_of(shape, seg, x, y):
    """The part a link lies on: a link names a segment but no part, so among the parts that have
    the segment the one nearest the point."""
    starts = list(shape.parts) + [len(shape.points)]
    parts = [shape.points[a:b] for a, b in zip(starts, starts[1:])]
    best = None
    for k, pts in enumerate(parts):
        if len(pts) < 2:
            continue
        s = max(1, min(seg, len(pts) - 1))
        d = LineString(pts[s - 1:s + 1]).distance(Point(x, y))
        key = (not (1 <= seg <= len(pts) - 1), d)
        if best is None or key < best[0]:
            best = (key, k, pts)
    return best[1], best[2]


def along(points, seg, x, y):
    """Position of a point on segment seg (vertices seg-1..seg) for ordering along the feature."""
    seg = max(1, min(seg, len(points) - 1))
    ax, ay = points[seg - 1]
    return (seg, math.hypot(x - ax, y - ay))


def walk(points, a, b):
    """Length along the part between events a and b, each (seg, x, y)."""
    if b[0] < a[0]:
        a, b = b, a
    if a[0] == b[0]:
        return math.hypot(b[1] - a[1], b[2] - a[2])
    path = [(a[1], a[2])] + [tuple(points[v]) for v in range(a[0], b[0])] + [(b[1], b[2])]
    return sum(math.hypot(q[0] - p[0], q[1] - p[1]) for p, q in zip(path, path[1:]))


def cmd_route(shp, ntx_path, net_path, field):
    reader = shapefile.Reader(shp)
    shapes = reader.shapes()
    factors = [1.0] * (len(shapes) + 1)
    if field != "-":
        names = [f[0] for f in reader.fields[1:]]
        k = names.index(field)
        for r, rec in enumerate(reader.records(), start=1):
            text = str(rec[k]).strip()
            factors[r] = float(text) if text not in ("", "None") else 1.0
    blocks = read_links(ntx_path, net_path)
    for line in sys.stdin:
        v = line.split()
        if not v:
            continue
        ends = {"S": (int(v[0]), float(v[1]), float(v[2]), int(v[3])),
                "E": (int(v[4]), float(v[5]), float(v[6]), int(v[7]))}
        g = networkx.Graph()
        for r, (_, _, links) in enumerate(blocks, start=1):
            events = {}
            for other, x, y, seg in links:
                node = (min(r, other), max(r, other), round(x, 7), round(y, 7))
                part, pts = part_of(shapes[r - 1], seg, x, y)
                events.setdefault(part, (pts, []))[1].append((along(pts, seg, x, y), (seg, x, y), node))
            for name, (rec, x, y, seg) in ends.items():
                if rec == r:
                    part, pts = part_of(shapes[r - 1], seg, x, y)
                    events.setdefault(part, (pts, []))[1].append((along(pts, seg, x, y), (seg, x, y), name))
            for pts, on_part in events.values():
                on_part.sort(key=lambda e: e[0])
                for p, q in zip(on_part, on_part[1:]):
                    if p[2] == q[2]:
                        continue
                    w = walk(pts, p[1], q[1]) * factors[r]
                    if not g.has_edge(p[2], q[2]) or g[p[2]][q[2]]["weight"] > w:
                        g.add_edge(p[2], q[2], weight=w)
        try:
            print(repr(networkx.dijkstra_path_length(g, "S", "E")))
        except (networkx.NetworkXNoPath, networkx.NodeNotFound):
            print("none")


if __name__ == "__main__":
    verb = sys.argv[1]
    if verb == "links":
        cmd_links(sys.argv[2], sys.argv[3])
    elif verb == "nc":
        cmd_nc(sys.argv[2], sys.argv[3])
    elif verb == "write":
        cmd_write(sys.argv[2])
    elif verb == "route":
        cmd_route(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
