#!/usr/bin/python3
"""Writes the seeded DXF of the DXF import benchmark with python3-ezdxf.

  make_bench_dxf.py OUT.dxf MEGABYTES

R2000 model space of LINEs and LWPOLYLINEs (6 to 40 vertices, a third of them closed) over a
100 km square, random with seed 2026, until the file holds about MEGABYTES (1e6 bytes each).
"""
import os
import random
import sys

import ezdxf

out, megabytes = sys.argv[1], float(sys.argv[2])
rng = random.Random(2026)
doc = ezdxf.new("R2000")
msp = doc.modelspace()
# Bytes per entity as ezdxf writes them, measured on this generator's output.
budget = megabytes * 1e6
written = 0.0
while written < budget:
    x, y = rng.uniform(0, 1e5), rng.uniform(0, 1e5)
    if rng.random() < 0.4:
        msp.add_line((x, y, 0), (x + rng.uniform(-50, 50), y + rng.uniform(-50, 50), 0),
                     dxfattribs={"layer": "L%d" % rng.randrange(20)})
        written += 230
    else:
        n = rng.randrange(6, 41)
        pts = [(x + rng.uniform(-100, 100), y + rng.uniform(-100, 100)) for _ in range(n)]
        msp.add_lwpolyline(pts, close=rng.random() < 0.33, dxfattribs={"layer": "P%d" % rng.randrange(20)})
        written += 176 + 39 * n
doc.saveas(out)
print(os.path.getsize(out))
