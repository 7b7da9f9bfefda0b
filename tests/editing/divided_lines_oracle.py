"""Shapely's check of a polyline layer divided along lines (both files read by pyshp).

usage: divided_lines_oracle.py ORIGINAL DIVIDED LINES_WKT_FILE
Each line of the original is expected in the pieces of shapely.ops.split by all the cutting lines,
pieces no longer than rounding (1e-12 of the largest coordinate) left out. Where a stretch of the line
lies along a cutting line, split refuses, or its overlay loses the stretch (the pieces fall short of
the line), and a stretch within rounding may be cut at its ends: there a line may also be cut where
shapely's intersection with the cutting lines gives points, and at the ends of its line strings
(each, or joined where they meet), or where relate finds each pair of segments meeting; and a first or
last segment that lies within rounding of a cutting line is shared with it from the line's end, so it
is not cut inside.

Prints: ours expected shortest theirs_shortest worst_length
  ours, expected: piece counts (expected as the variant that a line's count matches, else split's);
  shortest, theirs_shortest: the least piece length of ours and of split's (map units); worst_length:
  the largest difference, over the original's length, between a line's length and the sum of its
  pieces'.
Then a line for every original line whose count matches no variant.
"""
import sys

import shapefile
from shapely import wkt
from shapely.geometry import LineString, MultiLineString, Point
from shapely.ops import linemerge, split

from shape_parts import parts_of


def along_counts(line, cutters, rounding):
    """Piece counts when cut at the intersection's points and its line strings' ends (each, joined)."""
    parts = parts_of(line.intersection(cutters))
    points = [p for p in parts if p.geom_type == "Point"]
    stretches = [p for p in parts if p.geom_type == "LineString"]
    counts = []
    for joined in (False, True):
        ends = list(points)
        merged = linemerge(stretches) if joined and stretches else None
        pieces = ([merged] if merged.geom_type == "LineString" else list(merged.geoms)) if merged else stretches
        for s in pieces:
            ends += [Point(s.coords[0]), Point(s.coords[-1])]
        cuts = []
        for a in sorted(line.project(p) for p in ends):
            if rounding < a < line.length - rounding and (not cuts or a - cuts[-1] > rounding):
                cuts.append(a)
        counts.append(len(cuts) + 1)
    return counts


def segment_count(line, cutters, rounding):
    """Piece count when each pair of segments that meet gives its points (a shared stretch its ends),
    as relate decides segment by segment: the crossings in exact arithmetic."""
    cut_segments = [LineString(c.coords[k:k + 2]) for c in cutters.geoms for k in range(len(c.coords) - 1)]
    coords, start, cuts = list(line.coords), 0.0, []
    for k in range(len(coords) - 1):
        segment = LineString(coords[k:k + 2])
        for c in cut_segments:
            if not segment.envelope.intersects(c.envelope):
                continue
            matrix = segment.relate(c)
            if matrix[0] == "F" and matrix[1] == "F" and matrix[3] == "F" and matrix[4] == "F":
                continue
            for p in parts_of(segment.intersection(c)):
                for q in [p] if p.geom_type == "Point" else [Point(p.coords[0]), Point(p.coords[-1])]:
                    cuts.append(start + segment.project(q))
        start += segment.length
    kept = []
    for a in sorted(cuts):
        if rounding < a < line.length - rounding and (not kept or a - kept[-1] > rounding):
            kept.append(a)
    return len(kept) + 1


def terminal_along_count(line, cutters, rounding):
    """Piece count when the line is cut at the intersection's points and its line strings' ends, except that a first or last
    segment whose two ends lie within rounding of the cutting lines is a stretch the line shares with
    them from its end: not cut inside, where a crossing could lie anywhere along it (and a piece cut
    there before ends at such a crossing)."""
    coords = list(line.coords)
    if len(coords) < 2:
        return 1
    cuts = []
    for p in parts_of(line.intersection(cutters)):
        ends = [p] if p.geom_type == "Point" else [Point(p.coords[0]), Point(p.coords[-1])]
        cuts += [line.project(q) for q in ends]
    first = LineString(coords[:2]).length
    last_start = line.length - LineString(coords[-2:]).length
    near = [cutters.distance(Point(c)) <= rounding for c in coords]
    if near[0] and near[1]:
        cuts = [a for a in cuts if a >= first - rounding]
    if near[-1] and near[-2]:
        cuts = [a for a in cuts if a <= last_start + rounding]
    kept = []
    for a in sorted(cuts):
        if rounding < a < line.length - rounding and (not kept or a - kept[-1] > rounding):
            kept.append(a)
    return len(kept) + 1


def split_lengths(line, cutters, rounding):
    try:
        lengths = [p.length for p in split(line, cutters).geoms]
    except ValueError:
        return None
    if not line.is_simple or abs(sum(lengths) - line.length) > 1e-9 * line.length:
        return None
    return [x for x in lengths if x > rounding]


def main():
    originals = [LineString(s.points) for s in shapefile.Reader(sys.argv[1]).shapes()
                 if s.shapeType != 0 and len(s.points) > 1]
    divided = [s for s in shapefile.Reader(sys.argv[2]).shapes() if s.shapeType != 0 and s.points]
    cutters = MultiLineString([wkt.loads(r) for r in open(sys.argv[3]).read().splitlines() if r.strip()])
    ours = [[] for _ in originals]
    for s in divided:
        piece = LineString(s.points)
        middle = piece.interpolate(0.5, normalized=True)
        owner = min(range(len(originals)), key=lambda r: originals[r].distance(middle) + originals[r].distance(
            Point(s.points[0])) + originals[r].distance(Point(s.points[-1])))
        ours[owner].append(piece.length)
    expected, theirs, mismatches = 0, float("inf"), []
    for r, line in enumerate(originals):
        rounding = 1e-12 * max(max(abs(x), abs(y)) for x, y in line.coords)
        lengths = split_lengths(line, cutters, rounding)
        variants = ([len(lengths)] if lengths else []) + along_counts(line, cutters, rounding)
        variants.append(segment_count(line, cutters, rounding))
        variants.append(terminal_along_count(line, cutters, rounding))
        if lengths:
            theirs = min([theirs] + lengths)
        expected += len(ours[r]) if len(ours[r]) in variants else variants[0]
        if len(ours[r]) not in variants:
            mismatches.append("line %d: %d pieces, expected %s" % (r + 1, len(ours[r]), variants))
    shortest = min(length for lengths in ours for length in lengths)
    worst = max(abs(sum(ours[r]) - originals[r].length) / originals[r].length for r in range(len(originals)))
    print(sum(map(len, ours)), expected, "%.17g" % shortest, "%.17g" % theirs, "%.3g" % worst)
    for m in mismatches:
        print(m)


main()
