#!/usr/bin/python3
"""Makes the shapefile fixtures of this folder with independent writers.

  pyshp_*   python3-pyshp: one file of every shape type with null records, an empty part, a
            multipart feature and a polygon with a hole.
  ogr_*     ogr2ogr (GDAL) from WKT in a CSV file: one file of every shape type GDAL writes;
            its Z files carry no M section unless the geometry has M.
  struct_*  Python's struct module, from the published layout: types 99 (image footprints) and
            100 (mask layouts), which no other writer knows.
  *_expected.shp  what GDAL should see after a round trip where it cannot read the input as
            it stands (GDAL refuses parts that are empty in the file; the writer drops them).

Run from this folder: /usr/bin/python3 make_fixtures.py
"""
import os
import struct
import subprocess
import tempfile

import shapefile

HERE = os.path.dirname(os.path.abspath(__file__))


def out(name):
    return os.path.join(HERE, name)


def pyshp():
    def writer(name, t):
        w = shapefile.Writer(out(name), shapeType=t)
        w.field("ID", "N", 10)
        w.field("NAME", "C", 20)
        return w

    w = writer("pyshp_null", shapefile.NULL)
    for i in range(2):
        w.null()
        w.record(i + 1, "null %d" % i)
    w.close()

    w = writer("pyshp_point", shapefile.POINT)
    w.point(1.5, 2.25); w.record(1, "a")
    w.null(); w.record(2, "deleted")
    w.point(-179.125, -89.5); w.record(3, "b")
    w.close()

    line_parts = [[[0, 0], [1, 1], [2, 0]], [[3, 3], [4, 4]]]
    for name, parts in (("pyshp_polyline", line_parts),
                        ("pyshp_polyline_emptypart", [line_parts[0], [], line_parts[1]]),
                        ("pyshp_polyline_emptypart_expected", line_parts)):
        w = writer(name, shapefile.POLYLINE)
        w.line(parts); w.record(1, "two parts")
        w.null(); w.record(2, "deleted")
        w.line([[[10, 10], [11.5, 12.25]]]); w.record(3, "one part")
        w.close()

    w = writer("pyshp_polygon", shapefile.POLYGON)
    # Outer ring clockwise, hole counter-clockwise.
    w.poly([[[0, 0], [0, 10], [10, 10], [10, 0], [0, 0]],
            [[2, 2], [4, 2], [4, 4], [2, 4], [2, 2]]]); w.record(1, "hole")
    w.null(); w.record(2, "deleted")
    w.poly([[[20, 0], [20, 1], [21, 1], [21, 0], [20, 0]],
            [[30, 0], [30, 1], [31, 1], [31, 0], [30, 0]]]); w.record(3, "islands")
    w.close()

    w = writer("pyshp_multipoint", shapefile.MULTIPOINT)
    w.multipoint([[1, 1], [2, 2], [3, 1]]); w.record(1, "three")
    w.null(); w.record(2, "deleted")
    w.multipoint([[5, 5]]); w.record(3, "one")
    w.close()

    w = writer("pyshp_pointz", shapefile.POINTZ)
    w.pointz(1, 2, 3, 4); w.record(1, "a")
    w.null(); w.record(2, "deleted")
    w.pointz(5, 6, 7, 8); w.record(3, "b")
    w.close()

    w = writer("pyshp_pointm", shapefile.POINTM)
    w.pointm(1, 2, 4); w.record(1, "a")
    w.null(); w.record(2, "deleted")
    w.pointm(5, 6, 8); w.record(3, "b")
    w.close()

    w = writer("pyshp_polylinez", shapefile.POLYLINEZ)
    w.linez([[[0, 0, 1, 10], [1, 1, 2, 11], [2, 0, 3, 12]], [[3, 3, 4, 13], [4, 4, 5, 14]]]); w.record(1, "two parts")
    w.null(); w.record(2, "deleted")
    w.close()

    w = writer("pyshp_polylinem", shapefile.POLYLINEM)
    w.linem([[[0, 0, 10], [1, 1, 11], [2, 0, 12]], [[3, 3, 13], [4, 4, 14]]]); w.record(1, "two parts")
    w.null(); w.record(2, "deleted")
    w.close()

    w = writer("pyshp_polygonz", shapefile.POLYGONZ)
    w.polyz([[[0, 0, 1, 5], [0, 10, 2, 6], [10, 10, 3, 7], [10, 0, 4, 8], [0, 0, 1, 5]],
             [[2, 2, 9, 1], [4, 2, 9, 2], [4, 4, 9, 3], [2, 4, 9, 4], [2, 2, 9, 1]]]); w.record(1, "hole")
    w.null(); w.record(2, "deleted")
    w.close()

    w = writer("pyshp_polygonm", shapefile.POLYGONM)
    w.polym([[[0, 0, 5], [0, 10, 6], [10, 10, 7], [10, 0, 8], [0, 0, 5]],
             [[2, 2, 1], [4, 2, 2], [4, 4, 3], [2, 4, 4], [2, 2, 1]]]); w.record(1, "hole")
    w.null(); w.record(2, "deleted")
    w.close()

    w = writer("pyshp_multipointz", shapefile.MULTIPOINTZ)
    w.multipointz([[1, 1, 5, 50], [2, 2, 6, 60]]); w.record(1, "two")
    w.null(); w.record(2, "deleted")
    w.close()

    w = writer("pyshp_multipointm", shapefile.MULTIPOINTM)
    w.multipointm([[1, 1, 50], [2, 2, 60]]); w.record(1, "two")
    w.null(); w.record(2, "deleted")
    w.close()

    w = writer("pyshp_multipatch", shapefile.MULTIPATCH)
    w.multipatch([[[0, 0, 0, 0], [1, 0, 0, 0], [0, 1, 0, 0], [1, 1, 1, 0]],
                  [[0, 0, 2, 0], [0, 5, 2, 0], [5, 5, 2, 0], [5, 0, 2, 0], [0, 0, 2, 0]]],
                 partTypes=[shapefile.TRIANGLE_STRIP, shapefile.OUTER_RING]); w.record(1, "patch")
    w.null(); w.record(2, "deleted")
    w.close()


