#!/usr/bin/python3
"""Independent checks of the DXF reader and writer with ezdxf, pyshp, shapely and ogrinfo.

  dxf_oracle.py make FOLDER           writes the import fixtures (R12 and R2000, with Z and flat,
                                      LF and CR LF) and prints their names
  dxf_oracle.py import DXF SHP ...    compares the shapefile made from each DXF with what ezdxf reads
  dxf_oracle.py export SHP DXF        audits DXF with ezdxf and compares what ogrinfo reads from it
                                      with what pyshp reads from SHP
  dxf_oracle.py labels SHP ENC FIELD DXF
                                      compares the TEXT entities of DXF, as ezdxf (strict decoding,
                                      caret notation and "\\U+XXXX" decoded) and GDAL (Latin-1 texts
                                      only) read them, with FIELD of SHP's records read by pyshp in
                                      the encoding ENC
  dxf_oracle.py texts SHP ENC TEXT... compares the "Text" field of SHP (a DXF import) read by GDAL,
                                      and by pyshp in the encoding ENC, with the TEXTs

Each check prints OK or its first differences, and exits 0 only when it found none.
"""
import math
import os
import re
import subprocess
import sys

import ezdxf
import shapefile
from ezdxf.tools.text import caret_decode
from shapely import wkt

TOL = 1e-9


def close(a, b):
    return abs(a - b) <= TOL * max(1.0, abs(a), abs(b))


# ---- fixtures -----------------------------------------------------------------------------------

def add_entities(doc, with_z):
    z = 2.5 if with_z else 0.0
    msp = doc.modelspace()
    msp.add_line((0, 0, z), (10, 5, -z), dxfattribs={"layer": "Roads"})
    msp.add_point((3, 4, z), dxfattribs={"layer": "Points"})
    msp.add_circle((50, 50, z), 10)
    msp.add_circle((-20, 5, z), 120)
    msp.add_arc((5, 5, z), 30, 350, 10)
    msp.add_arc((0, 0, z), 3, 45, 300)
    msp.add_solid([(0, 0, z), (4, 0, z), (0, 3, z), (4, 3, z)])
    msp.add_text("Label  ", dxfattribs={"insert": (7, 8, z), "height": 2.0, "rotation": 30})
    msp.add_polyline2d([(0, 0), (5, 0), (5, 5)], dxfattribs={"elevation": (0, 0, z)}).close(True)
    msp.add_polyline3d([(1, 1, z), (2, 3, 2 * z), (4, 1, 3 * z)])
    if doc.dxfversion > "AC1009":
        msp.add_lwpolyline([(0, 0), (2, 0), (2, 2), (0, 2)], close=True, dxfattribs={"elevation": z})
        msp.add_lwpolyline([(10, 10), (12, 11), (14, 10)])
        msp.add_ellipse((20, 20, z), major_axis=(6, 2, 0), ratio=0.4, start_param=0.3, end_param=5.0)
        msp.add_ellipse((-5, -5, z), major_axis=(0, -4, 0), ratio=0.5, start_param=5.5, end_param=1.0)
    # A block with its base point away from the origin, inserted turned and scaled, and a block that
    # inserts it in turn.
    inner = doc.blocks.new("INNER", base_point=(1, 1))
    inner.add_line((1, 1, z), (3, 1, z), dxfattribs={"layer": "InBlock"})
    inner.add_polyline2d([(1, 1), (2, 2), (3, 1)])
    inner.add_circle((2, 2, z), 1)
    outer = doc.blocks.new("OUTER", base_point=(0, 0))
    outer.add_blockref("INNER", (10, 0), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 45})
    outer.add_line((0, 0, z), (0, 5, z))
    msp.add_blockref("INNER", (100, 100), dxfattribs={"xscale": 3, "yscale": 1.5, "rotation": 30, "layer": "Ins"})
    msp.add_blockref("INNER", (-100, 40), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 90})
    msp.add_blockref("OUTER", (0, -50), dxfattribs={"rotation": 180, "layer": "Outer"})
    # A block whose last entity is an insertion.
    tail = doc.blocks.new("TAIL", base_point=(0, 0))
    tail.add_line((0, 0, z), (0, 2, z))
    tail.add_blockref("INNER", (5, 5), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 10})
    msp.add_blockref("TAIL", (30, -30), dxfattribs={"layer": "Tail"})
    msp.add_line((9, 9, z), (8, 8, z))


def strip_z(text):
    # Drops every group 30..37 (Z of points and vertices) from the entities: the drawing of a 2D
    # program that leaves Z out.
    lines = text.split("\n")
    out = []
    in_entities = False
    i = 0
    while i + 1 < len(lines):
        code, value = lines[i], lines[i + 1]
        c = code.strip()
        if c == "2" and value.strip() in ("ENTITIES", "BLOCKS"):
            in_entities = True
        if in_entities and c in ("30", "31", "32", "33"):
            i += 2
            continue
        out += [code, value]
        i += 2
    out += lines[i:]
    return "\n".join(out)


