#!/usr/bin/python3
"""Independent answers for the contour, 2D-to-3D and area-and-volume tests.

Usage: contour_oracle.py COMMAND [ARGS] < input
  tricontour         stdin JSON {"x", "y", "z", "triangles" (0-based), "levels"}: per level one line,
                     the total length of matplotlib's contour lines on those triangles
  measure            stdin JSON {"x", "y", "z", "triangles", "plane", "side"}: "area2d area3d volume"
                     of the parts of the triangles on the side of the plane (1 above, -1 below),
                     clipped as polygons, the volume as area times the height over the plane at the
                     polygon's centroid
  gdal-contour TIF OUT.json BASE INTERVAL
                     gdal_contour's lines of the raster as GeoJSON
  compare OUR.shp GDAL.json
                     per level of gdal's lines: "level our_length gdal_length hausdorff", with our
                     lines read by pyshp (field CONTOUR) and the distance densified by shapely
  xyz-layer TIF OUT.shp
                     the raster's cells as a PointZ layer (gdal_translate -of XYZ), pyshp-written
  write-lines OUT.shp TYPE
                     stdin JSON {"features": [[[x, y], ...], ...], "field": [text, ...]}: a PolyLine (3)
                     or PolyLineM (23, every M 7) layer, one part per feature, field "NAME"
  read-m OUT.shp     the shape type, then one line per feature with its M values
"""
import json
import subprocess
import sys


def tricontour():
    import numpy as np
    from matplotlib import _tri
    from matplotlib.tri import Triangulation
    spec = json.load(sys.stdin)
    tri = Triangulation(np.array(spec["x"]), np.array(spec["y"]), np.array(spec["triangles"]))
    gen = _tri.TriContourGenerator(tri.get_cpp_triangulation(), np.array(spec["z"], dtype=float))
    for level in spec["levels"]:
        segs, _ = gen.create_contour(level)
        total = 0.0
        for s in segs:
            total += float(np.sum(np.hypot(np.diff(s[:, 0]), np.diff(s[:, 1]))))
        print(repr(total))


def clip(poly, plane, side):
    """Sutherland-Hodgman against the half-space (z - plane) * side >= 0."""
    out = []
    n = len(poly)
    for k in range(n):
        p, q = poly[k], poly[(k + 1) % n]
        fp, fq = (p[2] - plane) * side, (q[2] - plane) * side
        if fp >= 0:
            out.append(p)
        if (fp >= 0) != (fq >= 0):
            t = (plane - p[2]) / (q[2] - p[2])
            out.append((p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, plane))
    return out


def measure():
    import numpy as np
    spec = json.load(sys.stdin)
    x, y = spec["x"], spec["y"]
    z = [float(np.float32(v)) for v in spec["z"]]
    plane, side = float(np.float32(spec["plane"])), spec["side"]
    a2 = a3 = vol = 0.0
    for tri in spec["triangles"]:
        pts = [(x[i], y[i], z[i]) for i in tri]
        u = np.subtract(pts[1], pts[0])
        v = np.subtract(pts[2], pts[0])
        normal = np.cross(u, v)
        if normal[2] == 0:
            continue
        poly = clip(pts, plane, side)
        if len(poly) < 3:
            continue
        xs = np.array([p[0] for p in poly])
        ys = np.array([p[1] for p in poly])
        cross = xs * np.roll(ys, -1) - np.roll(xs, -1) * ys
        signed = cross.sum() / 2
        if signed == 0:
            continue
        cx = ((xs + np.roll(xs, -1)) * cross).sum() / (6 * signed)
        cy = ((ys + np.roll(ys, -1)) * cross).sum() / (6 * signed)
        # The height of the triangle's plane at the centroid.
        zc = pts[0][2] - (normal[0] * (cx - pts[0][0]) + normal[1] * (cy - pts[0][1])) / normal[2]
        area = abs(signed)
        a2 += area
        a3 += area * np.linalg.norm(normal) / abs(normal[2])
        vol += area * (zc - plane) * side
    print(repr(a2), repr(a3), repr(vol))


def gdal_contour(tif, out, base, interval):
    subprocess.run(["gdal_contour", "-q", "-f", "GeoJSON", "-a", "LEVEL", "-off", base, "-i", interval, tif, out],
                   check=True)


def densified(lines, step=0.001):
    """The lines with a vertex at least every step, so that the vertex-based distance of shapely
    measures the lines themselves."""
    from shapely.geometry import LineString, MultiLineString
    out = []
    for line in lines.geoms:
        n = max(1, int(line.length / step))
        out.append(LineString([line.interpolate(k / n, normalized=True) for k in range(n + 1)]))
    return MultiLineString(out)


def compare(ours, theirs):
    import shapefile
    from shapely.geometry import LineString, MultiLineString, shape
    by_level = {}
    reader = shapefile.Reader(ours)
    for rec in reader.iterShapeRecords():
        by_level.setdefault(round(rec.record["CONTOUR"], 3), []).append(LineString([p[:2] for p in rec.shape.points]))
    gdal = {}
    for feature in json.load(open(theirs))["features"]:
        geom = shape(feature["geometry"])
        lines = list(geom.geoms) if geom.geom_type == "MultiLineString" else [geom]
        gdal.setdefault(round(feature["properties"]["LEVEL"], 3), []).extend(lines)
    for level in sorted(gdal):
        a = MultiLineString(by_level.get(level, []))
        b = MultiLineString(gdal[level])
        h = densified(a).hausdorff_distance(densified(b)) if not a.is_empty else float("inf")
        print(level, repr(a.length), repr(b.length), repr(h))


def xyz_layer(tif, out):
    import shapefile
    text = subprocess.run(["gdal_translate", "-q", "-of", "XYZ", tif, "/vsistdout/"], check=True,
                          capture_output=True, text=True).stdout
    w = shapefile.Writer(out, shapeType=11)
    w.field("H", "C", 20)
    for line in text.splitlines():
        if line.strip():
            x, y, z = map(float, line.split())
            w.pointz(x, y, z)
            w.record("")
    w.close()


def write_lines(path, kind):
    import shapefile
    spec = json.load(sys.stdin)
    w = shapefile.Writer(path, shapeType=kind)
    w.field("NAME", "C", 20)
    w.field("VALUE", "N", 10, 2)
    for k, feature in enumerate(spec["features"]):
        if kind == 23:
            w.linem([[(p[0], p[1], 7.0) for p in feature]])
        else:
            w.line([[(p[0], p[1]) for p in feature]])
        w.record(spec["field"][k], k + 0.25)
    w.close()


def read_m(path):
    import shapefile
    r = shapefile.Reader(path)
    print(r.shapeType)
    for s in r.shapes():
        print(" ".join(repr(m) for m in getattr(s, "m", [])))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "tricontour":
        tricontour()
    elif command == "measure":
        measure()
    elif command == "gdal-contour":
        gdal_contour(*sys.argv[2:6])
    elif command == "compare":
        compare(sys.argv[2], sys.argv[3])
    elif command == "write-lines":
        write_lines(sys.argv[2], int(sys.argv[3]))
    elif command == "read-m":
        read_m(sys.argv[2])
    elif command == "xyz-layer":
        xyz_layer(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + command)
