"""What the batch tests of the built program share: the list of failed checks, a run of the program
without leak reports, a command file run beside a folder, the checksums of a folder's files and the
command-language fixture (roads and pts)."""
import hashlib
import os
import shutil
import subprocess
import sys

LIMIT = 120  # seconds; a run takes a few under the sanitizers
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(name)
        print("FAIL: %s %s" % (name, detail))


def finish(passed_line):
    """Ends the script: status 1 with the count of failures, else the line that says all passed."""
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print(passed_line)


def run_program(vexil, folder, args, platform="offscreen", limit=LIMIT, env=None):
    """vexil with args in folder, on the platform (or in env as given); (status, standard error), the
    status None when the run did not end within limit seconds."""
    env = dict(env if env is not None else dict(os.environ, QT_QPA_PLATFORM=platform),
               ASAN_OPTIONS="detect_leaks=0")
    try:
        p = subprocess.run([vexil] + args, cwd=folder, env=env, capture_output=True, timeout=limit)
    except subprocess.TimeoutExpired:
        return None, ""
    return p.returncode, p.stderr.decode("utf-8", "replace")


def run_command_file(vexil, folder, lst):
    """The command file lst ({d} standing for folder) written beside folder and run as
    `vexil batch.lst EXIT` in it, so that the folder holds the layer's files alone."""
    path = os.path.join(folder, "..", "batch.lst")
    open(path, "w", encoding="utf-8").write(lst.format(d=folder))
    return run_program(vexil, folder, [path, "EXIT"])


def checksums(folder, skip=("batch.lst",)):
    """Every file of the folder but those in skip, with the SHA-256 of its bytes."""
    return {n: hashlib.sha256(open(os.path.join(folder, n), "rb").read()).hexdigest()
            for n in sorted(os.listdir(folder)) if n not in skip}


def command_fixture(data, folder):
    """roads = lines3 (polylines: feature 1 of three parts, 2 and 3 of one part of two vertices;
    fields ID and NAME), pts = wells50 (50 points; ID N 10, NAME C 20, DEPTH N 8.2)."""
    for src, dst in (("lines3", "roads"), ("wells50", "pts")):
        for ext in (".shp", ".shx", ".dbf"):
            shutil.copy(os.path.join(data, "cmdlang", src + ext), os.path.join(folder, dst + ext))
