#!/usr/bin/python3
"""Prints every record of a .dbf as its raw field bytes, one line per record:
"<deletion byte hex> NAME=<hex> BIG=<hex> ...". The tests compare these lines before and after an
edit, so every byte the user did not change is checked as it is stored.
Usage: /usr/bin/python3 dbf_fields_hex.py table.dbf"""
import struct
import sys

with open(sys.argv[1], "rb") as f:
    data = f.read()
count, header_length, record_length = struct.unpack("<IHH", data[4:12])
fields = []
pos = 32
while data[pos] != 0x0D:
    name = data[pos:pos + 11].split(b"\0")[0].decode("ascii")
    fields.append((name, data[pos + 16]))
    pos += 32
for r in range(count):
    rec = data[header_length + r * record_length:header_length + (r + 1) * record_length]
    parts, at = ["%02x" % rec[0]], 1
    for name, length in fields:
        parts.append("%s=%s" % (name, rec[at:at + length].hex()))
        at += length
    print(" ".join(parts))
