#!/usr/bin/python3
"""Makes query.shp, the small point layer of the find-by-data tests, with python3-pyshp.

Fields: NAME C(12), NUM N(6,0), CODE C(4) (numbers as text), DAY D. Record 7 is a null shape,
which the program reads as a deleted feature.

Run from this folder: /usr/bin/python3 make_query_fixture.py
"""
import datetime
import os

import shapefile

HERE = os.path.dirname(os.path.abspath(__file__))

ROWS = [
    ("xaby", 10, "10", datetime.date(2021, 1, 2)),
    ("XABY", 9, "9", datetime.date(2020, 12, 31)),
    ("abc", 3, "3", datetime.date(2020, 1, 5)),
    (" abc", -2, "-2", datetime.date(2019, 12, 20)),
    ("ABC", 0, "0", None),
    ("", 100, "", datetime.date(2020, 1, 1)),
    ("xaby", 10, "10", datetime.date(2021, 1, 2)),
]

with shapefile.Writer(os.path.join(HERE, "query"), shapeType=shapefile.POINT) as w:
    w.field("NAME", "C", size=12)
    w.field("NUM", "N", size=6, decimal=0)
    w.field("CODE", "C", size=4)
    w.field("DAY", "D")
    for n, row in enumerate(ROWS, start=1):
        if n == 7:
            w.null()
        else:
            w.point(float(n), float(n))
        w.record(*row)
