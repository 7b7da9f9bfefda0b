#!/usr/bin/python3
"""Saves of real layers by the built program in batch: whole or not at all.

Each case edits a fresh copy of a layer with a command file run as `vexil batch.lst EXIT` and saves
it where the save cannot be finished: a .shp that cannot be replaced (chattr +i), a folder where no
file can be made (chattr +i on the folder), a small tmpfs that is nearly full. The save must say
"canceled" and leave every file byte for byte as it was (SHA-256); run again without the fault, the
same commands must write shapes and table together, as pyshp and ogrinfo read them. Further cases:
a null record of another program survives an unrelated edit, SAVE LAYER ... AS a name that differs
only in letter case never writes into the original, and saving an unchanged layer keeps its spatial
index.

Usage: batch_save_test.py <vexil> <tests/data folder>
"""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile

import shapefile

from batch_harness import check, finish, run_command_file
from batch_harness import checksums as checksums_of

VEXIL, DATA = (os.path.realpath(p) for p in sys.argv[1:3])


def run(folder, lst):
    return run_command_file(VEXIL, folder, lst)


def checksums(folder):
    return checksums_of(folder, skip=("filler.bin",))


def copy_layer(folder, name):
    for n in os.listdir(os.path.join(DATA, "shp", name)):
        shutil.copy(os.path.join(DATA, "shp", name, n), folder)
    return os.path.join(folder, name + ".shp")


def ogr_features(shp):
    out = subprocess.run(["ogrinfo", "-al", "-q", shp], capture_output=True, text=True).stdout
    return out.count("OGRFeature(")


@contextlib.contextmanager
def immutable(path):
    subprocess.run(["chattr", "+i", path], check=True)
    try:
        yield
    finally:
        subprocess.run(["chattr", "-i", path])


@contextlib.contextmanager
def nearly_full_disk(folder, room):
    """A tmpfs of its own on folder with about `room` bytes left once the layer is on it."""
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", folder], check=True)
    try:
        yield lambda: subprocess.run(["fallocate", "-l", str(free(folder) - room),
                                      os.path.join(folder, "filler.bin")], check=True)
    finally:
        subprocess.run(["umount", "-l", folder])


def free(folder):
    s = os.statvfs(folder)
    return s.f_bavail * s.f_frsize


# ---- A fault during the save: nothing changes, the retry writes everything ---------------------

ADD = ("OPEN LAYER '{d}/naturalearth_cities.shp'\n"
       "ADD FEATURE '{d}/naturalearth_cities.shp' 0 6.5 46.5 name=Added\n"
       "SAVE LAYER '{d}/naturalearth_cities.shp'\n")
SET_DATA = "OPEN LAYER '{d}/naturalearth_cities.shp'\n" + "".join(
    "SET DATA '{d}/naturalearth_cities.shp' %d name=Renamed%d\n" % (r, r) for r in range(1, 143)) + \
    "SAVE LAYER '{d}/naturalearth_cities.shp'\n"


