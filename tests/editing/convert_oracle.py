#!/usr/bin/python3
"""Independent answers for the shape-type conversion tests, from pyshp, GDAL and SQLite.

Usage: convert_oracle.py COMMAND [ARGS]
  matrix LIST        LIST holds lines "SOURCE.shp OUT.shp TYPE": each OUT, read by pyshp, must hold
                     what the conversion of SOURCE (every non-null record, no grouping) into TYPE
                     gives; ogrinfo must open it and count its features. Prints one line per
                     difference, then "checked N".
  make-points OUT.shp N KEYS SEED
                     a Point layer of N seeded points with fields KEY (C 8), V (N 12.2) and NAME
                     (C 10), written by pyshp
  group SOURCE.shp OUT.shp
                     OUT must hold one PolyLine per KEY of SOURCE, in order of first appearance, its
                     one part the group's points in record order, V the group's sum from
                     ogr2ogr -dialect SQLite and NAME the group's last NAME. Prints differences, then
                     "groups N".
  count OUT.shp      ogrinfo's feature count of OUT (-1 when ogrinfo fails)
"""
import random
import re
import subprocess
import sys
import tempfile

import shapefile

POINT, MULTI, LINE = "point", "multipoint", "line"


def family(t):
    if t in (1, 11, 21):
        return POINT
    if t in (8, 18, 28):
        return MULTI
    if t in (3, 5, 13, 15, 23, 25):
        return LINE
    return None


def has_z(t):
    return t in (11, 13, 15, 18)


def has_m(t):
    return has_z(t) or t in (21, 23, 25, 28)


def number(v):
    return 0.0 if v is None else float(v)


def source_vertices(shape, t):
    """Parts of (x, y, m, z) with the M and Z the source type gives: 0 and 0 from the plain types,
    M and Z from the Z types, M and 0 from the M types."""
    pts = shape.points
    ms = list(getattr(shape, "m", []) or []) if has_m(t) else []
    zs = list(getattr(shape, "z", []) or []) if has_z(t) else []
    starts = list(shape.parts) if family(t) == LINE else [0]
    out = []
    for p, s in enumerate(starts):
        e = starts[p + 1] if p + 1 < len(starts) else len(pts)
        part = []
        for k in range(s, e):
            m = number(ms[k]) if k < len(ms) else 0.0
            z = number(zs[k]) if k < len(zs) else 0.0
            part.append((pts[k][0], pts[k][1], m, z))
        out.append(part)
    if family(t) == POINT:
        out = [out[0][:1]]
    return out


def kept(v, t):
    x, y, m, z = v
    return (x, y, m if has_m(t) else 0.0, z if has_z(t) else 0.0)


def expected_features(reader, dst):
    """(parts, record) per destination feature."""
    src = reader.shapeType
    out = []
    for sr in reader.iterShapeRecords():
        if sr.shape.shapeType == 0:
            continue
        parts = source_vertices(sr.shape, src)
        rec = list(sr.record)
        if family(dst) == POINT:
            for part in parts:
                for v in part:
                    out.append(([[kept(v, dst)]], rec))
        elif family(dst) == MULTI:
            out.append(([[kept(v, dst) for part in parts for v in part]], rec))
        else:
            if family(src) in (POINT, MULTI):
                parts = [[v for part in parts for v in part]]
            parts = [[kept(v, dst) for v in part] for part in parts]
            if dst in (5, 15, 25):
                # Every polygon ring in a file is closed.
                parts = [part + part[:1] if len(part) >= 2 and part[0][:2] != part[-1][:2] else part
                         for part in parts]
            out.append((parts, rec))
    return out


def written_features(reader):
    t = reader.shapeType
    out = []
    for sr in reader.iterShapeRecords():
        shape = sr.shape
        ms = list(getattr(shape, "m", []) or []) if has_m(t) else []
        zs = list(getattr(shape, "z", []) or []) if has_z(t) else []
        starts = list(shape.parts) if family(t) == LINE else [0]
        parts = []
        for p, s in enumerate(starts):
            e = starts[p + 1] if p + 1 < len(starts) else len(shape.points)
            parts.append([(shape.points[k][0], shape.points[k][1],
                           number(ms[k]) if k < len(ms) else 0.0,
                           number(zs[k]) if k < len(zs) else 0.0) for k in range(s, e)])
        out.append((parts, list(sr.record)))
    return out


def same_value(a, b):
    try:
        return abs(float(a) - float(b)) < 1e-9
    except (TypeError, ValueError):
        return str(a).strip() == str(b).strip()


