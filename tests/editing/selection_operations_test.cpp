// The operations on selected features and record ranges, and Remove Deleted Features on a real
// layer checked with GDAL and pyshp.
#include "editing_fixture.h"

#include "editing/selection_operations.h"
#include "model/busy_stop.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "model/shapefile_reader.h"
#include "platform/do_events.h"

#include "../support/recording_progress_panel.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace editing_test {
namespace {

using testing_support::runCommand;

class SelectionOperationsTest : public EditingFixture {
protected:
    void TearDown() override {
        platform::setDoEventsHook({});
        EditingFixture::TearDown();
    }
    // A visible polygon layer of n unit squares.
    long squares(long n, const std::string& name = "squares.shp") {
        const long l = addLayer(model::ShapeTypeCode::Polygon, name);
        model::LayerTable[l].Visible = true;
        for (long k = 0; k < n; ++k) {
            const double x = static_cast<double>(k);
            addFeature(l, {{x, 0}, {x, 1}, {x + 1, 1}, {x + 1, 0}, {x, 0}});
        }
        model::RecalcLayerExtent(l);
        return l;
    }
    std::vector<long> deleted(long l) {
        std::vector<long> out;
        for (long r = 1; r <= model::LayerTable[l].Shape.FeatureCount; ++r)
            if (model::IsFeatureDeleted(l, r)) out.push_back(r);
        return out;
    }
};

TEST_F(SelectionOperationsTest, RangesRunInTheirDirectionAndStopAtARequest) {
    const long l = squares(12);
    std::vector<long> order;
    platform::setDoEventsHook([&] {
        const std::vector<long> now = deleted(l);
        for (long r : now)
            if (std::find(order.begin(), order.end(), r) == order.end()) order.push_back(r);
    });
    editing::DeleteFeatureRange(l, 10, 5);
    EXPECT_EQ(order, (std::vector<long>{10, 9, 8, 7, 6, 5}));
    EXPECT_FALSE(model::IsLayerBusy(l));

    // Undeleting 4..11 brings back the six; record 12 and the rest never were deleted.
    editing::UndeleteSelected(l, 4, 11);
    EXPECT_TRUE(deleted(l).empty());

    // Only the selected ones of the range go, and a stop after the second record ends the walk.
    for (long r : {2L, 3L, 4L})
        model::SelectFeature(l, r);
    int yields = 0;
    platform::setDoEventsHook([&] {
        if (++yields == 2) model::SetLayerStop(l, true);
    });
    editing::DeleteSelectedLyr(l, 1, 12);
    EXPECT_EQ(deleted(l), (std::vector<long>{2}));
}

TEST_F(SelectionOperationsTest, VisibleLayerFormsSkipHiddenAndBusyLayersAndAStopSparesTheRest) {
    const long a = squares(3, "a.shp"), hidden = squares(3, "hidden.shp"), busy = squares(3, "busy.shp"),
               last = squares(3, "last.shp");
    model::LayerTable[hidden].Visible = false;
    model::LayerTable[busy].Busy = true;
    for (long l : {a, hidden, busy, last})
        model::SelectFeature(l, 2);
    testing_support::RecordingProgressPanel panel;
    editing::DeleteSelectedActive(&panel);
    EXPECT_EQ(deleted(a), (std::vector<long>{2}));
    EXPECT_TRUE(deleted(hidden).empty());
    EXPECT_TRUE(deleted(busy).empty());
    EXPECT_EQ(deleted(last), (std::vector<long>{2}));
    EXPECT_TRUE(model::IsFeatureSelected(hidden, 2));

    // A stop asked for while the first layer runs ends the walk: the later layers keep everything.
    model::LayerTable[busy].Busy = false;
    for (long l : {a, last})
        model::SelectFeature(l, 1);
    platform::setDoEventsHook([&] { model::SetLayerStop(a, true); });
    editing::DeleteSelectedActive(&panel);
    EXPECT_TRUE(model::IsFeatureDeleted(a, 1));
    EXPECT_FALSE(model::IsFeatureDeleted(last, 1));
    EXPECT_TRUE(deleted(busy).empty());
    platform::setDoEventsHook({});

    // Invert and clear also pass the hidden layer by.
    editing::InvertSelectionActive();
    EXPECT_FALSE(model::IsFeatureSelected(last, 1));
    EXPECT_TRUE(model::IsFeatureSelected(last, 3));
    EXPECT_FALSE(model::IsFeatureSelected(hidden, 1));
    editing::ClearSelectionAllLyrs();
    EXPECT_EQ(model::CountSelectedFeatures(last), 0);
    EXPECT_EQ(model::CountSelectedFeatures(hidden), 1);
}

TEST_F(SelectionOperationsTest, CloseEdgesAndValidateBoundsWithProgress) {
    const long l = addLayer(model::ShapeTypeCode::Polygon);
    model::LayerTable[l].Visible = true;
    const long open = addFeature(l, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const long other = addFeature(l, {{5, 5}, {5, 6}, {6, 6}});
    model::SelectFeature(l, open);
    testing_support::RecordingProgressPanel panel;
    editing::CloseEdgesSelected(l, &panel);
    EXPECT_EQ(part(l, open, 0).NumPoints, 5);
    EXPECT_EQ(part(l, other, 0).NumPoints, 3);
    EXPECT_TRUE(model::LayerTable[l].Shape.ShapesModified);
    EXPECT_EQ(panel.calls.front(), "range 0 3");
    EXPECT_NE(std::find(panel.calls.begin(), panel.calls.end(), "text Close Edges in roads.shp"),
              panel.calls.end());
    EXPECT_EQ(panel.calls.back(), "hidden");

    // A vertex moved without an extent refresh leaves the boxes stale until validated.
    part(l, other, 0).Points[2].X = 40;
    editing::ValidateLayerBounds(l, &panel);
    EXPECT_EQ(feature(l, other).Xmax, 40);
    EXPECT_EQ(model::LayerTable[l].Shape.ShpHeader.Xmax, 40);
}

// ---- Remove Deleted Features on a copy of a real layer -------------------------------------------

class RemoveDeletedFeaturesTest : public FileLayerFixture {
protected:
    long openCopy() {
        shp = dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
        model::AddLayerFromFile(shp);
        EXPECT_EQ(model::LayerLoadResult, 0);
        const long l = model::LayerCount;
        model::DeleteFeature(l, 2, false);
        model::DeleteFeature(l, 4, false);
        return l;
    }
    std::string sha256(const std::string& ext) {
        return runCommand("sha256sum '" + model::ChangeFileExt(shp, ext) + "'");
    }
    std::string pyshp(const std::string& expression) {
        return runCommand("/usr/bin/python3 -c \"import shapefile; r = shapefile.Reader('" + shp +
                          "'); print(" + expression + ")\"");
    }
    std::string shp;
};

TEST_F(RemoveDeletedFeaturesTest, PacksShapesIndexAndTableThatGdalAndPyshpRead) {
    ASSERT_TRUE(testing_support::haveTool("ogrinfo"));
    const long l = openCopy();
    const std::string oldThird = pyshp("r.record(2)['NAME']");
    model::SelectFeature(l, 5);
    view::MapViewState.EditTarget.Kind = 2;
    editing::RemoveDeletedFeatures(l);

    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, 98);
    EXPECT_EQ(model::LayerTable[l].Table.RecordCount, 98);
    // Old record 5 is record 3 now, and keeps its selection.
    EXPECT_TRUE(model::IsFeatureSelected(l, 3));
    EXPECT_EQ(model::CountSelectedFeatures(l), 1);
    EXPECT_EQ(view::MapViewState.EditTarget.Kind, 0);
    ASSERT_FALSE(editHost.messages.empty());
    EXPECT_EQ(editHost.messages.back(), "Remove Deleted Features in Layer nc.shp");
    EXPECT_EQ(mainForm.calls, (std::vector<std::string>{"RefIdentifyIfShown(1)"}));

    EXPECT_TRUE(std::filesystem::exists(model::ChangeFileExt(shp, "shx")));
    EXPECT_TRUE(temporaryFiles().empty());
    const std::string err = dir.file("ogr.err");
    const std::string info = runCommand("ogrinfo -so -al '" + shp + "' 2>'" + err + "'");
    EXPECT_NE(info.find("Feature Count: 98"), std::string::npos) << info;
    EXPECT_EQ(testing_support::readFileText(err), "");
    EXPECT_EQ(pyshp("len(r)"), "98\n");
    EXPECT_EQ(pyshp("r.record(1)['NAME']"), oldThird);
}

TEST_F(RemoveDeletedFeaturesTest, AFailureAfterThePackedShapesKeepsTheFilesAndTheLayer) {
    const long l = openCopy();
    model::SelectFeature(l, 5);
    const std::vector<std::string> before{sha256("shp"), sha256("shx"), sha256("dbf")};
    // No free work slot for the new index: the packed .shp is written, its index and table are not.
    std::vector<long> taken;
    for (long i = model::FirstTempLayer; i <= 0; ++i)
        if (model::LayerTable.contains(i) && !model::LayerTable[i].Busy) {
            model::LayerTable[i].Busy = true;
            taken.push_back(i);
        }
    editing::RemoveDeletedFeatures(l);
    for (long i : taken)
        model::LayerTable[i].Busy = false;

    EXPECT_EQ((std::vector<std::string>{sha256("shp"), sha256("shx"), sha256("dbf")}), before);
    ASSERT_FALSE(editHost.messages.empty());
    EXPECT_EQ(editHost.messages.back(),
              " *** Remove Deleted Features in Layer nc.shp has been canceled *** ");
    EXPECT_TRUE(temporaryFiles().empty());
    // The layer in memory is as it was: 100 features, 2 and 4 deleted, 5 selected.
    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, 100);
    EXPECT_TRUE(model::IsFeatureDeleted(l, 2));
    EXPECT_TRUE(model::IsFeatureSelected(l, 5));
    EXPECT_FALSE(model::IsFeatureSelected(l, 3));
    EXPECT_TRUE(model::LayerTable[l].Shape.ShapesModified);
    EXPECT_FALSE(model::IsLayerBusy(l));
    EXPECT_TRUE(mainForm.calls.empty());
}

