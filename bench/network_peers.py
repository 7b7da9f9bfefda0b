"""Peers of bench_network on the same kind of lattice (n x n nodes, unit segments with a jittered
middle vertex): Shapely's STRtree finding the pairs of segments that touch, and networkx Dijkstra
from the middle of the first horizontal segment to the middle of the last vertical one.

  python3 bench/network_peers.py 224          a lattice of its own, both peers, in words
  python3 bench/network_peers.py SEGMENTS     the lattice bench_network wrote ("x1 y1 xm ym x2 y2" a
                                              line): networkx alone; prints the milliseconds of
                                              building its graph and answering, then the length
"""
import math
import random
import sys
import time

import networkx


def length(points):
    return sum(math.dist(p, q) for p, q in zip(points, points[1:]))


def route(segments):
    """The corner-to-corner length by networkx over the segments, and the seconds it took with the
    building of its graph."""
    start = time.perf_counter()
    g = networkx.Graph()
    for s in segments:
        g.add_edge(s[0], s[2], weight=length(s))
    first, last = segments[0], segments[-1]
    g.add_edge("S", first[0], weight=length([first[1], first[0]]))
    g.add_edge("S", first[2], weight=length([first[1], first[2]]))
    g.add_edge("E", last[0], weight=length([last[1], last[0]]))
    g.add_edge("E", last[2], weight=length([last[1], last[2]]))
    d = networkx.dijkstra_path_length(g, "S", "E")
    return d, time.perf_counter() - start


arg = sys.argv[1] if len(sys.argv) > 1 else "224"
if not arg.isdigit():
    segments = []
    for line in open(arg):
        v = list(map(float, line.split()))
        segments.append(((v[0], v[1]), (v[2], v[3]), (v[4], v[5])))
    d, seconds = route(segments)
    print(seconds * 1000, d)
    sys.exit(0)

from shapely.geometry import LineString  # noqa: E402
from shapely.strtree import STRtree  # noqa: E402

n = int(arg)
rnd = random.Random(20241214)
segments = []
for y in range(n):
    for x in range(n - 1):
        segments.append(((x, y), (x + 0.5, y + rnd.uniform(-0.2, 0.2)), (x + 1, y)))
for x in range(n):
    for y in range(n - 1):
        segments.append(((x, y), (x + rnd.uniform(-0.2, 0.2), y + 0.5), (x, y + 1)))

lines = [LineString(s) for s in segments]
start = time.perf_counter()
tree = STRtree(lines)
pairs = 0
for line in lines:
    pairs += sum(1 for other in tree.query(line) if other is not line and other.intersects(line))
print("STRtree crossing pairs: %d features, %d ordered pairs, %.3f s" % (len(lines), pairs, time.perf_counter() - start))
d, seconds = route(segments)
print("networkx graph and Dijkstra corner to corner: length %.9f, %.3f s" % (d, seconds))
