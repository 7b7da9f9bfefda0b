#pragma once
// Map state for the hit-test suites: the view fixture with a window of one map unit per pixel over
// 0..100 on both axes, and builders for layers and features.
#include "model/layer_table.h"
#include "model/shape_store.h"
#include "view/map_view_state.h"
#include "view/view_window.h"
#include "view_fixture.h"

#include <utility>
#include <vector>

namespace view_testing {

using Ring = std::vector<std::pair<double, double>>;

class PickFixture : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        view::MapViewStateRecord& s = view::MapViewState;
        s.UnitsPerPixel = 1;
        s.MapWindowExtent = {0, 100, 100, 0};
        s.VisibleExtent = {0, 100, 100, 0};
    }

    // A visible, loaded, selectable and editable shape layer of the type; returns its index.
    long shapeLayer(long shapeType, const std::string& path = "/data/a.shp") {
        model::LayerCount += 1;
        model::ResizeLayerTable();
        const long i = model::LayerCount;
        model::LayerTable[i] = model::LayerRecord{};
        model::LayerRecord& r = model::LayerTable[i];
        r.Path = path;
        r.Visible = true;
        r.LoadState = model::LayerShapeLoaded;
        r.Selectable = true;
        r.Editable = true;
        r.EditVertexWidth = 3;
        r.Shape.WorkShapeType = shapeType;
        model::AllocFeatures(i, 0);
        return i;
    }

    long feature(long layer, const std::vector<Ring>& parts) {
        model::AddNewFeature(layer);
        const long f = model::LayerTable[layer].Shape.FeatureCount;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            model::AddPart(layer, f);
            for (auto [x, y] : parts[p])
                model::AppendVertex(layer, f, static_cast<long>(p), x, y, 0, 0);
        }
        return f;
    }

    // The pick box of a click at map point (x, y): +- 2 units.
    static void pointerAt(double x, double y) { view::PickBoxFromPixel(x, 100 - y); }
};

} // namespace view_testing
