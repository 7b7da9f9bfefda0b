#!/usr/bin/python3
"""What a save keeps of the bytes a layer's files hold, run by the built program in batch.

Each case edits fresh copies of real layers (tests/data) with a command file run as
`vexil batch.lst EXIT`; GDAL (ogrinfo) and the raw bytes of the files judge the result:
- a .shp cut short: the open names the records it could not read (a notice: status 1), a table
  edit keeps their rows, a save of the shapes is refused and leaves every file as it was;
- deletion marks: a row GDAL deleted without packing stays marked through edits and saves, a row
  deleted and saved here stays marked in a later SAVE LAYER ... AS;
- field names in Big5, CP932 and Windows-1251 tables: ADD FIELD keeps the stored bytes of the
  fields there and writes the new name in the table's page, or refuses it with the reason; SET DATA
  finds a field by its name as the page decodes it;
- ADD FIELD while the layer has unsaved table edits is refused, the table as it was;
- MAKE LAYER's table names its page (Windows-1252) in its header;
- a table with a row more than the layer has shapes: said at open, and ADD FEATURE keeps that row
  with a notice.

Usage: batch_table_bytes_test.py <vexil> <tests/data folder>
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from batch_harness import check, finish, run_command_file
from batch_harness import checksums as checksums_of

VEXIL, DATA = (os.path.realpath(p) for p in sys.argv[1:3])


def run(folder, lst):
    return run_command_file(VEXIL, folder, lst)


def checksums(folder):
    return checksums_of(folder, skip=())


def copy_set(folder, source_dir, stem):
    for n in os.listdir(source_dir):
        if n.startswith(stem + "."):
            shutil.copy(os.path.join(source_dir, n), folder)
    return os.path.join(folder, stem + ".shp")


def dbf(path):
    """The header byte 29, the stored field names and every row's deletion byte of a table."""
    b = open(path[:-4] + ".dbf", "rb").read()
    count, header, record = struct.unpack("<IHH", b[4:12])
    names = []
    for pos in range(32, header - 1, 32):
        if b[pos] == 0x0D:
            break
        names.append(b[pos:pos + 11].split(b"\0")[0])
    flags = "".join(chr(b[header + r * record]) for r in range(count))
    return b[29], names, flags


def ogr(shp, *args):
    return subprocess.run(["ogrinfo", "-q", shp] + list(args), capture_output=True, text=True).stdout


def ogr_features(shp):
    return ogr(shp, os.path.basename(shp)[:-4]).count("OGRFeature(")


def ogr_value(shp, fid, field):
    """Field of feature fid as GDAL decodes it."""
    out = ogr(shp, "-fid", str(fid), os.path.basename(shp)[:-4])
    for line in out.splitlines():
        line = line.strip()
        if line.startswith(field + " ("):
            return line.split(" = ", 1)[1] if " = " in line else ""
    return None


TABLES = os.path.join(DATA, "tables", "gdal")
CITIES = os.path.join(DATA, "shp", "naturalearth_cities")


TOP = tempfile.TemporaryDirectory()


def folder():
    """A new folder for one case's layer (its command file goes beside it)."""
    top = tempfile.mkdtemp(dir=TOP.name)
    d = os.path.join(top, "layer")
    os.mkdir(d)
    return d


def layer(stem, source=TABLES):
    d = folder()
    return d, copy_set(d, source, stem)


# ---- A .shp cut in the middle ----------------------------------------------------------------------

