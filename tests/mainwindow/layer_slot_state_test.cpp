// The canvas tools after the layers moved: a feature drawn and finished, or a vertex dragged, then a
// layer removed above or below, moved up or down, removed and another added in its slot, or the
// project closed and the same files opened again. Pointer moves over the map then change nothing,
// and clicks change only the layer the user picked: every other layer's files are byte for byte
// what they were.
#include "canvas_editing_fixture.h"

#include "model/layer_lifecycle.h"

#include <QAction>
#include <functional>
#include <map>

namespace mainwindow_testing {
namespace {

using platform::DialogReply;
using platform::MessageResult;

enum class Before;
enum class Change;

class LayerSlotStateTest : public CanvasEditingFixture {
protected:
    // Real layers of known size: the drawn layer (lux, 12 cantons) sits between two layers with
    // more features than it, so a stale layer number still finds a feature of the drawn number.
    const char* const files[4] = {"columbus/columbus.shp", "lux/lux.shp", "co51_d90/co51_d90.shp",
                                  "naturalearth_cities/naturalearth_cities.shp"};
    std::string paths[4];

    void openLayers(bool copy) {
        for (int k = 0; k < 4; ++k) {
            if (copy) paths[k] = temp.copyIn(testing_support::testDataDir() / "shp" / files[k]);
            form->OpenDocument(paths[k]);
        }
        ASSERT_EQ(model::LayerCount, 4);
        view::ZoomFullExtent();
    }
    long slotOf(const std::string& path) {
        for (long i = 1; i <= model::LayerCount; ++i)
            if (model::LayerTable[i].Path == path) return i;
        return 0;
    }
    void select(long layer) {
        form->LayerList->clearSelection();
        form->LayerList->SetSelectedIndex(static_cast<int>(layer));
        model::ActiveLayer = layer;
    }
    void saveAll() {
        for (long i = 1; i <= model::LayerCount; ++i)
            model::SaveLayerCmd(i);
    }
    // Every file of the four sets, by path.
    std::map<std::string, std::string> fileBytes() {
        std::map<std::string, std::string> out;
        for (const std::string& shp : paths)
            for (const char* ext : {".shp", ".shx", ".dbf"}) {
                std::filesystem::path p(shp);
                p.replace_extension(ext);
                const std::vector<std::uint8_t> bytes = testing_support::readFileBytes(p);
                out[p.string()] = std::string(bytes.begin(), bytes.end());
            }
        return out;
    }
    // The geometry held in memory, by path.
    std::map<std::string, std::string> memoryBits() {
        std::map<std::string, std::string> out;
        for (long i = 1; i <= model::LayerCount; ++i)
            out[model::LayerTable[i].Path] = bits(i);
        return out;
    }
    // The edit, the change of slots through the layer toolbar (the project closed through the File
    // menu), then pointer moves and clicks; every layer but the drawn one and the picked one keeps
    // its files byte for byte.
    void runCase(Before before, Change change);
    // Pixels spread over the canvas.
    std::vector<QPoint> pointerPath() {
        const int w = canvas()->width(), h = canvas()->height();
        return {{w / 5, h / 4}, {w / 2, h / 3}, {w * 3 / 4, h / 2}, {w / 3, h * 2 / 3}, {w / 2, h / 2}};
    }
};

enum class Before { OpenDrawing, FinishedDrawing, VertexDrag };
enum class Change { RemoveAbove, RemoveBelow, MoveUp, MoveDown, RemoveAboveThenAdd, NewProject };

TEST_F(LayerSlotStateTest, PointerMovesAndClicksAfterTheLayersMovedTouchOnlyThePickedLayer) {
    const std::pair<const char*, Before> befores[] = {
        {"drawing open", Before::OpenDrawing},
        {"drawing finished", Before::FinishedDrawing},
        {"vertex dragged", Before::VertexDrag},
    };
    const std::pair<const char*, Change> changes[] = {
        {"remove above", Change::RemoveAbove},
        {"remove below", Change::RemoveBelow},
        {"layer up", Change::MoveUp},
        {"layer down", Change::MoveDown},
        {"remove above, add", Change::RemoveAboveThenAdd},
        {"new project", Change::NewProject},
    };
    int round = 0;
    for (const auto& [beforeName, before] : befores) {
        for (const auto& [changeName, change] : changes) {
            SCOPED_TRACE(std::string(beforeName) + ", " + changeName);
            if (round++ > 0) {
                TearDown();
                dialogs = platform::ScriptedDialogs{};
                SetUp();
            }
            runCase(before, change);
        }
    }
}

} // namespace
} // namespace mainwindow_testing

