// The Layers menu's commands on the selected layers' files and images: Save Layer As (read back by
// GDAL), Remove Layer, Reload and Set Layer Data Source, Zoom To Layer, Rectify and Save World File.
#include "main_window_fixture.h"

#include "../tables/ogr_oracle.h"

#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/path_services.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"

#include <QAction>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

using mainwindow_testing::MainWindowFixture;
using model::LayerTable;
namespace fs = std::filesystem;

namespace {

// Searches the whole log text for a substring, so a notice written by an earlier step of the same
// test satisfies it too. Use logCount where it matters how often a text was logged.
bool logHas(const std::string& line) {
    return view::MessageLogText().find(line) != std::string::npos;
}

long logCount(const std::string& text) {
    const std::string log = view::MessageLogText();
    long n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

// Where gdalinfo places an image (its origin and pixel size lines).
std::string placement(const std::string& image) {
    // The single quotes keep a path with spaces as one shell argument.
    std::istringstream info(testing_support::runCommand("gdalinfo '" + image + "'"));
    std::string lines;
    // Comparing rfind at position 0 with 0 tests for a prefix, so only lines that begin with these
    // words are kept.
    for (std::string line; std::getline(info, line);)
        if (line.rfind("Origin =", 0) == 0 || line.rfind("Pixel Size =", 0) == 0) lines += line + "\n";
    // The result is empty when gdalinfo reports no placement. Two empty results would compare
    // equal, so callers also check that the text is not empty.
    return lines;
}

// ogrinfo's field lines with the names in capitals ("NAME: String (32.0)").
std::vector<std::string> ogrFields(const std::string& path) {
    std::vector<std::string> fields = tabletest::ogrSchema(path);
    // Only the part before the colon is raised, so the type and width are still compared exactly:
    // "Name: String (32.0)" becomes "NAME: String (32.0)". Each line must hold a colon, because it
    // ends the inner loop. The cast to unsigned char is needed because toupper is undefined for
    // negative char values.
    for (std::string& line : fields)
        for (std::size_t k = 0; k < line.find(':'); ++k)
            line[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[k])));
    return fields;
}

// Counts the map's redraws while it lives.
struct CountingRedraw final : view::MapRedraw {
    // setMapRedraw hands back the handler that was installed before. It is kept in pass, which
    // receives every call and is put back on destruction. A handler must already be installed, so
    // create this object after start().
    CountingRedraw() { pass = view::setMapRedraw(this); }
    ~CountingRedraw() override { view::setMapRedraw(pass); }
    void RedrawMap() override {
        ++redraws;
        pass->RedrawMap();
    }
    // Forwarded without counting: redraws holds only the RedrawMap calls.
    void RedrawToWindowNoHistory() override { pass->RedrawToWindowNoHistory(); }
    view::MapRedraw* pass = nullptr;
    int redraws = 0;
};

// Fixture for menu commands that work on the selected rows of the layer list. Layers and list rows
// are both numbered from 1, so a test can use the same number for either.
class LayerFilesMenuTest : public MainWindowFixture {
protected:
    // Replaces the selection. The old one is cleared first because SetSelectedIndex adds to it,
    // which is how select({2, 4}) ends up with both rows. ActiveLayer is then set from the list so
    // that the model and the list agree before a command runs.
    void select(const std::vector<int>& items) {
        form->LayerList->clearSelection();
        for (int k : items)
            form->LayerList->SetSelectedIndex(k);
        model::ActiveLayer = form->LayerList->SelectedIndex();
    }
    std::string names() {
        std::string order;
        for (long k = 1; k <= model::LayerCount; ++k)
            order += (k > 1 ? " " : "") + LayerTable[k].Name;
        return order;
    }
    // A 20 x 10 picture placed by its own world file (2 map units a pixel, upper-left pixel centre
    // at 1001, 2009), added as an image layer.
    std::string imageLayer(const std::string& name) {
        const std::string path = temp.file(name);
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        EXPECT_TRUE(picture.save(QString::fromStdString(path)));
        // The world file must exist before AddShape loads the picture. Its lines are the pixel
        // width, two rotation terms, the pixel height (negative because rows run downwards) and
        // the centre of the upper-left pixel. Half a pixel is 1 unit, so the corner lies at 1000,
        // 2010 and the picture reaches to 1040, 1990.
        testing_support::writeFileText(model::GetWorldFilePath(path), "2\n0\n0\n-2\n1001\n2009\n");
        form->AddShape(path, false);
        // A new layer goes to the end of the table, so LayerCount is its number.
        EXPECT_EQ(LayerTable[model::LayerCount].LoadState, model::LayerImageLoaded) << view::MessageLogText();
        return path;
    }
};

