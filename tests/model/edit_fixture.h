#pragma once
// A fixture for the geometry edit suites: the layer fixture with a host that also keeps an edited
// vertex (as the map view does) and counts legend redraws, builders of features with M and Z values,
// and an exact comparison of two features.
#include "layer_fixture.h"
#include "model/extents.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace edit_test {

// One vertex with its M and Z value.
struct V {
    double x, y, m = 0, z = 0;
};
using PartVertices = std::vector<V>;

class EditHost : public layer_test::RecordingHost {
public:
    bool editActive = false;
    long editLayer = 0, editFeature = 0, editPart = 0, editVertex = 0;
    std::vector<long> legends;

    void shiftEditVertexIndex(long layer, long feature, long part, long index, int shift) override {
        model::ApplyEditVertexShift(editActive, editLayer, editFeature, editPart, editVertex, layer, feature,
                                    part, index, shift);
    }
    void DrawLayerLegendIcons(long layer) override { legends.push_back(layer); }
};

class EditFixture : public layer_test::LayerFixture {
protected:
    EditHost editHost;

    void SetUp() override {
        LayerFixture::SetUp();
        model::InstallModelHostRoles(&editHost);
    }

    // Appends a feature with parts of vertices carrying M and Z, through the builder kernel.
    long addVFeature(long layer, const std::vector<PartVertices>& parts) {
        model::AddNewFeature(layer);
        long f = model::LayerTable[layer].Shape.FeatureCount;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            model::AddPart(layer, f);
            for (const V& v : parts[p])
                model::AppendVertex(layer, f, static_cast<long>(p), v.x, v.y, v.m, v.z);
        }
        return f;
    }

    model::ShpPart& part(long layer, long f, long p) {
        return feature(layer, f).Parts[static_cast<std::size_t>(p)];
    }

    // The X of the first n vertices of a part.
    std::vector<double> xs(long layer, long f, long p) {
        std::vector<double> out;
        const model::ShpPart& pt = part(layer, f, p);
        for (long k = 0; k < pt.NumPoints && k < static_cast<long>(pt.Points.size()); ++k)
            out.push_back(pt.Points[static_cast<std::size_t>(k)].X);
        return out;
    }
};

// Every field of two features, doubles compared bit for bit; the text names the first difference.
inline std::string featureDifference(const model::ShpFeature& a, const model::ShpFeature& b) {
    std::ostringstream d;
    auto num = [&](const char* name, double x, double y) {
        if (std::memcmp(&x, &y, sizeof x) != 0 && d.tellp() == 0) d << name << ": " << x << " vs " << y;
    };
    auto lng = [&](const char* name, long x, long y) {
        if (x != y && d.tellp() == 0) d << name << ": " << x << " vs " << y;
    };
    lng("ShapeType", a.ShapeType, b.ShapeType);
    num("Xmin", a.Xmin, b.Xmin);
    num("Ymin", a.Ymin, b.Ymin);
    num("Xmax", a.Xmax, b.Xmax);
    num("Ymax", a.Ymax, b.Ymax);
    lng("NumPoints", a.NumPoints, b.NumPoints);
    lng("NumParts", a.NumParts, b.NumParts);
    num("Zmin", a.Zmin, b.Zmin);
    num("Zmax", a.Zmax, b.Zmax);
    num("Mmin", a.Mmin, b.Mmin);
    num("Mmax", a.Mmax, b.Mmax);
    lng("LabelValid", a.LabelValid, b.LabelValid);
    num("LabelX", a.LabelX, b.LabelX);
    num("LabelY", a.LabelY, b.LabelY);
    num("LabelAngle", a.LabelAngle, b.LabelAngle);
    lng("Parts.size", static_cast<long>(a.Parts.size()), static_cast<long>(b.Parts.size()));
    for (std::size_t p = 0; p < a.Parts.size() && p < b.Parts.size() && d.tellp() == 0; ++p) {
        const model::ShpPart &pa = a.Parts[p], &pb = b.Parts[p];
        lng("Start", pa.Start, pb.Start);
        lng("part NumPoints", pa.NumPoints, pb.NumPoints);
        lng("PartFlag", pa.PartFlag, pb.PartFlag);
        lng("Points.size", static_cast<long>(pa.Points.size()), static_cast<long>(pb.Points.size()));
        lng("M.size", static_cast<long>(pa.M.size()), static_cast<long>(pb.M.size()));
        lng("Z.size", static_cast<long>(pa.Z.size()), static_cast<long>(pb.Z.size()));
        for (std::size_t k = 0; k < pa.Points.size() && k < pb.Points.size(); ++k) {
            num("X", pa.Points[k].X, pb.Points[k].X);
            num("Y", pa.Points[k].Y, pb.Points[k].Y);
        }
        for (std::size_t k = 0; k < pa.M.size() && k < pb.M.size(); ++k)
            num("M", pa.M[k], pb.M[k]);
        for (std::size_t k = 0; k < pa.Z.size() && k < pb.Z.size(); ++k)
            num("Z", pa.Z[k], pb.Z[k]);
        if (d.tellp() != 0) d << " (part " << p << ")";
    }
    return d.str();
}

} // namespace edit_test
