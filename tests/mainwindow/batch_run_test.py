#!/usr/bin/python3
"""Batch runs of the built program, each on a fresh copy of test data.

Every example of docs/command-language.html runs as `vexil example.lst EXIT` (its "/data/" paths
pointing at the copy) and must end with status 0 and no notice; pyshp then reads the files it left.
The fault cases run command files and command lines that must end by themselves, say on standard
error what went wrong, exit non-zero and leave the files as the commands saved them.

The runs that once stopped at a question (or destroyed a layer) also run on a real display: with the
platform "xcb" (under xvfb-run) only those run, each with a short time limit, so that a run waiting
for an answer fails instead of blocking.

Usage: batch_run_test.py <vexil> <docs folder> <tests/data folder> [offscreen|xcb]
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
from batch_harness import LIMIT, check, checksums, command_fixture, finish, run_program

VEXIL, DOCS, DATA = (os.path.realpath(p) for p in sys.argv[1:4])
PLATFORM = sys.argv[4] if len(sys.argv) > 4 else "offscreen"
QUESTION_LIMIT = 40  # seconds; a run that waits for an answer is stopped and fails


def fixture(folder):
    command_fixture(DATA, folder)


def run(folder, args, limit=LIMIT):
    return run_program(VEXIL, folder, args, PLATFORM, limit)


def shapes_and_records(path):
    """The features and records pyshp reads, or why it cannot read them (a set whose table is gone)."""
    try:
        r = shapefile.Reader(path)
        return [(s.shapeType, s.points) for s in r.shapes()], [list(x) for x in r.records()]
    except Exception as e:
        return "unreadable: %s" % e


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
     ["batch.lst", "EXIT"], 1, " *** The number 1e400 is not finite *** ",
     lambda d: len(shapefile.Reader(d + "/pts.shp")) == 50),
    ("a command file whose commands failed says so at its end",
     "OPEN LAYER '{d}/pts.shp'\nADD FIELD '{d}/pts.shp' LONGC C 300 0\n",
     ["batch.lst", "EXIT"], 1, " *** {d}/batch.lst has been executed with errors *** ", unchanged),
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
            check(name + ": no question asked", "not shown" not in err and "in a batch run answered" not in err,
                  err)
            check(name + ": files", files(d), "")


def run_evil_names():
    """A name from outside with an ESC, a line break and a right-to-left override, given on the command
    line for a layer that is not there: standard error names it, on one line, with none of them."""
    evil = "\x1b[2J\n *** forged\u202e.shp"
    with tempfile.TemporaryDirectory() as d:
        fixture(d)
        got, err = run(d, ["OPEN", "LAYER", d + "/" + evil, "EXIT"])
        name = "an evil name"
        check(name + ": ends", got is not None)
        check(name + ": named", "forged" in err, err)
        check(name + ": no control byte but line ends", not any(ord(c) < 0x20 and c != "\n" for c in err), repr(err))
        check(name + ": no override", "\u202e" not in err, repr(err))
        check(name + ": no forged line", not any(line.startswith(" *** forged") for line in err.splitlines()),
              repr(err))


# ---- Runs that once waited for an answer on a display, or destroyed a layer --------------------

def copy_set(d, src, dst):
    for ext in (".shp", ".shx", ".dbf"):
        shutil.copy(os.path.join(DATA, "cmdlang", src + ext), os.path.join(d, dst + ext))


def pts_and_index(d):
    """A spatial index beside pts.shp, as other programs leave one."""
    open(d + "/pts.qix", "wb").write(b"SQT\x01qix of another program")


def second_example(d):
    """The page's second example (a new point layer of two wells) run once already in this folder."""
    page = open(os.path.join(DOCS, "command-language.html"), encoding="utf-8").read()
    body = dict(re.findall(r'<pre class="example" id="([^"]+)">(.*?)</pre>', page, re.S))["new-layer"]
    text = html.unescape(body).replace('"/data/', '"' + d + "/") + "\n"
    open(d + "/batch.lst", "w", encoding="utf-8").write(text)
    status, err = run(d, ["batch.lst", "EXIT"], QUESTION_LIMIT)
    check("second example, first run", status == 0, "%s %s" % (status, err))


def wells_kept(d):
    """The second run refused to make the layer again, kept the first run's wells and, as a command file
    runs on after a refused command, added its two wells to them."""
    got = shapes_and_records(d + "/wells.shp")
    return not isinstance(got, str) and [str(r[0]).strip() for r in got[1]] == ["W1", "W2", "W1", "W2"]


def side_files_of_roads(d):
    """roads (not loaded) with the files other programs leave beside a set: a .prj and a spatial index."""
    open(d + "/roads.prj", "w").write('GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984"]]')
    for ext in (".sbn", ".sbx"):
        open(d + "/roads" + ext, "wb").write(b"index of another program")


