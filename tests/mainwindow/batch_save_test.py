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
import stat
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
                    lines = err.splitlines()
                    at = [k for k, line in enumerate(lines) if "has been canceled" in line]
                    check(name + ": says why on the next line",
                          at and at[0] + 1 < len(lines) and lines[at[0] + 1].startswith(" *** ") and
                          "executed with errors" not in lines[at[0] + 1], err)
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


# ---- What a stranger's folder holds: links, and what the program makes and says -----------------

def link_cases():
    """An image whose world file is a link to a user's file, a pipe or a device made in the test's
    folder: the open writes nothing through it."""
    with tempfile.TemporaryDirectory() as top:
        d, home = os.path.join(top, "download"), os.path.join(top, "home")
        os.mkdir(d)
        os.mkdir(home)
        keys = os.path.join(home, "authorized_keys")
        open(keys, "w").write("ssh-ed25519 AAAA the user's key\n")
        fifo = os.path.join(home, "pipe")
        os.mkfifo(fifo)
        device = os.path.join(home, "null")
        targets = [("a user's file", keys), ("a pipe", fifo)]
        try:
            os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            targets.append(("a device", device))
        except OSError:
            pass
        subprocess.run(["convert", "-size", "8x6", "xc:red", os.path.join(d, "p.png")], check=True)
        for what, target in targets:
            name = "an image whose world file is a link to " + what
            for n in os.listdir(d):
                if n != "p.png":
                    os.remove(os.path.join(d, n))
            os.symlink(target, os.path.join(d, "p.pgw"))
            status, err = run(d, "OPEN LAYER '{d}/p.png'\n")
            check(name + ": the run ends", status is not None, err)
            check(name + ": the user's file as it was",
                  open(keys).read() == "ssh-ed25519 AAAA the user's key\n")
            check(name + ": the link stays a link", os.path.islink(os.path.join(d, "p.pgw")))
            check(name + ": the pipe stays a pipe", stat.S_ISFIFO(os.stat(fifo).st_mode))
            if os.path.exists(device):
                check(name + ": the device stays a device", stat.S_ISCHR(os.stat(device).st_mode))


