#!/usr/bin/python3
"""Command lines run by the built program in a command file, each on a fresh copy of test data.

Every line either does what it says or is refused: a refused line says why on one line (a notice, so
the batch ends with status 1), and leaves every file byte for byte as it was. Lines that only replay what a
window showed are accepted and change nothing. Values cut or marked to fit their field are stored as
the warning line says (read back with pyshp), and the warning makes the status 1.

Usage: command_lines_test.py <vexil> <tests/data folder> [offscreen|xcb]
"""
import os
import sys
import tempfile
import unicodedata

import shapefile

from batch_harness import check, checksums, command_fixture, finish, run_program

VEXIL, DATA = (os.path.realpath(p) for p in sys.argv[1:3])
PLATFORM = sys.argv[3] if len(sys.argv) > 3 else "offscreen"


def fixture(d):
    command_fixture(DATA, d)


def run(d, args, env=None):
    status, err = run_program(VEXIL, d, args, PLATFORM, env=env)
    # The log is the program's own: no line of the platform plugin's about window calls it ignores.
    check("no platform plugin lines in the log", "This plugin does not support" not in err, err)
    return status, err


def run_lines(d, lines):
    """The lines between opening both layers and saving them, as a command file."""
    text = "OPEN LAYER '{d}/pts.shp'\nOPEN LAYER '{d}/roads.shp'\n" + "\n".join(lines) + \
        "\nSAVE LAYER '{d}/pts.shp'\nSAVE LAYER '{d}/roads.shp'\n"
    open(d + "/batch.lst", "w", encoding="utf-8").write(text.replace("{d}", d))
    return run(d, ["batch.lst", "EXIT"])



def notices(stderr):
    """The notices of the commands, without the run's closing line."""
    return [line for line in stderr.splitlines()
            if line.startswith(" *** ") and "has been executed with errors" not in line]


# ---- Lines that cannot be carried out as written -------------------------------------------------