def ogr_count(path):
    run = subprocess.run(["ogrinfo", "-ro", "-al", "-so", path], capture_output=True, text=True)
    found = re.search(r"Feature Count: (\d+)", run.stdout)
    if run.returncode != 0 or not found or "ERROR" in run.stderr:
        return -1
    return int(found.group(1))


def ogr_counts(folder):
    """Feature count per layer name of every shapefile in folder, from one ogrinfo run."""
    run = subprocess.run(["ogrinfo", "-ro", "-al", "-so", folder], capture_output=True, text=True)
    found = re.findall(r"Layer name: (\S+).*?Feature Count: (\d+)", run.stdout, re.S)
    return {name: int(n) for name, n in found}


def matrix(listing):
    checked = 0
    counts = None
    for line in open(listing):
        if not line.strip():
            continue
        source, out, dst = line.split()
        dst = int(dst)
        name = "%s -> %s (%d)" % (source.split("/")[-1], out.split("/")[-1], dst)
        want = expected_features(shapefile.Reader(source), dst)
        reader = shapefile.Reader(out)
        if reader.shapeType != dst:
            print("%s: type %d" % (name, reader.shapeType))
        got = written_features(reader)
        if len(got) != len(want):
            print("%s: %d features, expected %d" % (name, len(got), len(want)))
        for k, ((gp, gr), (wp, wr)) in enumerate(zip(got, want)):
            if gp != wp:
                print("%s: feature %d geometry %s, expected %s" % (name, k + 1, gp[:1] and gp[0][:3], wp[:1] and wp[0][:3]))
                break
            if len(gr) != len(wr) or not all(same_value(a, b) for a, b in zip(gr, wr)):
                print("%s: feature %d record %s, expected %s" % (name, k + 1, gr, wr))
                break
        if counts is None:
            counts = ogr_counts(out.rsplit("/", 1)[0])
        layer = out.split("/")[-1][:-4]
        if counts.get(layer, -1) != len(want):
            print("%s: ogrinfo counts %d" % (name, counts.get(layer, -1)))
        checked += 1
    print("checked %d" % checked)


def make_points(out, n, keys, seed):
    rnd = random.Random(int(seed))
    w = shapefile.Writer(out, shapeType=1)
    w.field("KEY", "C", 8)
    w.field("V", "N", 12, 2)
    w.field("NAME", "C", 10)
    for i in range(int(n)):
        w.point(round(rnd.uniform(0, 100), 3), round(rnd.uniform(0, 100), 3))
        w.record("k%d" % rnd.randrange(int(keys)), round(rnd.uniform(-50, 50), 2), "n%d" % i)
    w.close()


def group(source, out):
    with tempfile.TemporaryDirectory() as tmp:
        csv = tmp + "/sums.csv"
        layer = source.split("/")[-1][:-4]
        subprocess.run(["ogr2ogr", "-f", "CSV", csv, source, "-dialect", "SQLite", "-sql",
                        "SELECT KEY, SUM(V) AS S FROM \"%s\" GROUP BY KEY" % layer], check=True)
        sums = {}
        for row in open(csv).read().splitlines()[1:]:
            key, s = row.split(",")
            sums[key.strip('"')] = float(s)
    src = shapefile.Reader(source)
    order, points, last = [], {}, {}
    for sr in src.iterShapeRecords():
        key = sr.record["KEY"].strip()
        if key not in points:
            order.append(key)
            points[key] = []
        points[key].append(tuple(sr.shape.points[0]))
        last[key] = sr.record["NAME"]
    got = shapefile.Reader(out)
    if got.shapeType != 3:
        print("type %d" % got.shapeType)
    records = list(got.iterShapeRecords())
    if len(records) != len(order):
        print("%d features, expected %d" % (len(records), len(order)))
    for key, sr in zip(order, records):
        if sr.record["KEY"].strip() != key:
            print("key %s, expected %s" % (sr.record["KEY"], key))
            break
        if abs(float(sr.record["V"]) - sums[key]) > 0.005:
            print("%s: sum %s, expected %s" % (key, sr.record["V"], sums[key]))
        if sr.record["NAME"].strip() != last[key]:
            print("%s: name %s, expected %s" % (key, sr.record["NAME"], last[key]))
        if list(sr.shape.parts) != [0] or [tuple(p) for p in sr.shape.points] != points[key]:
            print("%s: vertices %s, expected %s" % (key, sr.shape.points[:3], points[key][:3]))
    print("groups %d" % len(order))


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    if command == "matrix":
        matrix(*args)
    elif command == "make-points":
        make_points(*args)
    elif command == "group":
        group(*args)
    elif command == "count":
        print(ogr_count(*args))
