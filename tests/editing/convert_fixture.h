#pragma once
// A fixture for the conversion suites: layers with a real table in a temporary folder, rows written
// and read as texts, and the vertices of a feature with the M and Z its layer holds.
#include "editing_fixture.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/path_services.h"

#include <ostream>
#include <string>
#include <vector>

namespace edit_test {

inline bool operator==(const V& a, const V& b) {
    return a.x == b.x && a.y == b.y && a.m == b.m && a.z == b.z;
}
inline std::ostream& operator<<(std::ostream& out, const V& v) {
    return out << "(" << v.x << " " << v.y << " m" << v.m << " z" << v.z << ")";
}

} // namespace edit_test

namespace editing_test {

using edit_test::PartVertices;

struct FieldSpec {
    const char* name;
    char type;
    int length;
    int decimals = 0;
};

class ConvertFixture : public FileLayerFixture {
protected:
    // A visible loaded layer of the working type whose table (the given fields, no rows) lies in
    // the temporary folder beside its path.
    long tableLayer(long shapeType, const std::string& name, const std::vector<FieldSpec>& fields) {
        const long i = addPathLayer(shapeType, dir.file(name));
        model::InitDbfHeader(i);
        for (const FieldSpec& f : fields)
            model::AddDbfField(i, f.name, std::string(1, f.type), f.length, f.decimals);
        model::WriteDbfHeader(i, model::LayerTable[i].Path);
        model::CloseDbf(i);
        model::OpenDbf(i, model::LayerTable[i].Path);
        EXPECT_EQ(model::DbfError, 0);
        return i;
    }

    // Appends a row with the given field values (fields 1..n).
    void appendRow(long layer, const std::vector<std::string>& values) {
        const long r = model::LayerTable[layer].Table.RecordCount;
        model::AppendBlankRecord(layer, r);
        for (std::size_t k = 0; k < values.size(); ++k)
            model::SetFieldValue(layer, static_cast<int>(k) + 1, values[k]);
        model::CommitDbfRecord(layer, r);
    }

    // The trimmed texts of the row of feature f.
    std::vector<std::string> row(long layer, long f) {
        model::ReadDbfRecord(layer, f - 1);
        std::vector<std::string> out;
        for (int k = 1; k <= model::LayerTable[layer].Table.FieldCount; ++k) {
            std::string t = model::GetDbfFieldText(layer, k);
            t.erase(0, t.find_first_not_of(' '));
            t.erase(t.find_last_not_of(' ') + 1);
            out.push_back(t);
        }
        return out;
    }

    // The live vertices of every counted part, with the M and Z arrays the layer's type keeps.
    std::vector<PartVertices> vertices(long layer, long f) {
        std::vector<PartVertices> out;
        const model::ShpFeature& feat = feature(layer, f);
        for (long p = 0; p < feat.NumParts; ++p) {
            const model::ShpPart& pt = feat.Parts[static_cast<std::size_t>(p)];
            PartVertices part;
            for (long k = 0; k < pt.NumPoints; ++k) {
                const auto u = static_cast<std::size_t>(k);
                part.push_back(V{pt.Points[u].X, pt.Points[u].Y, u < pt.M.size() ? pt.M[u] : 0,
                                 u < pt.Z.size() ? pt.Z[u] : 0});
            }
            out.push_back(part);
        }
        return out;
    }

    void closeTables() {
        for (long i = 1; i <= model::LayerCount; ++i)
            model::CloseDbf(i);
    }
};

} // namespace editing_test
