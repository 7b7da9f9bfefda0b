#pragma once
// The independent check of layers that were moved, rotated and scaled and then saved: pyshp reads
// the original and the saved file, shapely.affinity translates, rotates (radians) and scales each
// part of the original about a pivot, and every coordinate must agree to 1e-9 with Z and M as they
// were.
#include "test_support.h"

#include <sstream>
#include <string>

namespace testing_support {

struct AffineTransform {
    double dx = 0, dy = 0; // translated first
    double px = 0, py = 0; // the pivot of the rotation and the scaling
    double angle = 0;      // radians, counter-clockwise
    double sx = 1, sy = 1; // scaled last
};

// Prints whether the coordinates agree, Z stayed and M stayed, then the worst difference.
inline constexpr const char* AffineOracleScript = R"(import sys, shapefile
from shapely.geometry import MultiPoint
from shapely import affinity
src, out = shapefile.Reader(sys.argv[1]), shapefile.Reader(sys.argv[2])
dx, dy, px, py, a, sx, sy = map(float, sys.argv[3:10])
worst, same_z, same_m = 0.0, True, True
for s, o in zip(src.shapes(), out.shapes()):
    assert len(s.points) == len(o.points) and list(s.parts) == list(o.parts)
    parts = list(s.parts) + [len(s.points)]
    for k in range(len(parts) - 1):
        pts = [tuple(p[:2]) for p in s.points[parts[k]:parts[k + 1]]]
        g = affinity.translate(MultiPoint(pts), dx, dy)
        g = affinity.rotate(g, a, origin=(px, py), use_radians=True)
        g = affinity.scale(g, sx, sy, origin=(px, py))
        for p, q in zip([pt.coords[0] for pt in g.geoms], o.points[parts[k]:parts[k + 1]]):
            worst = max(worst, abs(p[0] - q[0]), abs(p[1] - q[1]))
    if hasattr(s, 'z'):
        same_z = same_z and list(s.z) == list(o.z)
    if sys.argv[10] == 'm':
        same_m = same_m and list(s.m) == list(o.m)
print(worst < 1e-9, same_z, same_m, worst)
)";

// Runs the check in dir on original and saved; checkM compares the M values too. The output starts
// with "True True True " when everything agrees.
inline std::string runAffineOracle(const TempDir& dir, const std::string& original, const std::string& saved,
                                   const AffineTransform& t, bool checkM, int* exitCode) {
    const std::string script = dir.file("affine_oracle.py");
    writeFileText(script, AffineOracleScript);
    std::ostringstream args;
    args.precision(17);
    args << t.dx << " " << t.dy << " " << t.px << " " << t.py << " " << t.angle << " " << t.sx << " " << t.sy
         << " " << (checkM ? "m" : "-");
    return runCommand("/usr/bin/python3 " + script + " " + original + " " + saved + " " + args.str(),
                      exitCode);
}

} // namespace testing_support