def make(folder):
    names = []
    for version in ("R12", "R2000"):
        for with_z in (True, False):
            doc = ezdxf.new(version)
            add_entities(doc, with_z)
            name = "%s_%s" % (version.lower(), "z" if with_z else "flat")
            path = os.path.join(folder, name + ".dxf")
            doc.saveas(path)
            with open(path, newline="") as f:
                text = f.read()
            if not with_z:
                text = strip_z(text)
            # One of each pair with CR LF, the other with ezdxf's LF alone.
            if (version == "R12") != with_z:
                text = text.replace("\n", "\r\n")
            with open(path, "w", newline="") as f:
                f.write(text)
            names.append(path)
    print("\n".join(names))
    return 0


# ---- import -------------------------------------------------------------------------------------

def exploded(doc, entities, source=None):
    """(kind, entity) of the model space in file order, every INSERT replaced by its virtual
    entities; kind is the entity's name in the block (a circle scaled unevenly comes out as an
    ellipse)."""
    for n, e in enumerate(entities):
        kind = source[n].dxftype() if source else e.dxftype()
        if e.dxftype() == "INSERT":
            block = list(doc.blocks[e.dxf.name])
            yield from exploded(doc, list(e.virtual_entities()), block)
        else:
            yield kind, e


SKIPPED = []


def check_imports(pairs):
    errors = []
    for dxf, shp in zip(pairs[::2], pairs[1::2]):
        errors += [dxf + ": " + e for e in import_errors(dxf, shp)]
    if SKIPPED:
        print("not read by ezdxf: " + " ".join(SKIPPED))
    return report(errors)


def import_errors(dxf, shp):
    try:
        doc = ezdxf.readfile(dxf)
    except ezdxf.DXFStructureError:
        # Drawings ezdxf refuses (numbers with a decimal comma, for one) have no oracle here.
        SKIPPED.append(os.path.basename(dxf))
        return []
    expected = [(k, e) for k, e in exploded(doc, list(doc.modelspace())) if k in (
        "LINE", "POINT", "LWPOLYLINE", "POLYLINE", "CIRCLE", "ARC", "ELLIPSE", "SOLID", "TEXT", "MTEXT")]
    reader = shapefile.Reader(shp)
    shapes, records = reader.shapes(), reader.records()
    errors = []
    kinds_e, kinds_g = {}, {}
    for k, e in expected:
        kinds_e[k] = kinds_e.get(k, 0) + 1
    for r in records:
        kinds_g[r["Entity"].strip()] = kinds_g.get(r["Entity"].strip(), 0) + 1
    if kinds_e != kinds_g:
        errors.append("entity counts: ezdxf %s, shapefile %s" % (kinds_e, kinds_g))
    for n, ((k, e), s) in enumerate(zip(expected, shapes), 1):
        pts = [(p[0], p[1], z) for p, z in zip(s.points, getattr(s, "z", [0] * len(s.points)))]
        err = compare(e, pts)
        if err:
            errors.append("feature %d (%s): %s" % (n, e.dxftype(), err))
    return errors


def same_points(want, got, with_z=True):
    if len(want) != len(got):
        return "%d vertices, expected %d" % (len(got), len(want))
    for k, (w, g) in enumerate(zip(want, got)):
        if not (close(w[0], g[0]) and close(w[1], g[1]) and (not with_z or close(w[2], g[2]))):
            return "vertex %d is %s, expected %s" % (k, g, tuple(w))
    return None


def closed(points):
    return points + [points[0]] if points and tuple(points[0][:2]) != tuple(points[-1][:2]) else points


def compare(e, pts):
    t = e.dxftype()
    if t == "LINE":
        return same_points([e.dxf.start, e.dxf.end], pts)
    if t == "POINT":
        return same_points([e.dxf.location], pts)
    if t == "LWPOLYLINE":
        z = e.dxf.elevation
        want = [(x, y, z) for x, y in e.get_points("xy")]
        return same_points(closed(want) if e.closed else want, pts)
    if t == "POLYLINE":
        want = [tuple(v.dxf.location) for v in e.vertices]
        # A 2D polyline's height is its elevation; only 3D polylines carry Z per vertex.
        return same_points(closed(want) if e.is_closed else want, pts, with_z=e.is_3d_polyline)
    if t == "SOLID":
        c = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx3, e.dxf.vtx2]
        return same_points(closed([tuple(v) for v in c]), pts, with_z=False)
    if t == "TEXT":
        return same_points([e.dxf.insert], pts[:1], with_z=False)
    if t in ("CIRCLE", "ARC"):
        c, r = e.dxf.center, e.dxf.radius
        for k, p in enumerate(pts):
            if not close(math.hypot(p[0] - c.x, p[1] - c.y), r):
                return "vertex %d is off the circle" % k
        if t == "ARC":
            ends = [e.start_point, e.end_point]
            return same_points([(q.x, q.y, 0) for q in ends], [pts[0], pts[-1]], with_z=False)
        return None if len(pts) >= 73 else "only %d vertices" % len(pts)
    if t == "ELLIPSE":
        c, major, ratio = e.dxf.center, e.dxf.major_axis, e.dxf.ratio
        a = math.hypot(major.x, major.y)
        th = math.atan2(major.y, major.x)
        for k, p in enumerate(pts):
            u = math.cos(th) * (p[0] - c.x) + math.sin(th) * (p[1] - c.y)
            v = -math.sin(th) * (p[0] - c.x) + math.cos(th) * (p[1] - c.y)
            if abs((u / a) ** 2 + (v / (a * ratio)) ** 2 - 1) > 1e-9:
                return "vertex %d is off the ellipse" % k
        ends = [e.start_point, e.end_point]
        return same_points([(q.x, q.y, 0) for q in ends], [pts[0], pts[-1]], with_z=False)
    return None