def cut_shp():
    d, shp = layer("naturalearth_cities", CITIES)
    os.truncate(shp, 3500)
    # Point records take 28 bytes after the 100-byte header: 121 whole ones, 243 in the index.
    read = (3500 - 100) // 28
    name = "a .shp cut after record %d, SET DATA 1 and SAVE LAYER" % read
    before = checksums(d)
    status, err = run(d, "OPEN LAYER '{d}/naturalearth_cities.shp'\n"
                         "SET DATA '{d}/naturalearth_cities.shp' 1 name=Changed\n"
                         "SAVE LAYER '{d}/naturalearth_cities.shp'\n")
    # The notice at open ends the batch with status 1; the save itself goes through.
    check(name + ": saved", status == 1 and "Save Layer naturalearth_cities.shp" in err
          and "canceled" not in err, "%s %s" % (status, err))
    check(name + ": the open names the records it could not read",
          "%d records of its .shp could not be read: %d to 243" % (243 - read, read + 1) in err, err)
    check(name + ": no row marked deleted", dbf(shp)[2] == " " * 243, dbf(shp)[2])
    check(name + ": GDAL still lists every feature", ogr_features(shp) == 243)
    check(name + ": the record edited", ogr_value(shp, 0, "name") == "Changed")
    after = checksums(d)
    check(name + ": .shp and .shx as they were",
          all(after[f] == before[f] for f in before if not f.endswith(".dbf")))

    name = "a .shp cut short, ADD FEATURE and SAVE LAYER"
    before = checksums(d)
    status, err = run(d, "OPEN LAYER '{d}/naturalearth_cities.shp'\n"
                         "ADD FEATURE '{d}/naturalearth_cities.shp' 0 6.5 46.5 name=Added\n"
                         "SAVE LAYER '{d}/naturalearth_cities.shp'\n")
    check(name + ": refused with the reason", status == 1 and "its shapes are not written" in err
          and "Save Layer naturalearth_cities.shp has been canceled" in err, "%s %s" % (status, err))
    check(name + ": every file as it was", checksums(d) == before)

    # Without its .shx the records are found one after another: the one cut short is counted too.
    os.remove(shp[:-4] + ".shx")
    name = "a .shp cut inside record %d without its .shx, ADD FEATURE and SAVE LAYER" % (read + 1)
    before = checksums(d)
    status, err = run(d, "OPEN LAYER '{d}/naturalearth_cities.shp'\n"
                         "ADD FEATURE '{d}/naturalearth_cities.shp' 0 6.5 46.5 name=Added\n"
                         "SAVE LAYER '{d}/naturalearth_cities.shp'\n")
    check(name + ": the open names the record cut short",
          "1 record of its .shp could not be read: %d" % (read + 1) in err, err)
    check(name + ": refused with the reason", status == 1 and "its shapes are not written" in err
          and "Save Layer naturalearth_cities.shp has been canceled" in err, "%s %s" % (status, err))
    check(name + ": every file as it was", checksums(d) == before)


# ---- Deletion marks ----------------------------------------------------------------------------------