# the line, the reason its one notice gives
REFUSED = [
    ("DELETE FEATURE '{d}/pts.shp' 9999", "DELETE FEATURE refused: {d}/pts.shp has no feature 9999 (features 1 to 50)"),
    ("DELETE FEATURE '{d}/pts.shp' -1", "DELETE FEATURE refused: {d}/pts.shp has no feature -1 (features 1 to 50)"),
    ("DELETE FEATURE '{d}/pts.shp' 50.4", "DELETE FEATURE refused: {d}/pts.shp has no feature 50.4"),
    ("DELETE FEATURE '{d}/pts.shp' 1e12", "DELETE FEATURE refused: {d}/pts.shp has no feature 1e12"),
    ("ADD FEATURE '{d}/pts.shp' 0 5", "ADD FEATURE refused: 5 words where the command is ADD FEATURE layer part x y"),
    ("ADD FEATURE '{d}/pts.shp' 1 5 6", "ADD FEATURE refused: a new feature has part 0 only, not part 1"),
    ("ADD FEATURE '{d}/pts.shp' 0 5 6 NAME=new DEPT=4", "ADD FEATURE refused: {d}/pts.shp has no field DEPT"),
    ("ADD VERTEX '{d}/roads.shp' 9999 0 1 2", "ADD VERTEX refused: {d}/roads.shp has no feature 9999 (features 1 to 3)"),
    ("ADD VERTEX '{d}/roads.shp' 1 7 1 2", "ADD VERTEX refused: feature 1 of {d}/roads.shp has no part 7 (parts 0 to 2)"),
    ("ADD VERTEX '{d}/pts.shp' 3 0 1 2", "ADD VERTEX refused: feature 3 of {d}/pts.shp is a point"),
    ("REMOVE LAYER '{d}/pts.shp' now", "REMOVE LAYER refused: 4 words where the command is REMOVE LAYER layer"),
    ("ADD FIELD '{d}/pts.shp' NAME C 30 0", "ADD FIELD refused: {d}/pts.shp has a field NAME already (C 20 0)"),
    ("ADD FIELD '{d}/pts.shp' depth N 8 3", "ADD FIELD refused: {d}/pts.shp has a field DEPTH already (N 8 2)"),
    ("SET DATA '{d}/pts.shp' 1 NOSUCH=1", "SET DATA refused: {d}/pts.shp has no field NOSUCH"),
    ("SET DATA '{d}/pts.shp' 1 NAME=changed NOSUCH=1", "SET DATA refused: {d}/pts.shp has no field NOSUCH"),
    ("SET DATA '{d}/pts.shp' 1 NAME Mill", "SET DATA refused: the word NAME is no FIELD=value"),
    ("SET DATA '{d}/pts.shp' 1", "SET DATA refused: 4 words where the command is SET DATA layer record FIELD=value"),
    ("SET DATTA '{d}/pts.shp' 1 NAME=x", "SET DATTA refused: the object word after SET is DATA or VERTEX"),
    ("MOVELEN FEATURE '{d}/roads.shp' 1 0 0 0 5 5 0 0", "MOVELEN FEATURE refused: the object word after MOVELEN is VERTEX"),
    ("FROBNICATE '{d}/pts.shp' 1", "FROBNICATE refused: FROBNICATE is no verb of the command language"),
    ("DELETE", "DELETE refused: a command has a verb, an object word and what they act on"),
    ("SAVE PROJECT '{d}/p.qvx'", "SAVE PROJECT refused: a command does not save the project"),
    ("DELETE PART '{d}/roads.shp' 2 1", "DELETE PART refused: feature 2 of {d}/roads.shp has no part 1 (parts 0 to 0)"),
    ("DELETE VERTEX '{d}/roads.shp' 2 0 5",
     "DELETE VERTEX refused: part 0 of feature 2 of {d}/roads.shp has no vertex 5 (vertices 0 to 1)"),
    ("SENDPART FRONT '{d}/roads.shp' 1 2", "SENDPART FRONT refused: part 2 is the last of feature 1"),
    ("SENDPART BACK '{d}/roads.shp' 1 0", "SENDPART BACK refused: part 0 is the first of feature 1"),
    ("MOVETO VERTEX '{d}/roads.shp' 2 0 0 50 50 0 0 MOVETO VERTEX '{d}/roads.shp' 9 0 0 60 60 0 0",
     "MOVETO VERTEX refused: {d}/roads.shp has no feature 9 (features 1 to 3)"),
    ("MOVETO VERTEX '{d}/roads.shp' 2 0 0 50 50 0 0 MOVETO VERTEX '{d}/roads.shp' 3 0",
     "MOVETO VERTEX refused: 15 words where each MOVETO VERTEX group has 10"),
    ("MAKE LAYER '{d}/new' POLYGON", "MAKE LAYER refused: the words after the path are AS and a layer type"),
    ("MAKE LAYER '{d}/new' AS POLYGONZ", "Making New POLYGONZ Layer has been canceled, POLYGONZ is no layer type"),
    ("SAVE LAYER '{d}/pts.shp' TO '{d}/other.shp'", "SAVE LAYER refused: the words after the layer are AS and a path"),
    ("OPEN LAYER '{d}/missing.shp'", "OPEN LAYER refused: there is no file {d}/missing.shp"),
    ("OPEN PROJECT '{d}/missing'", "OPEN PROJECT refused: there is no file {d}/missing.qvx"),
    ("INVERT PART '{d}/nosuch.shp' 1 0", "No layer is loaded from {d}/nosuch.shp; the command did nothing"),
    ("MOVETO VERTEX '{d}/roads.shp' 2 0 0 abc 50 0 0", "The word abc is no number; nothing was changed"),
    ("SET DATA '{d}/pts.shp' 1 DEPTH=deep", "The word deep is no number; nothing was changed"),
    ("SET DATA '{d}/pts.shp' 1 DEPTH=1.5m", "The word 1.5m is no number; nothing was changed"),
    ("DELETE FEATURE '{d}/pts.shp' two", "The word two is no number; nothing was changed"),
    # A record is a whole number, as a feature is: 2.5 is no record, never record 3.
    ("SET DATA '{d}/pts.shp' 2.5 NAME=Half", "The word 2.5 is no whole number; nothing was changed"),
    ("SET DATA '{d}/pts.shp' 0.7 NAME=Half", "The word 0.7 is no whole number; nothing was changed"),
    ("ADD FIELD '{d}/pts.shp' WIDTH N 10.5 0", "ADD FIELD refused: the length 10.5 is no whole number"),
    ("ADD FIELD '{d}/pts.shp' WIDTH N 10 1.5", "ADD FIELD refused: the decimal count 1.5 is no whole number"),
    # Where an unclosed quote meant its value to end cannot be told.
    ("SET DATA '{d}/pts.shp' 1 \"NAME=unclosed DEPTH=2",
     "SET DATA refused: a quote opened in the line is not closed; nothing was changed"),
]