def ogr():
    layers = {
        "POINT": ["POINT (1.5 2.25)", "", "POINT (-3 4)"],
        "ARC": ["MULTILINESTRING ((0 0,1 1,2 0),(3 3,4 4))", "", "LINESTRING (10 10,11.5 12.25)"],
        "POLYGON": ["POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))", "",
                    "MULTIPOLYGON (((20 0,20 1,21 1,21 0,20 0)),((30 0,30 1,31 1,31 0,30 0)))"],
        "MULTIPOINT": ["MULTIPOINT (1 1,2 2,3 1)", "", "MULTIPOINT (5 5)"],
        "POINTZ": ["POINT Z (1 2 3)", "", "POINT Z (5 6 7)"],
        "ARCZ": ["MULTILINESTRING Z ((0 0 1,1 1 2,2 0 3),(3 3 4,4 4 5))", ""],
        "POLYGONZ": ["POLYGON Z ((0 0 1,0 10 2,10 10 3,10 0 4,0 0 1),(2 2 9,4 2 9,4 4 9,2 4 9,2 2 9))", ""],
        "MULTIPOINTZ": ["MULTIPOINT Z (1 1 5,2 2 6)", ""],
        "POINTM": ["POINT M (1 2 4)", "", "POINT M (5 6 8)"],
        "ARCM": ["MULTILINESTRING M ((0 0 10,1 1 11,2 0 12),(3 3 13,4 4 14))", ""],
        "POLYGONM": ["POLYGON M ((0 0 5,0 10 6,10 10 7,10 0 8,0 0 5))", ""],
        "MULTIPOINTM": ["MULTIPOINT M (1 1 50,2 2 60)", ""],
        "MULTIPATCH": ["TIN Z (((0 0 0,1 0 0,0 1 0,0 0 0)),((1 0 0,1 1 1,0 1 0,1 0 0)))", ""],
    }
    names = {"POINT": "point", "ARC": "polyline", "POLYGON": "polygon", "MULTIPOINT": "multipoint",
             "POINTZ": "pointz", "ARCZ": "polylinez", "POLYGONZ": "polygonz", "MULTIPOINTZ": "multipointz",
             "POINTM": "pointm", "ARCM": "polylinem", "POLYGONM": "polygonm", "MULTIPOINTM": "multipointm",
             "MULTIPATCH": "multipatch"}
    extra = {"ogr_polylinezm": ("ARCZM", ["MULTILINESTRING ZM ((0 0 1 10,1 1 2 11,2 0 3 12),(3 3 4 13,4 4 5 14))", ""])}
    jobs = [("ogr_" + names[k], k, v) for k, v in layers.items()] + [(n, k, v) for n, (k, v) in extra.items()]
    with tempfile.TemporaryDirectory() as tmp:
        for name, shpt, rows in jobs:
            csv = os.path.join(tmp, name + ".csv")
            with open(csv, "w") as f:
                f.write("ID,WKT\n")
                for i, wkt in enumerate(rows):
                    f.write('%d,"%s"\n' % (i + 1, wkt))
            for ext in ("shp", "shx", "dbf"):
                if os.path.exists(out(name + "." + ext)):
                    os.remove(out(name + "." + ext))
            subprocess.run(["ogr2ogr", "-q", "-f", "ESRI Shapefile", out(name + ".shp"), csv,
                            "-oo", "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO",
                            "-lco", "SHPT=" + shpt, "-nln", name], check=True)