# ---- export -------------------------------------------------------------------------------------

def ogr_geometries(dxf):
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", dxf], capture_output=True, text=True, check=True).stdout
    return [wkt.loads(m.group(1)) for m in re.finditer(r"^  ((?:POINT|LINESTRING|POLYGON)[^\n]*)$", out, re.M)]


def check_export(shp, dxf):
    errors = []
    audit = subprocess.run([sys.executable, "-m", "ezdxf", "audit", dxf], capture_output=True, text=True)
    if "No errors found" not in audit.stdout:
        errors.append("ezdxf audit: " + audit.stdout + audit.stderr)
    reader = shapefile.Reader(shp)
    want = []
    for s in reader.shapes():
        zs = list(getattr(s, "z", [])) or [0.0] * len(s.points)
        if s.shapeType in (shapefile.POINT, shapefile.POINTZ, shapefile.POINTM, shapefile.MULTIPOINT,
                           shapefile.MULTIPOINTZ, shapefile.MULTIPOINTM):
            want += [[(p[0], p[1], z)] for p, z in zip(s.points, zs)]
            continue
        bounds = list(s.parts) + [len(s.points)]
        for a, b in zip(bounds, bounds[1:]):
            if b > a:
                want.append([(p[0], p[1], z) for p, z in zip(s.points[a:b], zs[a:b])])
    got = ogr_geometries(dxf)
    if len(got) != len(want):
        errors.append("%d entities, expected %d" % (len(got), len(want)))
    for n, (w, g) in enumerate(zip(want, got), 1):
        coords = list(g.coords)
        # ogrinfo closes a closed polyline once more.
        if len(coords) == len(w) + 1 and coords[0] == coords[-1]:
            coords = coords[:-1]
        coords = [(c[0], c[1], c[2] if len(c) > 2 else 0.0) for c in coords]
        err = same_points(w, coords)
        if err:
            errors.append("entity %d: %s" % (n, err))
    return report(errors)


def check_labels(shp, encoding, field, dxf):
    errors = []
    want = [str(r[field]).strip() for r in shapefile.Reader(shp, encoding=encoding).records()]
    doc = ezdxf.readfile(dxf, errors="strict")
    if doc.header.get("$DWGCODEPAGE") != "ANSI_1252":
        errors.append("ezdxf: $DWGCODEPAGE " + str(doc.header.get("$DWGCODEPAGE")))
    got = [ezdxf.decode_dxf_unicode(caret_decode(e.dxf.text)) for e in doc.modelspace() if e.dxftype() == "TEXT"]
    if got != want:
        errors.append("ezdxf: %r, expected %r" % (got, want))
    # GDAL reads ANSI_1252 as Latin-1 and leaves "\\U+XXXX" in a TEXT as it stands: it can read
    # only texts of Latin-1 characters.
    if not all(ord(c) < 0x100 for text in want for c in text):
        return report(errors)
    from osgeo import ogr
    source = ogr.Open(dxf)  # kept: its layers live only as long as it does
    got = [f.GetField("Text") for f in source.GetLayer(0) if f.GetField("Text")]
    if got != want:
        errors.append("GDAL: %r, expected %r" % (got, want))
    return report(errors)


def check_texts(shp, encoding, want):
    errors = []
    got = [str(r["Text"]).strip() for r in shapefile.Reader(shp, encoding=encoding).records()]
    if got != want:
        errors.append("pyshp: %r, expected %r" % (got, want))
    from osgeo import ogr
    source = ogr.Open(shp)  # kept: its layers live only as long as it does
    got = [f.GetField("Text") for f in source.GetLayer(0)]
    if got != want:
        errors.append("GDAL: %r, expected %r" % (got, want))
    return report(errors)


def report(errors):
    if errors:
        print("\n".join(errors[:20]))
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        sys.exit(make(sys.argv[2]))
    if command == "import":
        sys.exit(check_imports(sys.argv[2:]))
    if command == "export":
        sys.exit(check_export(sys.argv[2], sys.argv[3]))
    if command == "labels":
        sys.exit(check_labels(*sys.argv[2:6]))
    if command == "texts":
        sys.exit(check_texts(sys.argv[2], sys.argv[3], sys.argv[4:]))
    sys.exit("unknown command " + command)