def only_roads_table(d):
    side_files_of_roads(d)
    for ext in (".shp", ".shx"):
        os.remove(d + "/roads" + ext)


def other_case_only(d):
    """Pts.shp loaded, pts.shp another file beside it."""
    copy_set(d, "wells50", "Pts")


def other_project(d):
    """A project file to open (the question comes first, and is answered Cancel)."""
    open(d + "/other.qvx", "w").close()


def pts_set_data(d):
    """SET DATA named pts.shp: that file was opened and written; Pts.shp is another file."""
    return records(d + "/pts.shp")[0][1] == "Lower" and \
        records(d + "/Pts.shp") == records(os.path.join(DATA, "cmdlang", "wells50.shp"))


# name, set-up, command file text (or None), command line, exit status, a text stderr must hold, and
# a check of the files (None: every file byte for byte as before, and pyshp reads the same features
# and records)
QUESTIONS = [
    ("OPEN PROJECT after an edit", other_project,
     "OPEN LAYER '{d}/pts.shp'\nDELETE FEATURE '{d}/pts.shp' 3\nOPEN PROJECT '{d}/other.qvx'\n",
     ["batch.lst", "EXIT"], 1,
     " *** Question in a batch run answered Cancel: Close Project Message Box: Would you like to save the "
     "changes in layer pts.shp to pts.shp and to a new project ? *** ", None),
    ("MAKE LAYER over an existing set named without .shp", pts_and_index,
     "MAKE LAYER \"{d}/pts\" AS POINT\n", ["batch.lst", "EXIT"], 1,
     " *** MAKE LAYER refused: {d}/pts.shp exists", None),
    ("MAKE LAYER over an existing set named with .shp", pts_and_index,
     "MAKE LAYER \"{d}/pts.shp\" AS POLYLINE\n", ["batch.lst", "EXIT"], 1,
     " *** MAKE LAYER refused: {d}/pts.shp exists", None),
    ("MAKE LAYER on the command line over a set with only its table left", lambda d: os.remove(d + "/roads.shp"),
     None, ["MAKE", "LAYER", "{d}/roads", "EXIT"], 1, " *** MAKE LAYER refused: {d}/roads.shx exists", None),
    ("the page's second example run twice", second_example, None, ["batch.lst", "EXIT"], 1,
     " *** MAKE LAYER refused: {d}/wells.shp exists", wells_kept),
    ("EXIT alone", None, None, ["EXIT"], 0, "", None),
    ("a command file that ends with EXIT, named alone on the command line", other_project,
     "OPEN LAYER '{d}/pts.shp'\nDELETE FEATURE '{d}/pts.shp' 3\nOPEN PROJECT '{d}/other.qvx' EXIT\n",
     ["batch.lst"], 1, " *** Question in a batch run answered Cancel: Close Project Message Box: ", None),
    ("SAVE LAYER AS over another set that is not loaded", side_files_of_roads,
     "OPEN LAYER '{d}/pts.shp'\nDELETE FEATURE '{d}/pts.shp' 3\nSAVE LAYER '{d}/pts.shp' AS '{d}/roads.shp'\n",
     ["batch.lst", "EXIT"], 1, " *** SAVE LAYER AS refused: {d}/roads.shp exists", None),
    ("SAVE LAYER AS over a set with only its table left, named in another case", only_roads_table,
     "OPEN LAYER '{d}/pts.shp'\nSAVE LAYER '{d}/pts.shp' AS '{d}/Roads'\n",
     ["batch.lst", "EXIT"], 1, " *** SAVE LAYER AS refused: {d}/roads.dbf exists", None),
    ("MAKE LAYER of a loaded layer's path", None,
     "OPEN LAYER '{d}/pts.shp'\nMAKE LAYER '{d}/pts.shp' AS POLYGON\n",
     ["batch.lst", "EXIT"], 1, " *** MAKE LAYER refused: {d}/pts.shp is loaded as layer ", None),
    ("SET DATA of records the table does not have", None,
     "OPEN LAYER '{d}/pts.shp'\nSET DATA '{d}/pts.shp' 0 NAME=none\nSET DATA '{d}/pts.shp' 51 NAME=none EXIT\n",
     ["batch.lst", "EXIT"], 1, " *** SET DATA refused: {d}/pts.shp has no record 51 (records 1 to 50) *** ", None),
    ("DELETE FEATURE names a file in another letter case than the loaded layer's", other_case_only,
     "OPEN LAYER '{d}/Pts.shp'\nDELETE FEATURE '{d}/pts.shp' 3\nSAVE LAYER '{d}/pts.shp' EXIT\n",
     ["batch.lst", "EXIT"], 1, " *** No layer is loaded from {d}/pts.shp; the command did nothing *** ", None),
    ("SET DATA names a file in another letter case than the loaded layer's", other_case_only,
     "OPEN LAYER '{d}/Pts.shp'\nSAVE LAYER '{d}/Pts.shp'\nSET DATA '{d}/pts.shp' 1 NAME=Lower EXIT\n",
     ["batch.lst", "EXIT"], 0, "", pts_set_data),
]


