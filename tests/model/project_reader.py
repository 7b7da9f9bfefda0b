#!/usr/bin/python3
"""An independent reader of the .qvx project file, written from the file layout alone.

Usage: project_reader.py [--flat] FILE
Prints the file's fields as JSON on standard output, or with --flat one "key=value" line per field
(nested keys joined with ".", list items by index, numbers in their shortest exact form). The layout: little-endian, no padding; Byte
unsigned 8 bits, Long signed 32 bits, Single/Double IEEE 754; a length-prefixed string is a Long
count followed by that many bytes; an RGB triplet is three bytes red, green, blue. Fields behind a
version gate are read only when the version allows it.
"""
import json
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("truncated at byte %d (wanted %d)" % (self.pos, n))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def byte(self):
        return self.take(1)[0]

    def long(self):
        return struct.unpack("<i", self.take(4))[0]

    def single(self):
        return struct.unpack("<f", self.take(4))[0]

    def double(self):
        return struct.unpack("<d", self.take(8))[0]

    def text(self):
        n = self.long()
        return self.take(n).decode("latin-1") if n > 0 else ""

    def rgb(self):
        return list(self.take(3))

    def at_end(self):
        return self.pos >= len(self.data)


def round_half_even(x):
    return round(x)  # Python rounds halves to the even neighbour


def read_layer(r, version):
    layer = {}
    layer["Name"] = r.text()
    layer["Path"] = r.text()
    c = r.long()
    layer["SavedCount"] = c
    layer["SelBits"] = list(r.take(round_half_even((c + 7) / 8) + 1))
    layer["Visible"], layer["ScaleMode"] = r.byte(), r.byte()
    layer["MinScale"], layer["MaxScale"] = r.double(), r.double()
    layer["ShowVertices"], layer["VertexSize"] = r.byte(), r.byte()
    layer["ClassField"], layer["ClassLast"] = 0, 0
    if version > 3.9:
        layer["ClassField"], layer["ClassLast"] = r.long(), r.long()
    classes = []
    for _ in range(layer["ClassLast"] + 1):
        cl = {"PenRgb": r.rgb(), "FillRgb": r.rgb(), "DrawMode": r.byte(), "PenStyle": r.byte(),
              "PenWidth": r.byte(), "FillStyle": r.byte(), "Value": ""}
        if version > 3.9:
            cl["Value"] = r.text()
        classes.append(cl)
    layer["Classes"] = classes
    layer["Selectable"] = r.byte()
    layer["SelPenRgb"], layer["SelFillRgb"] = r.rgb(), r.rgb()
    for name in ("SelDrawMode", "SelPenStyle", "SelPenWidth", "SelFillStyle", "Editable"):
        layer[name] = r.byte()
    layer["EditPenRgb"], layer["EditFillRgb"] = r.rgb(), r.rgb()
    for name in ("EditDrawMode", "EditPenStyle", "EditVertexWidth", "EditPenWidth", "EditFillStyle",
                 "ShowLabels"):
        layer[name] = r.byte()
    layer["LabelField"] = r.long()
    layer["LabelFontName"] = r.text()
    layer["LabelBold"], layer["LabelItalic"], layer["LabelSize"] = r.byte(), r.byte(), r.byte()
    layer["LabelRgb"] = classes[0]["PenRgb"]
    if version > 3.91:
        layer["LabelRgb"] = r.rgb()
    layer["LabelForceSize"], layer["LabelScaleWithMap"], layer["LabelRefScale"] = 0, 0, 0.0
    if version > 4.0:
        layer["LabelForceSize"], layer["LabelScaleWithMap"] = r.byte(), r.byte()
        layer["LabelRefScale"] = r.double()
    layer["LabelScaleMode"] = r.byte()
    layer["LabelMinScale"], layer["LabelMaxScale"] = r.double(), r.double()
    layer["UseNetFactor"] = r.byte()
    layer["NetFactorField"] = r.long()
    layer["NetPenRgb"], layer["NetFillRgb"] = r.rgb(), r.rgb()
    for name in ("NetDrawMode", "NetPenStyle", "NetPenWidth", "NetFillStyle", "HyperlinkOn"):
        layer[name] = r.byte()
    layer["HyperlinkField"] = r.long()
    layer["HyperlinkMode"] = r.byte()
    layer["HyperlinkProgram"] = r.text()
    layer["Show3D"] = r.byte()
    layer["FixedHeight"], layer["HeightField"] = r.long(), r.long()
    layer["HeightSource"], layer["HeightScaleMode"] = r.byte(), r.byte()
    layer["Extent"] = [r.single() for _ in range(4)]
    layer["ScriptPeriod"] = r.byte()
    layer["RecordScript"], layer["StartScriptUrl"] = r.text(), r.text()
    return layer


def read_project(data):
    r = Reader(data)
    p = {}
    version = r.double()
    p["Version"] = version
    if version < 1.17:
        raise ValueError("old version %r" % version)
    n = r.long()
    p["LayerCount"] = n
    p["Reserved"] = r.double()
    p["PixelsWide"], p["PixelsHigh"] = r.long(), r.long()
    p["Left"], p["Top"], p["Right"], p["Bottom"] = (r.double() for _ in range(4))
    p["Projection"] = None
    if version > 3.6:
        p["Projection"] = list(r.take(8))
    elif version > 1.17:
        p["Projection"] = [r.byte()]
    p["Layers"] = [read_layer(r, version) for _ in range(n)]
    p["Systems"] = []
    p["Shifts"] = []
    if not r.at_end():
        u = r.long()
        p["SystemCount"] = u
        for _ in range(u):
            s = {"Name": r.text(), "Code": r.text()}
            for name in ("SemiMajor", "SemiMinor", "InvFlattening", "FalseEasting", "FalseNorthing",
                         "CentralMeridian", "ScaleFactor", "LatitudeOfOrigin"):
                s[name] = r.double()
            p["Systems"].append(s)
    if not r.at_end():
        u = r.long()
        p["ShiftCount"] = u
        for _ in range(u):
            p["Shifts"].append([r.double() for _ in range(7)])
    p["TrailingBytes"] = len(data) - r.pos
    return p


def flatten(prefix, value, out):
    if isinstance(value, dict):
        for k in sorted(value):
            flatten(prefix + "." + k if prefix else k, value[k], out)
    elif isinstance(value, list):
        out.append("%s.count=%d" % (prefix, len(value)))
        for i, v in enumerate(value):
            flatten("%s.%d" % (prefix, i), v, out)
    else:
        out.append("%s=%s" % (prefix, repr(value) if isinstance(value, float) else value))


def main():
    args = sys.argv[1:]
    flat = args and args[0] == "--flat"
    with open(args[-1], "rb") as f:
        data = f.read()
    project = read_project(data)
    if flat:
        lines = []
        flatten("", project, lines)
        sys.stdout.write("\n".join(lines) + "\n")
    else:
        json.dump(project, sys.stdout, indent=1, sort_keys=True)
        sys.stdout.write("\n")


if __name__ == "__main__":
    main()