def run_refused():
    """The whole table as one command file: each line logs exactly its reason (one notice, which alone
    makes a batch's status 1), the file runs on after it, and no file changes."""
    with tempfile.TemporaryDirectory() as d:
        fixture(d)
        before = checksums(d)
        status, err = run_lines(d, [line for line, _ in REFUSED])
        name = "refused lines (%s)" % PLATFORM
        check(name + ": ends", status is not None)
        check(name + ": status", status == 1, "%s\n%s" % (status, err))
        said = notices(err)
        check(name + ": one line each", len(said) == len(REFUSED), "\n".join(said))
        for (line, reason), got in zip(REFUSED, said):
            check("%s (%s): the reason" % (line.replace("{d}/", ""), PLATFORM), reason.replace("{d}", d) in got, got)
        check(name + ": no internal name", "ArgStrExecute" not in err, err)
        check(name + ": files byte for byte", checksums(d) == before, str(checksums(d)))
        check(name + ": the run went on to its last line, which had nothing to save",
              "Layer roads.shp has no changes to save" in err and "Save Layer roads.shp" not in err, err)


# ---- Lines that are carried out ------------------------------------------------------------------

def records(path):
    return [list(r) for r in shapefile.Reader(path).records()]


def pts_records_unchanged(d):
    return records(d + "/pts.shp") == records(os.path.join(DATA, "cmdlang", "wells50.shp"))


def obrien(d):
    got = records(d + "/pts.shp")[1]
    return got == [2, "O'Brien Street", 3.0] or got


def quoted_double_quotes(d):
    got = records(d + "/pts.shp")[2][1]
    return got == 'the "old" well' or got


def emptied(d):
    got = records(d + "/pts.shp")
    want = records(os.path.join(DATA, "cmdlang", "wells50.shp"))
    return (got[0][1:] == ["", None] and got[1] == want[1]) or got[:2]


# the lines, the status, the check of the files (True when they are right)
DONE = [
    ("replay-only lines", ["ZOOM 1 2 3 4", "SELECT FEATURES '{d}/pts.shp' 1", "SET VERTEX 3"], 0,
     pts_records_unchanged),
    ("ADD FIELD of a field the table has as asked", ["ADD FIELD '{d}/pts.shp' NAME C 20 0"], 0,
     pts_records_unchanged),
    ("an apostrophe inside double quotes",
     ["SET DATA '{d}/pts.shp' 2 \"NAME=O'Brien Street\" DEPTH=3"], 0, obrien),
    ("double quotes inside single quotes", ["SET DATA '{d}/pts.shp' 3 'NAME=the \"old\" well'"], 0,
     quoted_double_quotes),
    ("REMOVE LAYER ending the file", ["REMOVE LAYER '{d}/roads.shp' EXIT"], 0, pts_records_unchanged),
    ("NAME=\"\" empties the field, NAME= leaves it",
     ["SET DATA '{d}/pts.shp' 1 NAME=\"\" DEPTH=\"\"", "SET DATA '{d}/pts.shp' 2 NAME="], 0, emptied),
]


def run_done():
    for name, lines, status, files in DONE:
        with tempfile.TemporaryDirectory() as d:
            fixture(d)
            got, err = run_lines(d, lines)
            name = "%s (%s)" % (name, PLATFORM)
            check(name + ": status", got == status, "%s\n%s" % (got, err))
            check(name + ": no notice", not notices(err), err)
            verdict = files(d)
            check(name + ": files", verdict is True, str(verdict))