def small_set_cases():
    with tempfile.TemporaryDirectory() as top:
        d = os.path.join(top, "layer")
        os.mkdir(d)
        status, err = run(d, "MAKE LAYER '{d}/m1' AS POLYGON\n")
        name = "MAKE LAYER m1 AS POLYGON"
        check(name + ": made", status == 0, "%s %s" % (status, err))
        made = sorted(os.listdir(d))
        check(name + ": the set with its table", made == ["m1.dbf", "m1.shp", "m1.shx"], str(made))
        info = subprocess.run(["ogrinfo", "-al", "-so", os.path.join(d, "m1.shp")], capture_output=True,
                              text=True).stdout
        check(name + ": GDAL reads its ID field", "ID: String (10.0)" in info, info)

    with tempfile.TemporaryDirectory() as top:
        d = os.path.join(top, "layer")
        os.mkdir(d)
        copy_layer(d, "trin_inca_pl03")
        before = checksums(d)
        status, err = run(d, "OPEN LAYER '{d}/trin_inca_pl03.shp'\n"
                             "MOVELEN VERTEX '{d}/trin_inca_pl03.shp' 3 0 0 0 1 1 0 0\n"
                             "SAVE LAYER '{d}/trin_inca_pl03.shp'\n")
        name = "MOVELEN of the null record 3"
        check(name + ": refused", status == 1 and "has no vertices to move" in err, "%s %s" % (status, err))
        check(name + ": every file as before", checksums(d) == before)

    for line in ("MOVELEN VERTEX '{d}/ogr_multipatch.shp' 1 0 0 0 1 1 0 0\n",
                 "ADD VERTEX '{d}/ogr_multipatch.shp' 1 0 5 5\n"):
        with tempfile.TemporaryDirectory() as top:
            d = os.path.join(top, "layer")
            os.mkdir(d)
            for ext in ("shp", "shx", "dbf"):
                shutil.copy(os.path.join(DATA, "shp", "ogr_multipatch." + ext), d)
            before = checksums(d)
            status, err = run(d, "OPEN LAYER '{d}/ogr_multipatch.shp'\n" + line +
                                 "SAVE LAYER '{d}/ogr_multipatch.shp'\n")
            name = line.split("'")[0].strip() + " of a MultiPatch"
            check(name + ": refused", status == 1 and "is a MultiPatch" in err, "%s %s" % (status, err))
            check(name + ": every file as before", checksums(d) == before)

    with tempfile.TemporaryDirectory() as top:
        d = os.path.join(top, "layer")
        os.mkdir(d)
        copy_layer(d, "world")
        os.chmod(os.path.join(d, "world.dbf"), 0o444)
        before = checksums(d)
        status, err = run(d, "OPEN LAYER '{d}/world.shp'\nADD FIELD '{d}/world.shp' EXTRA C 10 0\n")
        name = "ADD FIELD into a read-only table"
        lines = err.splitlines()
        at = [k for k, line in enumerate(lines) if "Add Field Structure of Layer world.shp has failed" in line]
        check(name + ": refused with the reason on the next line",
              status == 1 and at and at[0] + 1 < len(lines) and "read-only" in lines[at[0] + 1], err)
        check(name + ": every file as before", checksums(d) == before)

    with tempfile.TemporaryDirectory() as top:
        d = os.path.join(top, 'say "hi"')
        os.mkdir(d)
        copy_layer(d, "world")
        status, err = run(d, "OPEN LAYER '{d}/world.shp'\nSET DATA '{d}/world.shp' 1 name_long=Quoted\n"
                             "SAVE LAYER '{d}/world.shp'\n")
        name = "a layer in a folder whose name holds double quotes"
        check(name + ": opened and saved", status == 0, "%s %s" % (status, err))
        r = shapefile.Reader(os.path.join(d, "world.shp"), encoding="latin-1")
        check(name + ": the value stored", r.record(0)["name_long"] == "Quoted", r.record(0))


