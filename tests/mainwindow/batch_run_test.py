#!/usr/bin/python3
"""Batch runs of the built program on the offscreen platform, each on a fresh copy of test data.

Every example of docs/command-language.html runs as `vexil example.lst EXIT` (its "/data/" paths
pointing at the copy) and must end with status 0 and no notice; pyshp then reads the files it left.
The fault cases run command files and command lines that must end by themselves, say on standard
error what went wrong, exit non-zero and leave the files as the commands saved them.

Usage: batch_run_test.py <vexil> <docs folder> <tests/data folder>
"""
import filecmp
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

import shapefile

VEXIL, DOCS, DATA = (os.path.realpath(p) for p in sys.argv[1:4])
LIMIT = 120  # seconds; a run takes a few under the sanitizers
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(name)
        print("FAIL: %s %s" % (name, detail))


def fixture(folder):
    """roads = lines3 (polylines, fields ID and NAME), pts = wells50 (points, ID, NAME, DEPTH)."""
    for src, dst in (("lines3", "roads"), ("wells50", "pts")):
        for ext in (".shp", ".shx", ".dbf"):
            shutil.copy(os.path.join(DATA, "cmdlang", src + ext), os.path.join(folder, dst + ext))


def run(folder, args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    try:
        p = subprocess.run([VEXIL] + args, cwd=folder, env=env, capture_output=True, timeout=LIMIT)
    except subprocess.TimeoutExpired:
        return None, ""
    return p.returncode, p.stderr.decode("utf-8", "replace")


def notices(stderr):
    return [line for line in stderr.splitlines() if line.startswith(" *** ")]


def points(path):
    return [[tuple(p) for p in s.points] for s in shapefile.Reader(path).shapes()]


def records(path):
    return [list(r) for r in shapefile.Reader(path).records()]


# ---- The examples of the command-language page, each with what its files must hold -------------

def set_data(d):
    recs = records(d + "/roads.shp")
    return recs == [[1, "Main Street"], [2, "one part"], [3, "last"]] or recs


def new_layer(d):
    r = shapefile.Reader(d + "/wells.shp")
    got = (r.shapeType, [tuple(s.points[0]) for s in r.shapes()],
           [(str(x["ID"]).strip(), x["DEPTH"]) for x in r.records()])
    return got == (shapefile.POINT, [(-79.5, 35.25), (-78.25, 36.0)], [("W1", 12.5), ("W2", 7.0)]) or got


def save_as(d):
    got = points(d + "/roads_edited.shp")
    want = [[], [(110.0, 60.0), (111.0, 62.0)], [(20.0, 20.0), (20.5, 20.5), (21.0, 21.0)]]
    if got != want:
        return got
    return filecmp.cmp(d + "/roads.shp", os.path.join(DATA, "cmdlang", "lines3.shp"), shallow=False) or \
        "roads.shp changed"


def exit_tail(d):
    got = [len(s) for s in points(d + "/roads.shp")]
    return got == [8, 2, 0] or got


EXAMPLES = {"set-data": set_data, "new-layer": new_layer, "save-as": save_as, "exit-tail": exit_tail}


def run_examples():
    page = open(os.path.join(DOCS, "command-language.html"), encoding="utf-8").read()
    found = re.findall(r'<pre class="example" id="([^"]+)">(.*?)</pre>', page, re.S)
    check("the page has examples", len(found) >= 4, str([i for i, _ in found]))
    for ident, body in found:
        with tempfile.TemporaryDirectory() as d:
            fixture(d)
            text = html.unescape(body).replace('"/data/', '"' + d + "/")
            open(d + "/example.lst", "w", encoding="utf-8").write(text + "\n")
            status, err = run(d, ["example.lst", "EXIT"])
            name = "example " + ident
            check(name + " ends", status is not None)
            check(name + " exit status", status == 0, "%s %s" % (status, err))
            check(name + " no notice", not notices(err), err)
            verdict = EXAMPLES[ident](d) if ident in EXAMPLES else "no check for this example"
            check(name + " files", verdict is True, str(verdict))


# ---- Faults a batch must report -----------------------------------------------------------------

def unchanged(d):
    return all(filecmp.cmp(d + "/" + n + ext, os.path.join(DATA, "cmdlang", src + ext), shallow=False)
               for n, src in (("roads", "lines3"), ("pts", "wells50")) for ext in (".shp", ".shx", ".dbf"))


# name, command file text (or None), command line, exit status, a text stderr must hold, check
FAULTS = [
    ("replay verbs without a recorded step",
     "OPEN LAYER '{d}/roads.shp'\nLOADREDOUNDO FEATURE '{d}/roads.shp' 1\nSAVEREDOUNDO FEATURE '{d}/roads.shp' 2\n"
     "UNCOMBINE FEATURE '{d}/roads.shp' 1 2\nUNDIVIDE FEATURE '{d}/roads.shp' 1 3\nSAVE LAYER '{d}/roads.shp'\n",
     ["batch.lst", "EXIT"], 1, "LOADREDOUNDO FEATURE has no recorded undo step",
     lambda d: points(d + "/roads.shp") == points(os.path.join(DATA, "cmdlang", "lines3.shp"))),
    ("unsaved changes are named and not saved",
     "OPEN LAYER '{d}/pts.shp'\r\nDELETE FEATURE '{d}/pts.shp' 5\r\nSET DATA '{d}/pts.shp' 1 NAME=x\r\n",
     ["batch.lst", "EXIT"], 1, "Layer {d}/pts.shp has unsaved changes", unchanged),
    ("a saved layer left loaded ends with 0",
     "OPEN LAYER '{d}/pts.shp'\nDELETE FEATURE '{d}/pts.shp' 5\nSAVE LAYER \"{d}/pts.shp\" EXIT\n",
     ["batch.lst", "EXIT"], 0, "has been executed Successfully",
     lambda d: shapefile.Reader(d + "/pts.shp").shape(4).shapeType == 0),
    ("a command on the command line", None,
     ["SET", "DATA", "{d}/pts.shp", "2", "NAME=Mill", "EXIT"], 0, "",
     lambda d: records(d + "/pts.shp")[1][1] == "Mill"),
    ("a missing command file", None, ["missing.lst", "EXIT"], 1, "missing.lst has been canceled", unchanged),
    ("a command file named in the wrong letter case", "OPEN LAYER '{d}/pts.shp'\n",
     ["BATCH.LST", "EXIT"], 1, "BATCH.LST has been canceled", unchanged),
    ("a picture renamed .lst", b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01",
     ["batch.lst", "EXIT"], 1, "has been canceled", unchanged),
    ("a byte-order mark before the first line",
     "\ufeffOPEN LAYER '{d}/pts.shp'\nDELETE FEATURE '{d}/pts.shp' 3 EXIT\n",
     ["batch.lst", "EXIT"], 0, "", lambda d: shapefile.Reader(d + "/pts.shp").shape(2).shapeType == 0),
    ("a failed command",
     "OPEN LAYER '{d}/pts.shp'\nADD FEATURE '{d}/pts.shp' 0 1e400 nan\nSAVE LAYER '{d}/pts.shp'\n",
     ["batch.lst", "EXIT"], 1, " *** Error in ArgStrExecute *** ",
     lambda d: len(shapefile.Reader(d + "/pts.shp")) == 50),
]


def run_faults():
    for name, lst, args, status, said, files in FAULTS:
        with tempfile.TemporaryDirectory() as d:
            fixture(d)
            if isinstance(lst, bytes):
                open(d + "/batch.lst", "wb").write(lst)
            elif lst is not None:
                open(d + "/batch.lst", "w", encoding="utf-8", newline="").write(lst.format(d=d))
            got, err = run(d, [a.format(d=d) for a in args])
            check(name + ": ends", got is not None)
            check(name + ": exit status", got == status, "%s, stderr:\n%s" % (got, err))
            check(name + ": stderr", said.format(d=d) in err, err)
            check(name + ": no question asked", "not shown" not in err, err)
            check(name + ": files", files(d), "")


run_examples()
run_faults()
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("batch runs ok")