def deletion_marks():
    edits = {
        "SET DATA": "SET DATA '{d}/cities_deleted.shp' 1 name=Changed\n",
        "a vertex moved": "MOVETO VERTEX '{d}/cities_deleted.shp' 1 0 0 7 47 0 0\n",
        "SAVE LAYER AS": "SAVE LAYER '{d}/cities_deleted.shp' AS '{d}/copy.shp'\n",
    }
    for what, line in edits.items():
        name = "a row GDAL deleted without packing, then %s" % what
        d, shp = layer("cities_deleted")
        # The layer saved under another name is that file from then on: nothing more to save.
        save = "" if what == "SAVE LAYER AS" else "SAVE LAYER '{d}/cities_deleted.shp'\n"
        status, err = run(d, "OPEN LAYER '{d}/cities_deleted.shp'\n" + line + save)
        check(name + ": done", status == 0, "%s %s" % (status, err))
        out = os.path.join(d, "copy.shp") if what == "SAVE LAYER AS" else shp
        check(name + ": the row stays marked", dbf(out)[2] == "  *   ", repr(dbf(out)[2]))
        check(name + ": GDAL lists five cities", ogr_features(out) == 5)

    # The feature of that row is a deleted one here: not edited, brought back by UNDELETE, and its
    # shape stays in the .shp through a save of the others.
    import shapefile
    d, shp = layer("cities_deleted")
    shape3 = shapefile.Reader(shp).shape(2).points
    name = "the feature of a row GDAL deleted"
    status, err = run(d, "OPEN LAYER '{d}/cities_deleted.shp'\nDELETE FEATURE '{d}/cities_deleted.shp' 3\n")
    check(name + ": DELETE FEATURE is refused", status == 1 and "is deleted already" in err, err)
    status, err = run(d, "OPEN LAYER '{d}/cities_deleted.shp'\nMOVETO VERTEX '{d}/cities_deleted.shp' 1 0 0 7 47 0 0\n"
                         "SAVE LAYER '{d}/cities_deleted.shp'\n")
    check(name + ": its shape is kept when another is moved",
          status == 0 and shapefile.Reader(shp).shape(2).points == shape3, err)
    status, err = run(d, "OPEN LAYER '{d}/cities_deleted.shp'\nUNDELETE FEATURE '{d}/cities_deleted.shp' 3\n"
                         "SAVE LAYER '{d}/cities_deleted.shp'\n")
    check(name + ": UNDELETE brings it back", status == 0 and dbf(shp)[2] == "      "
          and ogr_features(shp) == 6 and shapefile.Reader(shp).shape(2).points == shape3,
          "%s %r" % (err, dbf(shp)[2]))

    name = "a row deleted and saved, then SAVE LAYER AS in a later run"
    d, shp = layer("cities_deleted")
    status, err = run(d, "OPEN LAYER '{d}/cities_deleted.shp'\nDELETE FEATURE '{d}/cities_deleted.shp' 5\n"
                         "SAVE LAYER '{d}/cities_deleted.shp'\n")
    check(name + ": deleted", status == 0 and dbf(shp)[2] == "  * * ", "%s %r" % (err, dbf(shp)[2]))
    status, err = run(d, "OPEN LAYER '{d}/cities_deleted.shp'\n"
                         "SAVE LAYER '{d}/cities_deleted.shp' AS '{d}/copy.shp'\n")
    copy = os.path.join(d, "copy.shp")
    check(name + ": both rows marked in the copy", status == 0 and dbf(copy)[2] == "  * * ",
          "%s %r" % (err, dbf(copy)[2]))
    check(name + ": GDAL lists four cities in the copy", ogr_features(copy) == 4)

    # Rows of 2,000 bytes: their deletion bytes are read one by one, not with the rows around them.
    name = "rows of 2,000 bytes, one GDAL deleted"
    d = folder()
    wide = os.path.join(d, "wide.shp")
    w = shapefile.Writer(wide, shapeType=shapefile.POINT)
    w.field("NOTE", "C", 254)
    for k in range(8):
        w.field("PAD%d" % k, "C", 218)
    for r in range(6):
        w.point(r, r)
        w.record("row %d" % (r + 1), *(["x"] * 8))
    w.close()
    count, header, record = struct.unpack("<IHH", open(wide[:-4] + ".dbf", "rb").read()[4:12])
    with open(wide[:-4] + ".dbf", "r+b") as f:
        f.seek(header + 2 * record)
        f.write(b"*")
    status, err = run(d, "OPEN LAYER '{d}/wide.shp'\nMOVETO VERTEX '{d}/wide.shp' 1 0 0 7 47 0 0\n"
                         "DELETE FEATURE '{d}/wide.shp' 5\nSAVE LAYER '{d}/wide.shp'\n")
    check(name + ": held as a deleted feature and saved", status == 0 and "1 features whose table rows" in err,
          "%s %s" % (status, err))
    check(name + ": both rows marked", dbf(wide)[2] == "  * * ", repr(dbf(wide)[2]))
    check(name + ": GDAL lists four points", ogr_features(wide) == 4)


# ---- Field names in the table's page -------------------------------------------------------------

PAGES = [  # stem, Python codec, first field name, a new name the page holds
    ("cities_big5", "big5", "地址", "城市"),
    ("cities_cp932", "cp932", "都市", "東京"),
    ("cities_cp932", "cp932", "都市", "EXTRA"),  # an ASCII name: the others once were upper-cased byte-wise
    ("cities_cp1251", "cp1251", "ГОРОД", "СТРАНА"),
    ("cities_ldid201", "cp1251", "ГОРОД", "СТРАНА"),
]