def fault_cases():
    for lst, what in ((ADD, "ADD FEATURE"), (SET_DATA, "142 SET DATA")):
        for fault in ("unreplaceable .shp", "folder where nothing can be made", "nearly full disk"):
            # SET DATA changes no shape, so an unreplaceable .shp does not stop its save, and in a
            # folder where no edit copy can be made it stores nothing to save.
            if lst is SET_DATA and fault != "nearly full disk":
                continue
            name = "%s, SAVE LAYER in a %s" % (what, fault)
            with tempfile.TemporaryDirectory() as top:
                d = os.path.join(top, "layer")
                os.mkdir(d)
                with contextlib.ExitStack() as stack:
                    if fault == "nearly full disk":
                        fill = stack.enter_context(nearly_full_disk(d, 16 << 10))
                    shp = copy_layer(d, "naturalearth_cities")
                    before = checksums(d)
                    if fault == "unreplaceable .shp":
                        stack.enter_context(immutable(shp))
                    elif fault == "folder where nothing can be made":
                        stack.enter_context(immutable(d))
                    else:
                        # Room for the table's new rows in place, none for a new set beside it.
                        fill()
                    status, err = run(d, lst)
                    check(name + ": says canceled",
                          " *** Save Layer naturalearth_cities.shp has been canceled *** " in err, err)
                    check(name + ": exit status", status == 1, "%s %s" % (status, err))
                    check(name + ": every file as before", checksums(d) == before,
                          "%s\n%s" % (before, checksums(d)))
                    if fault == "nearly full disk":
                        os.remove(os.path.join(d, "filler.bin"))
                    else:
                        stack.close()
                    status, err = run(d, lst)
                    check(name + ": saved once the fault is gone", status == 0, "%s %s" % (status, err))
                    r = shapefile.Reader(shp, encoding="latin-1")
                    shapes, records = len(r.shapes()), len(r.records())
                    want = 244 if lst is ADD else 243
                    check(name + ": pyshp reads shapes and records together", shapes == records == want,
                          "%d shapes, %d records" % (shapes, records))
                    check(name + ": GDAL reads every feature", ogr_features(shp) == want)
                    if lst is ADD:
                        check(name + ": the added row", r.record(243)["name"] == "Added", r.record(243))
                    else:
                        check(name + ": the edited rows", r.record(141)["name"] == "Renamed142", r.record(141))


# ---- Null records, save as, unchanged layers ----------------------------------------------------

def other_cases():
    with tempfile.TemporaryDirectory() as top:
        d = os.path.join(top, "layer")
        os.mkdir(d)
        shp = copy_layer(d, "trin_inca_pl03")
        status, err = run(d, "OPEN LAYER '{d}/trin_inca_pl03.shp'\nSET DATA '{d}/trin_inca_pl03.shp' 2 ORIGIN=9\n"
                             "SAVE LAYER '{d}/trin_inca_pl03.shp'\n")
        name = "a null record of another program after SET DATA on record 2"
        check(name + ": saved", status == 0, "%s %s" % (status, err))
        r = shapefile.Reader(shp, encoding="latin-1")
        check(name + ": pyshp reads 3 records", len(r.records()) == 3 and r.record(1)["ORIGIN"] == 9,
              str(r.records()))
        check(name + ": still a null shape", [s.shapeType for s in r.shapes()] == [5, 5, 0])
        check(name + ": GDAL lists 3 features", ogr_features(shp) == 3)

    with tempfile.TemporaryDirectory() as top:
        d = os.path.join(top, "layer")
        os.mkdir(d)
        shp = copy_layer(d, "world")
        before = checksums(d)
        status, err = run(d, "OPEN LAYER '{d}/world.shp'\nDELETE FEATURE '{d}/world.shp' 1\n"
                             "SAVE LAYER '{d}/world.shp' AS '{d}/WORLD.SHP'\nREMOVE LAYER '{d}/WORLD.SHP'\n")
        name = "SAVE LAYER world.shp AS WORLD.SHP"
        # Another spelling of the layer's own files: a command refuses it as it refuses any set that
        # exists in some letter case, and the original keeps every byte.
        check(name + ": refused", status == 1 and "SAVE LAYER AS refused" in err, "%s %s" % (status, err))
        check(name + ": the original byte for byte and no new set", checksums(d) == before,
              "%s\n%s" % (before, checksums(d)))

    with tempfile.TemporaryDirectory() as top:
        d = os.path.join(top, "layer")
        os.mkdir(d)
        copy_layer(d, "world")
        for ext in ("sbn", "sbx"):
            open(os.path.join(d, "world." + ext), "wb").write(b"index of another program")
        before = checksums(d)
        status, err = run(d, "OPEN LAYER '{d}/world.shp'\nSAVE LAYER '{d}/world.shp'\n")
        name = "SAVE LAYER of an unchanged layer"
        check(name + ": saved", status == 0 and "Removed" not in err, "%s %s" % (status, err))
        check(name + ": every file, the spatial index too, as before", checksums(d) == before)


fault_cases()
other_cases()
finish("batch saves ok")