TEST_F(LayerFilesMenuTest, SaveLayerAsWritesTheLayerAndABusyLayerNamesTheDialogsLastFile) {
    start();
    const std::string world = temp.copyIn(testing_support::testDataDir() / "shp" / "world" / "world.shp");
    form->OpenDocument(world);
    ASSERT_EQ(model::LayerCount, 1);
    const long features = LayerTable[1].Shape.FeatureCount;
    const std::string copy = temp.file("copy.shp");
    // Cleared after opening, so the true value checked below comes from the save.
    model::ProjectModified = false;
    // Replies are queued before the command, because the dialog is answered while trigger() is
    // still running.
    dialogs.reply(platform::DialogReply::saveFile(copy));
    form->menuItem("mnuSaveLayerAs")->trigger();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const platform::FileDialogRequest& asked = dialogs.calls()[0].file;
    EXPECT_EQ(dialogs.calls()[0].title, "Save Layer As");
    EXPECT_EQ(asked.fileName, "world");
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(asked.initialFolder, model::GetFileDir(world));
    // The layer itself moves to the new file; the save is not just an export beside it.
    EXPECT_EQ(LayerTable[1].Path, copy) << view::MessageLogText();
    EXPECT_TRUE(model::ProjectModified);
    EXPECT_TRUE(view::MapViewState.DropEnabled);
    if (testing_support::haveTool("ogrinfo")) {
        const std::string info = testing_support::runCommand("ogrinfo -so -al '" + copy + "'");
        EXPECT_NE(info.find("Feature Count: " + std::to_string(features)), std::string::npos) << info;
        // The same fields; the table is written with its field names in capitals.
        EXPECT_EQ(ogrFields(copy), ogrFields(world));
        // The field count keeps the comparison above from passing on two empty lists.
        EXPECT_EQ(ogrFields(copy).size(), 10u);
    }

    // The dialog does not open for a busy layer; the notice names the file it held last.
    model::SetLayerBusy(1, true, "Find");
    form->mnuSaveLayerAs_Click();
    model::SetLayerBusy(1, false, "");
    EXPECT_EQ(dialogs.calls().size(), 1u);
    EXPECT_TRUE(logHas(" *** Save Layer As copy.shp has been canceled *** ")) << view::MessageLogText();

    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    form->mnuSaveLayerAs_Click();
    // This notice carries no file name, so the busy notice, which has copy.shp in the middle,
    // cannot satisfy the search.
    EXPECT_TRUE(logHas(" *** Save Layer As has been canceled *** "));
    EXPECT_EQ(LayerTable[1].Path, copy);
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

TEST_F(LayerFilesMenuTest, SaveLayerAsOfAnImageWritesThePictureAndItsWorldFile) {
    start();
    const std::string bmp = imageLayer("photo.bmp");
    const std::string copy = temp.file("copy.tif");
    dialogs.reply(platform::DialogReply::saveFile(copy));
    form->mnuSaveLayerAs_Click();
    // Image layers open the dialog on the second filter, shape layers on the first.
    EXPECT_EQ(dialogs.calls().at(0).file.filterIndex, 2);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(temp.file("copy.tfw")));
    EXPECT_EQ(LayerTable[1].Path, copy);
    EXPECT_EQ(LayerTable[1].LoadState, model::LayerImageLoaded);
    // The skip comes after the checks that need no outside tool, so those run everywhere.
    if (!testing_support::haveTool("gdalinfo")) GTEST_SKIP() << "gdalinfo missing";
    EXPECT_FALSE(placement(bmp).empty());
    EXPECT_EQ(placement(copy), placement(bmp));
}