def field_names():
    for stem, codec, first, new in PAGES:
        name = "ADD FIELD %s to %s" % (new, stem)
        d, shp = layer(stem)
        _, names, _ = dbf(shp)
        status, err = run(d, "OPEN LAYER '{d}/%s.shp'\nADD FIELD '{d}/%s.shp' %s C 12 0\n"
                             "SET DATA '{d}/%s.shp' 2 %s=Nowhere %s=Here\nSAVE LAYER '{d}/%s.shp'\n"
                          % (stem, stem, new, stem, first, new, stem))
        check(name + ": done", status == 0, "%s %s" % (status, err))
        ldid, after, _ = dbf(shp)
        check(name + ": the fields there keep their stored bytes", after[:3] == names, "%r %r" % (names, after))
        check(name + ": the new name in the page", after[3:] == [new.encode(codec)], repr(after))
        check(name + ": SET DATA found the fields by their decoded names",
              ogr_value(shp, 1, first) == "Nowhere" and ogr_value(shp, 1, new) == "Here",
              ogr(shp, "-fid", "1", stem))
        if stem == "cities_ldid201":
            check(name + ": the language-driver byte stays", ldid == 201, ldid)

    refusals = [  # name, table, reason
        ("ПРОСПЕКТ", "cities_cp1251", None),
        ("НАСЕЛЕНИЕ_2", "cities_cp1251", "is longer than 10 characters"),
        ("CAFÉ", "cities_cp1251", "cannot be written in the code page Windows-1251"),
        ("1ГОРОД", "cities_cp1251", "does not begin with a letter"),
        ("都市人口数据表", "cities_cp932", "takes 14 bytes in the code page"),
    ]
    for field, stem, reason in refusals:
        d, shp = layer(stem)
        before = checksums(d)
        status, err = run(d, "OPEN LAYER '{d}/%s.shp'\nADD FIELD '{d}/%s.shp' %s C 10 0\n" % (stem, stem, field))
        name = "ADD FIELD %s to %s" % (field, stem)
        if reason is None:
            check(name + ": added", status == 0 and dbf(shp)[1][-1] == field.encode("cp1251"),
                  "%s %s" % (status, err))
        else:
            check(name + ": refused with the reason", status == 1 and reason in err, "%s %s" % (status, err))
            check(name + ": every file as it was", checksums(d) == before)


    # Thai writes its vowel and tone marks as combining characters after a letter.
    d, shp = layer("cities_cp1251")
    open(shp[:-4] + ".cpg", "w").write("CP874")
    field = "\u0e17\u0e35\u0e48\u0e15\u0e31\u0e49\u0e07"  # a place, with two tone marks
    status, err = run(d, "OPEN LAYER '{d}/cities_cp1251.shp'\nADD FIELD '{d}/cities_cp1251.shp' %s C 10 0\n" % field)
    name = "ADD FIELD with a Thai name to a CP874 table"
    check(name + ": added", status == 0 and dbf(shp)[1][-1] == field.encode("cp874"), "%s %s" % (status, err))


def add_field_with_unsaved_edits():
    name = "SET DATA, then ADD FIELD"
    d, shp = layer("cities_cp1251")
    before = checksums(d)
    status, err = run(d, "OPEN LAYER '{d}/cities_cp1251.shp'\nSET DATA '{d}/cities_cp1251.shp' 1 osm_id=99\n"
                         "ADD FIELD '{d}/cities_cp1251.shp' EXTRA C 5 0\nREMOVE LAYER '{d}/cities_cp1251.shp'\n")
    check(name + ": refused", status == 1 and "ADD FIELD refused" in err and "not saved" in err,
          "%s %s" % (status, err))
    check(name + ": the table as it was", checksums(d) == before)


def made_layer_names_its_page():
    name = "MAKE LAYER with a Windows-1252 text"
    d = folder()
    shp = os.path.join(d, "made.shp")
    status, err = run(d, "MAKE LAYER '{d}/made.shp' AS POINT\nOPEN LAYER '{d}/made.shp'\nADD FEATURE '{d}/made.shp' 0 6.5 46.5 ID=5€_Café\n"
                         "SAVE LAYER '{d}/made.shp'\n")
    check(name + ": made", status == 0, "%s %s" % (status, err))
    check(name + ": its header names Windows-1252", dbf(shp)[0] == 3, dbf(shp)[0])
    check(name + ": GDAL reads the text", ogr_value(shp, 0, "ID") == "5€_Café", ogr(shp, "-fid", "0", "made"))


def extra_row():
    name = "a table with a row more than shapes, ADD FEATURE"
    d, shp = layer("cities_extra")
    seventh = open(shp[:-4] + ".dbf", "rb").read()[-80:]
    status, err = run(d, "OPEN LAYER '{d}/cities_extra.shp'\nADD FEATURE '{d}/cities_extra.shp' 0 6.5 46.5\n"
                         "SAVE LAYER '{d}/cities_extra.shp'\n")
    check(name + ": the open says the counts differ", "its table has 7 records for 6 shapes" in err, err)
    check(name + ": the feature takes the row with a notice", status == 1 and "takes record 7" in err
          and "Save Layer cities_extra.shp" in err and "canceled" not in err,
          "%s %s" % (status, err))
    check(name + ": the row's values kept", open(shp[:-4] + ".dbf", "rb").read()[-80:] == seventh)
    check(name + ": GDAL lists seven features", ogr_features(shp) == 7)


cut_shp()
deletion_marks()
field_names()
add_field_with_unsaved_edits()
made_layer_names_its_page()
extra_row()
finish("table bytes ok")