namespace mainwindow_testing {
namespace {

void LayerSlotStateTest::runCase(Before before, Change change) {
    openLayers(true);
    const long drawn = slotOf(paths[1]);
    ASSERT_EQ(drawn, 2);
    select(drawn);
    const std::vector<QPoint> path = pointerPath();
    if (before == Before::VertexDrag) {
        // Lux fills the map, so that its vertex is a pixel of its own.
        form->menuItem("mnuZoomToLayer")->trigger();
        const model::ShpPoint v = vertex(drawn, 1, 0);
        const QPoint at = px(v.X, v.Y);
        editFeatureAt(at);
        ASSERT_EQ(view::MapViewState.EditTarget.Layer, drawn);
        move(at);
        drag(at, at + QPoint(7, 5));
        ASSERT_NE(vertex(drawn, 1, 0).X, v.X);
    } else {
        tool(12);
        for (int k = 0; k < 3; ++k) {
            move(path[static_cast<std::size_t>(k)]);
            click(path[static_cast<std::size_t>(k)]);
        }
        move(path[3]);
        ASSERT_EQ(model::LayerTable[drawn].Shape.FeatureCount, 13);
        if (before == Before::FinishedDrawing) form->menuItem("mnuFinishDrawing")->trigger();
    }
    // The drawn layer's files hold the edit; an open drawing keeps its clicked vertices only.
    model::SaveLayerCmd(drawn);
    model::ProjectModified = false;

    switch (change) {
    case Change::RemoveAbove:
    case Change::RemoveAboveThenAdd:
    case Change::RemoveBelow:
        select(change == Change::RemoveBelow ? drawn + 1 : drawn - 1);
        dialogs.reply(DialogReply::button(MessageResult::Yes));
        form->LayerToolbar_ButtonClick("Delete");
        ASSERT_EQ(model::LayerCount, 3);
        if (change == Change::RemoveAboveThenAdd) {
            dialogs.reply(DialogReply::openFiles({paths[0]}));
            form->LayerToolbar_ButtonClick("Add");
            ASSERT_EQ(slotOf(paths[0]), 4);
        }
        break;
    case Change::MoveUp:
    case Change::MoveDown:
        select(drawn);
        form->LayerToolbar_ButtonClick(change == Change::MoveUp ? "Up" : "Down");
        ASSERT_EQ(slotOf(paths[1]), change == Change::MoveUp ? drawn - 1 : drawn + 1);
        break;
    case Change::NewProject:
        if (model::AnyLayerModified() || model::ProjectModified)
            dialogs.reply(DialogReply::button(MessageResult::No));
        form->mnuClose_Click();
        ASSERT_EQ(model::LayerCount, 0);
        openLayers(false);
        tool(before == Before::VertexDrag ? 11 : 12);
        break;
    }
    ASSERT_EQ(dialogs.expectAllAnswered(), "");
    const std::map<std::string, std::string> files = fileBytes();
    const std::map<std::string, std::string> memory = memoryBits();
    const std::string drawnPath = paths[1];
    auto others = [&](std::map<std::string, std::string> m) {
        // An open drawing goes on in its own layer: its rubber vertex follows the pointer there.
        if (before == Before::OpenDrawing) m.erase(drawnPath);
        return m;
    };

    // Moves over the map, no button held: no other layer changes.
    for (QPoint p : path)
        move(p);
    EXPECT_EQ(others(memoryBits()), others(memory));

    // Clicks with the tool in hand act on the drawing's layer or the active layer only.
    const std::string picked = model::LayerTable[model::ActiveLayer].Path;
    for (QPoint p : path) {
        move(p);
        click(p);
    }
    form->menuItem("mnuFinishDrawing")->trigger();
    for (QPoint p : path)
        move(p);
    saveAll();
    std::map<std::string, std::string> after = fileBytes();
    for (const auto& [file, bytes] : files) {
        const std::filesystem::path stem = std::filesystem::path(file).stem();
        if (stem == std::filesystem::path(picked).stem()) continue;
        if (before == Before::OpenDrawing && stem == std::filesystem::path(drawnPath).stem()) continue;
        EXPECT_TRUE(after[file] == bytes) << file << " changed";
    }
}

} // namespace
} // namespace mainwindow_testing