// Another program rewrites the table after the open: the pack is refused, and the log says why after
// the cancel line, as a refused save says it.
TEST_F(RemoveDeletedFeaturesTest, ARefusalSaysWhy) {
    const long l = openCopy();
    const std::string dbf = model::ChangeFileExt(shp, "dbf");
    auto bytes = testing_support::readFileBytes(dbf);
    bytes[bytes.size() - 2] ^= 0x20; // a letter of the last row, another case
    testing_support::writeFileBytes(dbf, bytes);
    const std::string theirs = sha256("dbf");
    editing::RemoveDeletedFeatures(l);
    ASSERT_GE(editHost.messages.size(), 2U);
    EXPECT_EQ(editHost.messages[editHost.messages.size() - 2],
              " *** Remove Deleted Features in Layer nc.shp has been canceled *** ");
    EXPECT_NE(editHost.messages.back().find("was changed by another program since it was opened"),
              std::string::npos)
        << editHost.messages.back();
    EXPECT_EQ(sha256("dbf"), theirs);
}

// Another program's null record (trin_inca_pl03 feature 3) is a feature without geometry, not a
// deletion: the pack keeps it with its row. A null record whose row is marked deleted (deleted and
// saved earlier) goes.
TEST_F(RemoveDeletedFeaturesTest, KeepsANullRecordOfAnotherProgramAndDropsOneWhoseRowIsDeleted) {
    for (const char* ext : {"shp", "shx", "dbf"})
        shp = dir.copyIn(testing_support::testDataDir() / "shp" / "trin_inca_pl03" /
                         (std::string("trin_inca_pl03.") + ext));
    shp = model::ChangeFileExt(shp, "shp");
    model::AddLayerFromFile(shp);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const long l = model::LayerCount;
    const std::string third = pyshp("list(r.record(2))");
    editing::RemoveDeletedFeatures(l);
    EXPECT_EQ(pyshp("len(r), [s.shapeType for s in r.shapes()]"), "3 [5, 5, 0]\n");
    EXPECT_EQ(pyshp("list(r.record(2))"), third);

    // Feature 1 deleted and saved: a null record whose row is marked. The next pack drops it.
    model::DeleteFeature(l, 1, true);
    model::SaveLayerCmd(l);
    editing::RemoveDeletedFeatures(l);
    EXPECT_EQ(model::LayerTable[l].Shape.FeatureCount, 2);
    EXPECT_EQ(pyshp("len(r), [s.shapeType for s in r.shapes()]"), "2 [5, 0]\n");
    EXPECT_EQ(pyshp("list(r.record(1))"), third);
}

// A .shp cut short: the records it no longer holds cannot be written back, so the pack is refused
// and every file stays as it was.
TEST_F(RemoveDeletedFeaturesTest, IsRefusedWhileRecordsOfTheShpCouldNotBeRead) {
    const long l = openCopy();
    std::filesystem::resize_file(shp, std::filesystem::file_size(shp) / 2);
    model::ReloadLayerByExt(l);
    ASSERT_FALSE(model::UnreadRecordsText(l).empty());
    model::DeleteFeature(l, 2, false);
    const std::vector<std::string> before{sha256("shp"), sha256("shx"), sha256("dbf")};
    editing::RemoveDeletedFeatures(l);
    EXPECT_EQ((std::vector<std::string>{sha256("shp"), sha256("shx"), sha256("dbf")}), before);
    ASSERT_GE(editHost.messages.size(), 2U);
    EXPECT_NE(editHost.messages[editHost.messages.size() - 2].find("its shapes are not written"),
              std::string::npos);
    EXPECT_EQ(editHost.messages.back(),
              " *** Remove Deleted Features in Layer nc.shp has been canceled *** ");
}

} // namespace
} // namespace editing_test
