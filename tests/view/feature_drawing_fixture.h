#pragma once
// Map drawing on the off-screen canvas: a clean layer table, table module and drawing layer, a map
// window set directly (left, top, units per pixel, scale), and layers built in a temporary folder
// with their dBASE tables.
#include "../support/test_support.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "platform/gdi/gdi_qt.h"
#include "view/drawing_layer.h"
#include "view/drawing_objects.h"
#include "view/image_codecs.h"
#include "view/labels.h"
#include "view/map_view_state.h"
#include "view/mask_layers.h"
#include "view/screen_metrics.h"
#include "view/view3d.h"

#include "reference_image.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace drawing_testing {

using Ring = std::vector<model::ShpPoint>;
using Feature = std::vector<Ring>; // parts
inline constexpr platform::COLORREF kWhite = 0xFFFFFF;

struct Field {
    std::string name;
    char type;
    int length;
    int decimals;
};

class DrawingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        view::setScreenMetrics(&metrics96);
        model::ClearDbfModule();
        model::ClearShapeLayerFiles();
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::InitSelBitMasks();
        view::ClearMapViewState();
        view::ClearView3DState();
        view::ClearDrawingLayer();
        view::ClearLabels();
        view::ClearMaskLayers();
        view::ClearImageCodecs();
        view::MapViewState.DrawTarget = view::OutputImage;
    }
    void TearDown() override {
        view::ClearPicturesAndDrawingObjects();
        model::ClearDbfModule();
        model::ClearShapeLayerFiles();
        view::ClearMapViewState();
        view::setScreenMetrics(nullptr);
        model::LayerCount = 0;
        model::LayerTable = model::OffsetArray<model::LayerRecord>(model::FirstTempLayer, 0);
    }

    // A white canvas of w x h pixels showing the map from (left, top) at upp map units per pixel.
    void canvas(int w, int h, double left, double top, double upp, double scale = 1000) {
        view::CreateGrphCanvas(w, h);
        auto& s = view::MapViewState;
        s.UnitsPerPixel = upp;
        s.MapWindowExtent = {left, left + w * upp, top, top - h * upp};
        s.VisibleExtent = {left, left + w * upp, top, top - h * upp};
        s.MapScale = scale;
        view::ResetGrphStyleCache();
    }
    QImage& image() { return *platform::imageOfDC(view::GrphCanvasDC); }
    platform::COLORREF at(int x, int y) { return platform::GetPixel(view::GrphCanvasDC, x, y); }
    int count(platform::COLORREF c) {
        int n = 0;
        for (int y = 0; y < image().height(); ++y)
            for (int x = 0; x < image().width(); ++x)
                n += at(x, y) == c;
        return n;
    }
    int inked() { return image().width() * image().height() - count(kWhite); }
    QRect ink() {
        QRect r;
        for (int y = 0; y < image().height(); ++y)
            for (int x = 0; x < image().width(); ++x)
                if (at(x, y) != kWhite) r |= QRect(x, y, 1, 1);
        return r;
    }
    // Compares the canvas with its reference and leaves it in rendering-output/ for a reviewer.
    void expectReference(const std::string& name) {
        const std::filesystem::path out = std::filesystem::current_path() / "rendering-output";
        std::filesystem::create_directories(out);
        image().save(QString::fromStdString((out / (name + ".png")).string()));
        // Text is drawn smoothed with the repository's font; another FreeType build may shade a few
        // glyph edge pixels differently.
        testing_support::expectMatchesReference(image(), name, 48, 40);
    }

    // Layer i (1..), a loaded visible layer of shape type `type` at dir/name.shp with the given
    // features, a table of `fields` with one row of texts per feature, and fixed class-0, selection
    // and edit styles.
    long makeLayer(const std::string& name, long type, const std::vector<Feature>& features,
                   const std::vector<Field>& fields = {},
                   const std::vector<std::vector<std::string>>& rows = {}) {
        model::LayerCount += 1;
        model::ResizeLayerTable();
        const long i = model::LayerCount;
        model::InitLayerDefaults(i);
        model::LayerRecord& r = model::LayerTable[i];
        r.Path = dir.file(name + ".shp");
        r.Name = name + ".shp";
        r.LoadState = model::LayerShapeLoaded;
        r.Visible = true;
        r.Shape.WorkShapeType = type;
        model::AllocFeatures(i, static_cast<long>(features.size()));
        for (const Feature& f : features) {
            model::AddNewFeature(i);
            const long k = r.Shape.FeatureCount;
            for (std::size_t p = 0; p < f.size(); ++p) {
                if (p == 0 || !model::IsPointShapeType(type)) model::AddPart(i, k);
                for (const model::ShpPoint& pt : f[p])
                    model::AppendVertex(i, k, model::IsMultiPointShapeType(type) ? 0 : static_cast<long>(p),
                                        pt.X, pt.Y, 0, 0);
            }
        }
        model::RecalcLayerExtent(i);
        makeTable(i, fields, rows);
        setClass(i, 0, platform::RGB(0, 0, 0), platform::RGB(200, 200, 200), 0, 1, 0);
        model::SetLyrSelForeColor(i, platform::RGB(255, 0, 0));
        model::SetLyrSelFillColor(i, platform::RGB(255, 255, 0));
        r.SelPenStyle = 0, r.SelPenWidth = 2, r.SelFillStyle = 0;
        model::SetLyrEditForeColor(i, platform::RGB(0, 0, 255));
        model::SetLyrEditFillColor(i, platform::RGB(0, 255, 0));
        r.EditPenStyle = 0, r.EditPenWidth = 1, r.EditFillStyle = 0, r.EditVertexWidth = 3;
        r.ShowLabels = false;
        r.ShowVertices = false;
        r.ScaleMode = 0;
        r.ClassField = 0;
        r.ClassLast = 0;
        r.LabelFontName = "DejaVu Sans";
        r.LabelBold = r.LabelItalic = false;
        r.LabelForceSize = r.LabelScaleWithMap = false;
        r.LabelScaleMode = 0;
        model::SetLyrLabelColor(i, 0);
        return i;
    }
    void makeTable(long i, const std::vector<Field>& fields,
                   const std::vector<std::vector<std::string>>& rows) {
        if (fields.empty()) return;
        model::InitDbfHeader(i);
        for (const Field& f : fields)
            model::AddDbfField(i, f.name, std::string(1, f.type), f.length, f.decimals);
        model::WriteDbfHeader(i, model::LayerTable[i].Path);
        ASSERT_EQ(model::DbfError, 0);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            model::SetFieldValue(i, 0, " ");
            for (std::size_t k = 0; k < rows[r].size(); ++k)
                model::SetFieldValue(i, static_cast<int>(k + 1), rows[r][k]);
            model::WriteDbfRecord(i, static_cast<long>(r));
        }
        model::SetDbfRecordCount(i, static_cast<long>(rows.size()));
        model::CloseDbf(i);
        model::OpenDbf(i, model::LayerTable[i].Path);
        ASSERT_EQ(model::DbfError, 0);
    }
    // Class k's pen colour, fill colour, pen style, pen width and fill style (arrays grown as needed).
    void setClass(long i, long k, long pen, long fill, int penStyle, int penWidth, int fillStyle) {
        model::LayerRecord& r = model::LayerTable[i];
        const std::size_t n = static_cast<std::size_t>(std::max<long>(k + 1, r.ClassLast + 1));
        for (auto* v : {&r.ClassPenColor, &r.ClassFillColor})
            if (v->size() < n) v->resize(n);
        for (auto* v : {&r.ClassPenStyle, &r.ClassPenWidth, &r.ClassFillStyle, &r.ClassDrawMode})
            if (v->size() < n) v->resize(n);
        if (r.ClassPenRgb.size() < n) r.ClassPenRgb.resize(n);
        if (r.ClassFillRgb.size() < n) r.ClassFillRgb.resize(n);
        if (r.ClassValue.size() < n) r.ClassValue.resize(n);
        model::SetLyrClassForeColor(i, pen, k);
        model::SetLyrClassFillColor(i, fill, k);
        r.ClassPenStyle[k] = penStyle, r.ClassPenWidth[k] = penWidth, r.ClassFillStyle[k] = fillStyle;
    }
    // Value classes 1..n by field `field` with the given values and styles.
    void setClassValue(long i, long k, const std::string& value) {
        model::LayerRecord& r = model::LayerTable[i];
        if (r.ClassValue.size() <= static_cast<std::size_t>(k)) r.ClassValue.resize(k + 1);
        r.ClassValue[k] = value;
        r.ClassLast = std::max(r.ClassLast, k);
    }

    // Layer 1 from a copy of a real shapefile, visible, without labels, vertex marks or scale range,
    // drawn by class 0 with a solid fill and no outline, so that only filled pixels count.
    std::string openRealLayer(const std::string& relative) {
        const std::string shp = dir.copyIn(testing_support::testDataDir() / relative);
        model::LayerCount = 1;
        model::ResizeLayerTable();
        model::InitLayerDefaults(1);
        model::OpenShapeLayer(1, shp);
        model::LayerRecord& r = model::LayerTable[1];
        r.LoadState = model::LayerShapeLoaded;
        r.Visible = true;
        r.ShowLabels = false;
        r.ShowVertices = false;
        r.ScaleMode = 0;
        r.ClassField = 0;
        setClass(1, 0, 0, 0, platform::PS_NULL, 1, 0);
        return shp;
    }

    // The canvas (black fill on white) against gdal_rasterize of the same window: pixels filled by
    // both, by either, and differing pixels away from any edge (neither raster has both filled and
    // empty pixels in their 3 x 3 neighbourhood). where is an OGR filter of the features burnt.
    struct Agreement {
        long both = 0, either = 0, inner = 0;
    };
    Agreement againstRasterize(const std::string& shp, double left, double top, double upp,
                               const std::string& where = "") {
        const int W = image().width(), H = image().height();
        const std::string raw = dir.file("burn.bin");
        char te[200];
        std::snprintf(te, sizeof te, "%.6f %.6f %.6f %.6f", left, top - H * upp, left + W * upp, top);
        int code = 0;
        const std::string output = testing_support::runCommand(
            "gdal_rasterize -q -ot Byte -of ENVI -burn 255 -ts " + std::to_string(W) + " " +
                std::to_string(H) + " -te " + te + (where.empty() ? "" : " -where '" + where + "'") + " '" +
                shp + "' '" + raw + "'",
            &code);
        EXPECT_EQ(code, 0) << output;
        const std::vector<std::uint8_t> burn = testing_support::readFileBytes(raw);
        Agreement a;
        if (burn.size() != static_cast<std::size_t>(W) * H) {
            ADD_FAILURE() << "gdal_rasterize wrote " << burn.size() << " bytes";
            return a;
        }
        auto burnt = [&](int x, int y) { return burn[static_cast<std::size_t>(y) * W + x] == 255; };
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const bool ours = at(x, y) == 0, theirs = burnt(x, y);
                a.both += ours && theirs;
                a.either += ours || theirs;
                if (ours == theirs) continue;
                // An island smaller than a pixel is an edge of ours alone when GDAL burns none of it.
                bool in = false, out = false, oursIn = false, oursOut = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = std::clamp(x + dx, 0, W - 1), yy = std::clamp(y + dy, 0, H - 1);
                        (burnt(xx, yy) ? in : out) = true;
                        (at(xx, yy) == 0 ? oursIn : oursOut) = true;
                    }
                a.inner += !(in && out) && !(oursIn && oursOut);
            }
        }
        return a;
    }

    testing_support::TempDir dir;
    view::FixedScreenMetrics metrics96{96, 96};
};

inline Ring box(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
}

} // namespace drawing_testing
