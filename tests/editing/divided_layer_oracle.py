"""Shapely's check of a polygon layer divided along lines (read by pyshp).

usage: divided_layer_oracle.py ORIGINAL DIVIDED RECORDS LINES_WKT_FILE
RECORDS: the 1-based records of ORIGINAL that were divided (comma-separated, FIRST-LAST ranges).
The pieces are those records in DIVIDED and every record DIVIDED holds beyond ORIGINAL's count: a
divided record is a piece of its own original, an appended one of the original it overlaps most. The expected pieces of an
original are shapely.ops.split of each of its polygons by every line of LINES_WKT_FILE (one
LINESTRING a line) in turn; a piece below 1e-7 of its original's area may stay joined to a neighbour,
so such slivers (below 1e-7 of the polygon they are cut from) are not counted and their area is allowed in the match,
unless one of ours is exactly such a sliver: then it is counted as expected. Originals that shapely finds invalid (as some real layers hold) and their
pieces are left out.

Prints: ours expected invalid outside worst_area worst_match
  ours, expected: polygon counts (a record of several polygons, as a hole cut through can leave,
  counts each); invalid: pieces shapely finds invalid; outside: pieces that reach
  beyond their original by more than 1e-9 of its area (or that no original holds); worst_area: the
  largest |sum of an original's pieces' areas - its area| / its area; worst_match: the largest
  symmetric difference of a piece with its nearest expected piece, over the original's area.
Then a line for every original whose pieces differ in count.
"""
import sys

import shapefile
from shapely import wkt
from shapely.geometry import shape
from shapely.ops import split


def records(text):
    out = []
    for item in text.split(","):
        first, _, last = item.partition("-")
        out.extend(range(int(first), int(last or first) + 1))
    return out


def polygons(g):
    return list(g.geoms) if g.geom_type == "MultiPolygon" else [g]


def expected_pieces(g, lines):
    """Every piece of each polygon of g, and whether it is a sliver below 1e-7 of that polygon."""
    out = []
    for polygon in polygons(g):
        pieces = [polygon]
        for line in lines:
            pieces = [q for p in pieces for q in split(p, line).geoms]
        out.extend((q, q.area < 1e-7 * polygon.area) for q in pieces)
    return out


def area_of(op):
    """The area of an overlay, or infinity where an invalid piece makes GEOS give up."""
    try:
        return op().area
    except Exception:
        return float("inf")


def main():
    original_shapes = shapefile.Reader(sys.argv[1]).shapes()
    divided_shapes = shapefile.Reader(sys.argv[2]).shapes()
    taken = records(sys.argv[3])
    lines = [wkt.loads(r) for r in open(sys.argv[4]).read().splitlines() if r.strip()]
    originals = {r: shape(original_shapes[r - 1]) for r in taken}
    piece_records = taken + list(range(len(original_shapes) + 1, len(divided_shapes) + 1))
    ours = {r: [] for r in taken}
    invalid = outside = 0
    for r in piece_records:
        s = divided_shapes[r - 1]
        if s.shapeType == 0 or not s.points:
            continue
        g = shape(s)
        # A divided record keeps one of its own pieces; an appended piece belongs to the original it
        # overlaps most.
        owner = r if r in originals else None
        if owner is None:
            best = 0.0
            for o, og in originals.items():
                if og.bounds[0] > g.bounds[2] or og.bounds[2] < g.bounds[0] or og.bounds[1] > g.bounds[3] \
                        or og.bounds[3] < g.bounds[1]:
                    continue
                shared = area_of(lambda: g.intersection(og))
                if shared > best:
                    owner, best = o, shared
        if owner is None:
            outside += 1
            continue
        if not originals[owner].is_valid:
            continue  # shapely cannot split an invalid original; its pieces are not compared
        if not g.is_valid:
            invalid += 1
        if area_of(lambda: g.difference(originals[owner])) > 1e-9 * originals[owner].area:
            outside += 1
        ours[owner].extend(polygons(g))
    count = expected = 0
    worst_area = worst_match = 0.0
    report = []
    for r, og in originals.items():
        if not og.is_valid:
            continue
        every = expected_pieces(og, lines)
        theirs = [p for p, sliver in every if not sliver]
        slivers = sum(p.area for p, sliver in every if sliver)
        # A sliver may also be a piece of its own (judged by its shape rather than its share of the
        # original): one of ours that is such a sliver, exactly, is expected too.
        kept = sum(1 for p in ours[r]
                   if any(sliver and area_of(lambda: p.symmetric_difference(e)) <= 1e-9 * og.area
                          for e, sliver in every))
        count += len(ours[r])
        expected += len(theirs) + kept
        if len(ours[r]) != len(theirs) + kept:
            report.append("record %d: %d pieces, shapely %d" % (r, len(ours[r]), len(theirs) + kept))
        area = sum(p.area for p in ours[r])
        worst_area = max(worst_area, abs(area - og.area) / og.area)
        for p in ours[r] if theirs else []:
            nearest = min(area_of(lambda: p.symmetric_difference(e)) for e, _ in every)
            worst_match = max(worst_match, max(0.0, nearest - slivers) / og.area)
    print(count, expected, invalid, outside, "%.3g" % worst_area, "%.3g" % worst_match)
    for line in report:
        print(line)


main()
