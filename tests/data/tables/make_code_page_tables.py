#!/usr/bin/python3
"""Writes the code-page tables: one point layer per code page whose table holds the values an edit
must never touch (a 19-digit number, an overflow mark, an F field in its own format, blank numbers,
a valid date, a blank date and a date stored as 00000000) and accented names.

  cp1252.*  Windows-1252, named by its .cpg ("1252"), language driver byte 0
  cp850.*   OEM 850, named only by the language driver byte 0x02 (no .cpg)
  utf8.*    UTF-8, named by its .cpg ("UTF-8")

Points are written with python3-pyshp; the .dbf is written byte by byte here with struct, so every
stored byte is exactly the one listed below. Run: /usr/bin/python3 make_code_page_tables.py
"""
import os
import struct

import shapefile

FIELDS = [  # name, type, length, decimals
    ("NAME", "C", 20, 0),
    ("BIG", "N", 20, 0),
    ("MARK", "N", 12, 2),
    ("RATIO", "F", 12, 4),
    ("BLANKN", "N", 10, 0),
    ("DAY", "D", 8, 0),
    ("NODAY", "D", 8, 0),
]

ROWS = [  # NAME as text, the other fields as their stored bytes (right-aligned numbers)
    ("C\u00f3rdoba", "9007199254740993", "************", "2.5000", "", "20240131", "00000000"),
    ("S\u00e3o Gon\u00e7alo", "-1234567890123456789", "-12.50", "1.0000", "42", "", "00000000"),
    ("Z\u00fcrich", "12345678901234567", "7.00", "0.1250", "", "19991231", ""),
]

PAGES = [  # file name, Python codec, language driver byte, .cpg text or None
    ("cp1252", "cp1252", 0x00, "1252"),
    ("cp850", "cp850", 0x02, None),
    ("utf8", "utf-8", 0x00, "UTF-8"),
]


def field_bytes(value, ftype, length, codec):
    data = value.encode(codec) if ftype == "C" else value.encode("ascii")
    assert len(data) <= length, value
    if ftype in "NF":
        return data.rjust(length, b" ")
    return data.ljust(length, b" ")


def write_dbf(path, codec, driver):
    record_length = 1 + sum(f[2] for f in FIELDS)
    header_length = 32 + 32 * len(FIELDS) + 1
    out = bytearray(struct.pack("<BBBBIHH", 3, 124, 12, 15, len(ROWS), header_length, record_length))
    out += bytes(17) + bytes([driver]) + bytes(2)
    for name, ftype, length, decimals in FIELDS:
        out += name.encode("ascii").ljust(11, b"\0") + ftype.encode("ascii") + bytes(4)
        out += bytes([length, decimals]) + bytes(14)
    out += b"\r"
    for row in ROWS:
        out += b" "
        for value, (name, ftype, length, decimals) in zip(row, FIELDS):
            out += field_bytes(value, ftype, length, codec)
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, codec, driver, cpg in PAGES:
        base = os.path.join(here, name)
        w = shapefile.Writer(base, shapeType=shapefile.POINT)
        w.field("ID", "N", 5, 0)
        for r in range(len(ROWS)):
            w.point(float(r + 1), float(r + 1))
            w.record(r + 1)
        w.close()
        write_dbf(base + ".dbf", codec, driver)
        if cpg is not None:
            with open(base + ".cpg", "w") as f:
                f.write(cpg)
        elif os.path.exists(base + ".cpg"):
            os.remove(base + ".cpg")


if __name__ == "__main__":
    main()