def run_questions():
    for name, setup, lst, args, status, said, files in QUESTIONS:
        with tempfile.TemporaryDirectory() as d:
            fixture(d)
            if setup:
                setup(d)
            before = checksums(d)
            layers = {n: shapes_and_records(os.path.join(d, n)) for n in before if n.endswith(".shp")}
            if lst is not None:
                open(d + "/batch.lst", "w", encoding="utf-8").write(lst.format(d=d))
            got, err = run(d, [a.format(d=d) for a in args], QUESTION_LIMIT)
            name = "%s (%s)" % (name, PLATFORM)
            check(name + ": ends", got is not None, "no end within %d s" % QUESTION_LIMIT)
            check(name + ": exit status", got == status, "%s, stderr:\n%s" % (got, err))
            check(name + ": stderr", said.format(d=d) in err, err)
            if status == 0:
                check(name + ": no notice", not notices(err), err)
            if files is None:
                check(name + ": files byte for byte", checksums(d) == before, str(checksums(d)))
                check(name + ": pyshp reads the same layers",
                      all(shapes_and_records(os.path.join(d, n)) == v for n, v in layers.items()))
            else:
                check(name + ": files", files(d))


# ---- Text values in the table's code page ---------------------------------------------------------

def field_hex(dbf):
    return subprocess.run(["/usr/bin/python3", os.path.join(DATA, "tables", "dbf_fields_hex.py"), dbf],
                          capture_output=True, text=True, check=True).stdout.splitlines()


def run_code_pages():
    """SET DATA and ADD FEATURE store text in the table's page, as its raw bytes show; text the page
    cannot hold is refused and the table stays byte for byte."""
    for table, encoding in (("cp1252", "cp1252"), ("cp850", "cp850"), ("utf8", "utf-8")):
        for lst, line_bytes in (("utf-8", "utf-8"), ("a Windows-1252 command file", "cp1252")):
            if line_bytes == "cp1252" and table != "cp1252":
                continue
            with tempfile.TemporaryDirectory() as d:
                for n in os.listdir(os.path.join(DATA, "tables")):
                    if n.startswith(table + "."):
                        shutil.copy(os.path.join(DATA, "tables", n), d)
                dbf = os.path.join(d, table + ".dbf")
                before = field_hex(dbf)
                text = ("OPEN LAYER '{d}/{t}.shp'\nSET DATA '{d}/{t}.shp' 2 NAME=Zoë\n"
                        "ADD FEATURE '{d}/{t}.shp' 0 5 6 NAME=Zoë EXIT\n").format(d=d, t=table)
                open(d + "/batch.lst", "wb").write(text.encode(line_bytes))
                status, err = run(d, ["batch.lst", "EXIT"])
                name = "SET DATA and ADD FEATURE into %s from %s" % (table, lst)
                check(name + ": exit status", status == 0, "%s %s" % (status, err))
                after = field_hex(dbf)
                want = "Zoë".encode(encoding).hex()
                name_of = lambda line: line.split()[1]
                check(name + ": record 2", name_of(after[1]).startswith("NAME=" + want + "20"), after[1])
                check(name + ": record 4", len(after) == 4 and name_of(after[3]).startswith("NAME=" + want + "20"),
                      str(after))
                check(name + ": records 1 and 3 and the other fields of 2",
                      after[0] == before[0] and after[2] == before[2] and
                      after[1].split()[2:] == before[1].split()[2:], "%s\n%s" % (before, after))

        with tempfile.TemporaryDirectory() as d:
            for n in os.listdir(os.path.join(DATA, "tables")):
                if n.startswith(table + "."):
                    shutil.copy(os.path.join(DATA, "tables", n), d)
            before = checksums(d)
            text = "OPEN LAYER '{d}/{t}.shp'\nSET DATA '{d}/{t}.shp' 2 NAME=Łódź\nADD FEATURE '{d}/{t}.shp' 0 5 6 " \
                   "NAME=Ωmega EXIT\n"
            open(d + "/batch.lst", "w", encoding="utf-8").write(text.format(d=d, t=table))
            status, err = run(d, ["batch.lst", "EXIT"])
            name = "text that %s cannot hold" % table
            if table == "utf8":
                check(name + ": UTF-8 holds every character", status == 0, err)
                continue
            check(name + ": exit status", status == 1, "%s %s" % (status, err))
            check(name + ": notice", "Value Łódź of Field NAME cannot be written in the code page" in err and
                  "Value Ωmega of Field NAME cannot be written in the code page" in err, err)
            check(name + ": table byte for byte", checksums(d) == before, str(checksums(d)))


if PLATFORM == "offscreen":
    run_examples()
    run_faults()
    run_code_pages()
    run_evil_names()
run_questions()
finish("batch runs ok")