def write_struct_pair(name, shape_type, features):
    """features: list of parts lists (each part a list of (x, y)), or None for a null record."""
    records = []
    for parts in features:
        if parts is None:
            records.append(struct.pack("<i", 0))
            continue
        pts = [p for part in parts for p in part]
        xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
        starts, s = [], 0
        for part in parts:
            starts.append(s); s += len(part)
        body = struct.pack("<i4d2i", shape_type, min(xs), min(ys), max(xs), max(ys), len(parts), len(pts))
        body += struct.pack("<%di" % len(starts), *starts)
        body += b"".join(struct.pack("<2d", *p) for p in pts)
        records.append(body)
    allpts = [p for parts in features if parts for part in parts for p in part]
    box = (min(p[0] for p in allpts), min(p[1] for p in allpts), max(p[0] for p in allpts), max(p[1] for p in allpts))
    shp, shx, offset = b"", b"", 50
    for n, body in enumerate(records, 1):
        shp += struct.pack(">2i", n, len(body) // 2) + body
        shx += struct.pack(">2i", offset, len(body) // 2)
        offset += 4 + len(body) // 2

    def header(words):
        return struct.pack(">7i", 9994, 0, 0, 0, 0, 0, words) + struct.pack("<2i", 1000, shape_type) + \
            struct.pack("<8d", *box, 0, 0, 0, 0)
    with open(out(name + ".shp"), "wb") as f:
        f.write(header(50 + len(shp) // 2) + shp)
    with open(out(name + ".shx"), "wb") as f:
        f.write(header(50 + len(shx) // 2) + shx)


def structs():
    rect = lambda x0, y0, x1, y1: [[(x0, y1), (x1, y1), (x1, y0), (x0, y0), (x0, y1)]]
    write_struct_pair("struct_image99", 99, [rect(0, 0, 640, 480), rect(1000.5, 2000.25, 1640.5, 2480.25)])
    write_struct_pair("struct_mask100", 100, [rect(0, 0, 297, 210), None, rect(10, 10, 100, 50) + rect(120, 10, 200, 50)])


if __name__ == "__main__":
    pyshp()
    ogr()
    structs()