TEST_F(LayerFilesMenuTest, RemovingLayersTwoAndFourOfFiveRenumbersTheRestAndRedrawsOnce) {
    start();
    for (int k = 1; k <= 5; ++k)
        addBareLayer(std::to_string(k));
    view::RebuildLayerList();
    select({2, 4});
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    // Installed after the layers are set up, so only redraws caused by the removals are counted.
    CountingRedraw counting;
    form->menuItem("mnuRemoveLayer")->trigger();
    // Taking out 4 leaves 1 2 3 5, and taking out 2 then leaves 1 3 5. Going from the highest
    // number down keeps the lower ones valid; if 2 went first, the old layer 4 would already be
    // number 3.
    EXPECT_EQ(names(), "1 3 5");
    EXPECT_EQ(form->LayerList->ItemCount(), 3);
    EXPECT_EQ(counting.redraws, 1);
    // The last first: layer 4 is asked about before layer 2.
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_NE(dialogs.calls()[0].text.find("remove layer 4 ?"), std::string::npos) << dialogs.calls()[0].text;
    EXPECT_TRUE(model::ActiveLayer >= 1 && model::ActiveLayer <= 3);
    EXPECT_TRUE(form->LayerList->Selected(static_cast<int>(model::ActiveLayer)));

    // A declined question keeps the layer.
    select({3});
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    form->mnuRemoveLayer_Click();
    EXPECT_EQ(names(), "1 3 5");
    EXPECT_EQ(counting.redraws, 1);
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

TEST_F(LayerFilesMenuTest, RemovingTheLastLayerLeavesTheEmptyWindow) {
    start();
    form->OpenDocument(temp.copyIn(testing_support::testDataDir() / "shp" / "ogr_point.shp"));
    ASSERT_EQ(model::LayerCount, 1);
    // Checked before the removal so that the unchecked state below is a real change.
    ASSERT_TRUE(form->MapToolbarButtons[2]->isChecked());
    select({1});
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    form->mnuRemoveLayer_Click();
    EXPECT_EQ(model::LayerCount, 0);
    EXPECT_FALSE(form->EditPic->isEnabled());
    EXPECT_FALSE(form->MapToolbarButtons[2]->isChecked());
    for (int n = 1; n <= 20; ++n) {
        // With no layers left only these five buttons may stay on: 5 is expected on, 6 off. The
        // number is printed on failure to tell which button differs.
        const bool emptyOn = n == 2 || n == 5 || n == 17 || n == 18 || n == 19;
        EXPECT_EQ(mainwindow::frmMap::commandRequested(form->LayerToolbarButtons[n]), emptyOn) << n;
    }
}

TEST_F(LayerFilesMenuTest, SetDataSourceAsksOnceAndTheOthersFollowIntoTheChosenFolder) {
    start();
    const auto data = testing_support::testDataDir() / "shp";
    const char* const files[] = {"ogr_point.shp", "ogr_polygon.shp", "ogr_polyline.shp"};
    testing_support::TempDir other;
    for (const char* f : files) {
        form->OpenDocument(temp.copyIn(data / f));
        other.copyIn(data / f);
    }
    ASSERT_EQ(model::LayerCount, 3);
    select({1, 2, 3});
    // Layer 2 has unsaved changes, and the user cancels the question about them.
    LayerTable[2].Shape.ShapesModified = true;
    // The replies are used in this order: the one file dialog, then the question about layer 2. A
    // second file dialog would break the count of two below.
    dialogs.reply(platform::DialogReply::openFiles({other.file("ogr_point.shp")}));
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Cancel));
    CountingRedraw counting;
    form->menuItem("mnuSetDataSource")->trigger();
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls()[0].title, "Set Layer ogr_point.shp and Multi Layers  Data Source");
    EXPECT_EQ(dialogs.calls()[0].file.initialFolder, model::GetFileDir(temp.file("ogr_point.shp")));
    EXPECT_EQ(LayerTable[1].Path, other.file("ogr_point.shp"));
    // Cancelling stops only this layer; layer 3 after it still moves to the new folder.
    EXPECT_EQ(LayerTable[2].Path, temp.file("ogr_polygon.shp"));
    EXPECT_EQ(LayerTable[3].Path, other.file("ogr_polyline.shp"));
    EXPECT_EQ(LayerTable[3].Name, "ogr_polyline.shp");
    EXPECT_EQ(LayerTable[3].LoadState, model::LayerShapeLoaded);
    EXPECT_TRUE(logHas(" *** Set data Source Layer ogr_polygon.shp has been canceled *** "));
    EXPECT_EQ(logCount("Set data Source Layer "), 3); // two reopened, one canceled
    EXPECT_EQ(counting.redraws, 1);
    EXPECT_TRUE(model::ProjectModified);
    EXPECT_TRUE(view::MapViewState.DropEnabled);

    // One selected layer: no "Multi Layers" in the title; a file missing from the chosen folder keeps
    // the layer on its own file.
    LayerTable[2].Shape.ShapesModified = false;
    select({2});
    testing_support::TempDir empty;
    // Copying and then deleting gives a path whose folder exists but whose file does not.
    const std::string elsewhere = empty.copyIn(data / "ogr_point.shp");
    fs::remove(elsewhere);
    dialogs.reply(platform::DialogReply::openFiles({elsewhere}));
    form->mnuSetDataSource_Click();
    EXPECT_EQ(dialogs.calls().back().title, "Set Layer ogr_polygon.shp Data Source");
    EXPECT_EQ(LayerTable[2].Path, temp.file("ogr_polygon.shp"));
    EXPECT_EQ(LayerTable[2].LoadState, model::LayerShapeLoaded);

    // Reload reopens the layer from its own file.
    select({3});
    form->menuItem("mnuReLoadLayer")->trigger();
    EXPECT_TRUE(logHas("Reload Layer ogr_polyline.shp"));
    EXPECT_EQ(LayerTable[3].LoadState, model::LayerShapeLoaded);
}