# ---- Values that do not fit their field ----------------------------------------------------------

def cp1258_table(d):
    """names: one point, NAME C 10, its table in Windows-1258 (the .cpg says so)."""
    w = shapefile.Writer(d + "/names", shapeType=shapefile.POINT, encoding="ascii")
    w.field("NAME", "C", 10)
    w.point(1, 2)
    w.record("x")
    w.close()
    open(d + "/names.cpg", "w").write("1258")


def run_fits():
    with tempfile.TemporaryDirectory() as d:
        fixture(d)
        status, err = run_lines(d, ["SET DATA '{d}/pts.shp' 1 ID=123456789012 \"NAME=A very long name for a well\""])
        name = "values too wide (%s)" % PLATFORM
        check(name + ": status", status == 1, "%s\n%s" % (status, err))
        check(name + ": one line each", notices(err) == [
            " *** Value 123456789012 does not fit Field ID (length 10) of Layer pts.shp, stored as **********, "
            "which other programs read as no number *** ",
            " *** Value A very long name for a well of Field NAME does not fit its 20 bytes in Layer pts.shp : "
            "stored as \"A very long name for\", \" a well\" left out *** "], err)
        got = records(d + "/pts.shp")[0]
        check(name + ": stored as said", got == [None, "A very long name for", 1.5], str(got))

    with tempfile.TemporaryDirectory() as d:
        cp1258_table(d)
        open(d + "/batch.lst", "w", encoding="utf-8").write(
            "OPEN LAYER '{d}/names.shp'\nSET DATA '{d}/names.shp' 1 \"NAME=Lê Thị Hồng\"\n"
            "SAVE LAYER '{d}/names.shp'\n".replace("{d}", d))
        status, err = run(d, ["batch.lst", "EXIT"])
        name = "a Windows-1258 text cut before a tone mark (%s)" % PLATFORM
        check(name + ": status", status == 1, "%s\n%s" % (status, err))
        check(name + ": the warning", notices(err) == [
            " *** Value Lê Thị Hồng of Field NAME does not fit its 10 bytes in Layer names.shp : stored as "
            "\"Lê Thị H\", \"ồng\" left out *** "], err)
        raw = shapefile.Reader(d + "/names.shp", encoding="cp1258").record(0)[0]
        check(name + ": stored whole characters", unicodedata.normalize("NFC", raw) == "Lê Thị H", repr(raw))


# ---- A command file without line ends --------------------------------------------------------------

def run_long_line():
    """A sparse gigabyte without a line end is refused after its first 16 MiB, not read into memory."""
    with tempfile.TemporaryDirectory() as d:
        with open(d + "/big.lst", "wb") as f:
            f.write(b"OPEN LAYER ")
            f.truncate(1 << 30)
        status, err = run(d, ["big.lst", "EXIT"])
        name = "a command file of one line of a gigabyte"
        check(name + ": refused", status == 1 and "has a line longer than 16 MiB" in err, "%s\n%s" % (status, err))


# ---- A batch where no display is set ---------------------------------------------------------------

def run_without_display():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["QT_QPA_PLATFORM"] = ""
    with tempfile.TemporaryDirectory() as d:
        fixture(d)
        open(d + "/edit.lst", "w").write("OPEN LAYER '%s/pts.shp'\nDELETE FEATURE '%s/pts.shp' 4 EXIT\n" % (d, d))
        status, err = run(d, ["edit.lst", "EXIT"], env)
        check("a batch without a display: status", status == 0, "%s\n%s" % (status, err))
        check("a batch without a display: the edit is saved",
              shapefile.Reader(d + "/pts.shp").shape(3).shapeType == shapefile.NULL)
        status, err = run(d, [], env)
        check("no display and no batch: status", status == 1, "%s\n%s" % (status, err))
        check("no display and no batch: says so", "No display to show the window on" in err, err)


run_refused()
run_done()
run_long_line()
if PLATFORM == "offscreen":
    run_fits()
    run_without_display()
finish("command lines ok")
