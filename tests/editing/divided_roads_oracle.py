"""Shapely's check of a polyline layer divided along lines (both files read by pyshp).

usage: divided_roads_oracle.py ORIGINAL DIVIDED LINES_WKT_FILE
A road is cut where a line crosses it and, where a line runs along it, at the two ends of that
stretch only: the cut points are shapely's intersection of the road with each line (its points, and
the ends of its line strings) that lie inside the road by more than 1e-6 of its length, points closer
than that along the road counting once. A piece of ours belongs to the road it lies on.

Prints: ours expected shortest
  ours, expected: piece counts; shortest: the least length of a piece of ours over its road's length.
Then a line for every road whose pieces differ in count.
"""
import sys

import shapefile
from shapely import wkt
from shapely.geometry import LineString, Point
from shapely.ops import linemerge

from shape_parts import parts_of


def points_of(g):
    """The crossing points and the ends of the stretches along the line (joined where they meet)."""
    parts = parts_of(g)
    points = [p for p in parts if p.geom_type == "Point"]
    stretches = [p for p in parts if p.geom_type == "LineString"]
    if stretches:
        merged = linemerge(stretches)
        for s in merged.geoms if merged.geom_type == "MultiLineString" else [merged]:
            points += [Point(s.coords[0]), Point(s.coords[-1])]
    return points


def main():
    roads = [LineString(s.points) for s in shapefile.Reader(sys.argv[1]).shapes()]
    divided = [s for s in shapefile.Reader(sys.argv[2]).shapes() if s.shapeType != 0 and s.points]
    lines = [wkt.loads(r) for r in open(sys.argv[3]).read().splitlines() if r.strip()]
    expected = {}
    for r, road in enumerate(roads):
        least = 1e-6 * road.length
        along = sorted(road.project(p) for line in lines for p in points_of(road.intersection(line)))
        cuts = []
        for a in along:
            if least < a < road.length - least and (not cuts or a - cuts[-1] > least):
                cuts.append(a)
        expected[r] = len(cuts) + 1
    ours = {r: 0 for r in range(len(roads))}
    shortest = 1.0
    for s in divided:
        piece = LineString(s.points)
        middle = piece.interpolate(0.5, normalized=True)
        owner = min(range(len(roads)), key=lambda r: roads[r].distance(middle) + roads[r].distance(
            Point(s.points[0])) + roads[r].distance(Point(s.points[-1])))
        ours[owner] += 1
        shortest = min(shortest, piece.length / roads[owner].length)
    print(sum(ours.values()), sum(expected.values()), "%.3g" % shortest)
    for r in range(len(roads)):
        if ours[r] != expected[r]:
            print("road %d: %d pieces, expected %d" % (r + 1, ours[r], expected[r]))


main()
