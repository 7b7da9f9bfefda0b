#pragma once
// A fixture for the DXF suites: the file-layer fixture of the editing suites (layer table, model
// host, map state, a temporary folder) with an empty message log, and helpers that write a DXF from
// its groups, import it, and read the shapefile set it made back feature by feature.
#include "../editing/editing_fixture.h"
#include "../support/recording_progress_panel.h"

#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "view/message_log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace exchange_test {

struct Xyz {
    double x = 0, y = 0, z = 0;
};

// One feature of an imported shapefile with its table record.
struct ReadFeature {
    std::vector<Xyz> points; // part 0
    long parts = 0;
    std::string id, layer, entity, text;
};

using RecordingPanel = testing_support::RecordingProgressPanel;

class DxfFixture : public editing_test::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        view::ClearMessageLog();
    }
    void TearDown() override {
        view::ClearMessageLog();
        FileLayerFixture::TearDown();
    }

    // Writes groups (code, value, code, value, ...) as lines ended by eol.
    std::string writeDxf(const std::string& name, const std::vector<std::string>& lines,
                         const std::string& eol = "\r\n") {
        std::string text;
        for (const std::string& l : lines)
            text += l + eol;
        const std::string path = dir.file(name);
        testing_support::writeFileText(path, text);
        return path;
    }

    // Reads the shapefile set beside path as a user layer; every feature with its record.
    std::vector<ReadFeature> readBack(const std::string& path) {
        model::AddLayerFromFile(model::ChangeFileExt(path, "shp"));
        EXPECT_EQ(model::LayerLoadResult, 0);
        std::vector<ReadFeature> out;
        if (model::LayerLoadResult != 0) return out;
        const long l = model::LayerCount;
        const model::LayerShpState& s = model::LayerTable[l].Shape;
        for (long f = 1; f <= s.FeatureCount; ++f) {
            const model::ShpFeature& sf = s.Features[static_cast<std::size_t>(f)];
            ReadFeature r;
            r.parts = sf.NumParts;
            if (!sf.Parts.empty()) {
                const model::ShpPart& p = sf.Parts[0];
                for (long k = 0; k < p.NumPoints; ++k)
                    r.points.push_back(
                        {p.Points[static_cast<std::size_t>(k)].X, p.Points[static_cast<std::size_t>(k)].Y,
                         static_cast<std::size_t>(k) < p.Z.size() ? p.Z[static_cast<std::size_t>(k)] : 0.0});
            }
            model::ReadDbfRecord(l, f - 1);
            r.id = model::GetDbfFieldText(l, 1);
            r.layer = model::GetDbfFieldText(l, 2);
            r.entity = model::GetDbfFieldText(l, 3);
            r.text = model::GetDbfFieldText(l, 4);
            out.push_back(r);
        }
        return out;
    }

    // Imports the DXF and reads the result back.
    std::vector<ReadFeature> importDxf(const std::string& path, long shapeType) {
        exchange::ImportDxfToShape(path, shapeType, &panel);
        EXPECT_EQ(exchange::DxfImportFailed, 0) << view::MessageLogText();
        return readBack(path);
    }

    bool logHas(const std::string& text) { return view::MessageLogText().find(text) != std::string::npos; }

    RecordingPanel panel;
};

inline std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

} // namespace exchange_test