def no_hard_link_cases():
    """A disk that keeps no hard links (FAT, exFAT, many shares: link() fails with EPERM), made real
    for the program's process by a preloaded library whose link() and linkat() fail so: a save still
    writes the whole set."""
    with tempfile.TemporaryDirectory() as top:
        shim = os.path.join(top, "nolink.c")
        open(shim, "w").write("#include <errno.h>\n"
                              "int link(const char* a, const char* b) { (void)a; (void)b; errno = EPERM; return -1; }\n"
                              "int linkat(int a, const char* b, int c, const char* d, int e)"
                              " { (void)a; (void)b; (void)c; (void)d; (void)e; errno = EPERM; return -1; }\n")
        subprocess.run(["cc", "-shared", "-fPIC", "-o", os.path.join(top, "nolink.so"), shim], check=True)
        d = os.path.join(top, "layer")
        os.mkdir(d)
        shp = copy_layer(d, "naturalearth_cities")
        open(os.path.join(top, "batch.lst"), "w").write(ADD.format(d=d))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LD_PRELOAD=os.path.join(top, "nolink.so"),
                   ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0")
        p = subprocess.run([VEXIL, os.path.join(top, "batch.lst"), "EXIT"], cwd=d, env=env,
                           capture_output=True, timeout=120)
        status, err = p.returncode, p.stderr.decode("utf-8", "replace")
        name = "ADD FEATURE, SAVE LAYER where no hard link can be made"
        check(name + ": saved", status == 0 and "Save Layer naturalearth_cities.shp" in err, "%s %s" % (status, err))
        r = shapefile.Reader(shp, encoding="latin-1")
        check(name + ": shapes and records together", len(r.shapes()) == len(r.records()) == 244)
        check(name + ": no work file left", not [n for n in os.listdir(d) if n.startswith("qvx")], os.listdir(d))

    # Killed while the old files are moved aside under the journal's names (each rename to a "….old"
    # name, the first to the last; renameat() where the open holds the folder): the layer's own names
    # may be gone, and OPEN LAYER finds the journal
    # and puts the old set back before it says the file is missing.
    kill_shim = ("#include <dlfcn.h>\n#include <signal.h>\n#include <stdlib.h>\n#include <string.h>\n"
                 "int rename(const char* a, const char* b) {\n"
                 "  static int (*real)(const char*, const char*); static int seen;\n"
                 "  if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, \"rename\");\n"
                 "  int r = real(a, b); size_t n = strlen(b); const char* at = getenv(\"KILL_AT_OLD\");\n"
                 "  if (at && n > 4 && strcmp(b + n - 4, \".old\") == 0 && ++seen == atoi(at)) raise(SIGKILL);\n"
                 "  return r;\n}\n"
                 "int renameat(int fa, const char* a, int fb, const char* b) {\n"
                 "  static int (*real)(int, const char*, int, const char*); static int seen;\n"
                 "  if (!real) real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, \"renameat\");\n"
                 "  int r = real(fa, a, fb, b); size_t n = strlen(b); const char* at = getenv(\"KILL_AT_OLD\");\n"
                 "  if (at && n > 4 && strcmp(b + n - 4, \".old\") == 0 && ++seen == atoi(at)) raise(SIGKILL);\n"
                 "  return r;\n}\n")
    for kill_at in (1, 2, 3):
        with tempfile.TemporaryDirectory() as top:
            open(os.path.join(top, "nolink.c"), "w").write(
                "#include <errno.h>\n"
                "int link(const char* a, const char* b) { (void)a; (void)b; errno = EPERM; return -1; }\n"
                "int linkat(int a, const char* b, int c, const char* d, int e)"
                " { (void)a; (void)b; (void)c; (void)d; (void)e; errno = EPERM; return -1; }\n" + kill_shim)
            subprocess.run(["cc", "-shared", "-fPIC", "-o", os.path.join(top, "nolink.so"),
                            os.path.join(top, "nolink.c"), "-ldl"], check=True)
            d = os.path.join(top, "layer")
            os.mkdir(d)
            shp = copy_layer(d, "naturalearth_cities")
            before = checksums(d)
            open(os.path.join(top, "batch.lst"), "w").write(ADD.format(d=d))
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LD_PRELOAD=os.path.join(top, "nolink.so"),
                       ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0", KILL_AT_OLD=str(kill_at))
            p = subprocess.run([VEXIL, os.path.join(top, "batch.lst"), "EXIT"], cwd=d, env=env,
                               capture_output=True, timeout=120)
            name = "a save killed at the rename to old name %d where no hard link can be made" % kill_at
            check(name + ": killed", p.returncode == -9, "%s %s" % (p.returncode, p.stderr))
            del env["KILL_AT_OLD"]
            # The next open puts the old set back: OPEN LAYER, or the layer named on the command line.
            open(os.path.join(top, "open.lst"), "w").write("OPEN LAYER '{d}/naturalearth_cities.shp'\n".format(d=d))
            args = [shp, "EXIT"] if kill_at == 1 else [os.path.join(top, "open.lst"), "EXIT"]
            how = "the layer on the command line" if kill_at == 1 else "OPEN LAYER"
            p = subprocess.run([VEXIL] + args, cwd=d, env=env, capture_output=True, timeout=120)
            err = p.stderr.decode("utf-8", "replace")
            check(name + ": the next open (" + how + ") puts the old set back", p.returncode == 0 and
                  "An interrupted save was undone" in err, "%s %s" % (p.returncode, err))
            check(name + ": the set as it was", checksums(d) == before, "%s %s" % (checksums(d), before))


fault_cases()
other_cases()
link_cases()
no_hard_link_cases()
small_set_cases()
finish("batch saves ok")