TEST_F(LayerFilesMenuTest, ZoomToLayerShowsTheUnionOfTheSelectedLayersWidenedByAnEighth) {
    start();
    const auto data = testing_support::testDataDir() / "shp";
    form->OpenDocument(temp.copyIn(data / "ogr_point.shp"));
    form->OpenDocument(temp.copyIn(data / "ogr_polygon.shp"));
    // This layer is not selected, so its extent must stay out of the union.
    form->OpenDocument(temp.copyIn(data / "nc" / "nc.shp"));
    select({1, 2});
    form->menuItem("mnuZoomToLayer")->trigger();
    const model::ShpFileHeader& a = LayerTable[1].Shape.ShpHeader;
    const model::ShpFileHeader& b = LayerTable[2].Shape.ShpHeader;
    const double xmin = std::min(a.Xmin, b.Xmin), xmax = std::max(a.Xmax, b.Xmax);
    const double ymin = std::min(a.Ymin, b.Ymin), ymax = std::max(a.Ymax, b.Ymax);
    // An eighth is added on each side, so a union 800 wide gains 100 left and right and becomes
    // 1000.
    const double dx = (xmax - xmin) / 8, dy = (ymax - ymin) / 8;
    const double left = xmin - dx, right = xmax + dx, top = ymax + dy, bottom = ymin - dy;
    // The window holds the widened union and fits it tightly across or down (the picture's shape
    // decides which), centred on it.
    const auto& w = view::MapViewState.MapWindowExtent;
    // A thousandth of width plus height: 1000 by 500 allows 1.5 map units.
    const double tol = (right - left + top - bottom) * 1e-3;
    EXPECT_LE(w.Left, left + tol);
    EXPECT_GE(w.Right, right - tol);
    EXPECT_GE(w.Top, top - tol);
    EXPECT_LE(w.Bottom, bottom + tol);
    // Both edges of one direction must meet the widened union; the other direction may show more.
    const bool across = std::abs(w.Left - left) < tol && std::abs(w.Right - right) < tol;
    const bool down = std::abs(w.Top - top) < tol && std::abs(w.Bottom - bottom) < tol;
    EXPECT_TRUE(across || down) << w.Left << " " << w.Right << " " << w.Top << " " << w.Bottom;
    EXPECT_NEAR((w.Left + w.Right) / 2, (left + right) / 2, tol);
    EXPECT_NEAR((w.Top + w.Bottom) / 2, (top + bottom) / 2, tol);
    EXPECT_TRUE(logHas("Zoom to Layer ogr_point.shp"));
    EXPECT_TRUE(logHas("Zoom to Layer ogr_polygon.shp"));
}

TEST_F(LayerFilesMenuTest, ImageCommandsPassOverOtherLayersAndSaveWorldFileWritesTheTfw) {
    start();
    form->OpenDocument(temp.copyIn(testing_support::testDataDir() / "shp" / "ogr_point.shp"));
    const std::string tif = imageLayer("photo.tif");
    ASSERT_EQ(model::LayerCount, 2);
    // Read while the fixture's own world file is still in place, as the reference for the end of
    // the test.
    const std::string placed = placement(tif);
    select({1, 2});
    const std::string tfw = temp.file("photo.tfw");
    // Deleted first, so finding the file afterwards proves that the command wrote it.
    fs::remove(tfw);
    form->menuItem("mnuSaveWorldFile")->trigger();
    EXPECT_TRUE(fs::exists(tfw));
    EXPECT_EQ(logCount("Save World File of Image Layer(s) "), 1);

    form->menuItem("mnuRectifyImageLayer")->trigger();
    // Two layers are selected but one line is logged, because the point layer is passed over.
    EXPECT_EQ(logCount("Rectify Image Layer "), 1);
    EXPECT_TRUE(logHas("Rectify Image Layer photo.tif "));
    if (!testing_support::haveTool("gdalinfo")) GTEST_SKIP() << "gdalinfo missing";
    EXPECT_FALSE(placed.empty());
    // The picture has no rotation, so rectifying it must leave origin and pixel size as they were.
    EXPECT_EQ(placement(tif), placed);
}

} // namespace
