// Physical record sorting: a real layer sorted by name against GDAL's ORDER BY, numeric, text and
// block orders on a small layer, and sorts that end early (a stop in either phase, a failed write)
// leaving the layer's files byte for byte.
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/shape_layer_files.h"
#include "ogr_oracle.h"
#include "platform/do_events.h"
#include "table_fixture.h"
#include "tables/record_sort.h"
#include "view/undo_store.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace tables;
using model::LayerTable;

namespace {

constexpr int NcName = 5; // NAME is field 5 of nc

class RecordSortTest : public tabletest::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        model::ClearShapeLayerFiles();
        view::InitUndoList();
    }
    void TearDown() override {
        platform::setDoEventsHook({});
        model::ClearShapeLayerFiles();
        TableFixture::TearDown();
    }
    std::string openNc() {
        const std::string shp = dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
        model::OpenLayerFile(1, shp);
        EXPECT_EQ(model::LayerLoadResult, 0);
        return shp;
    }
    // Layer 1 with seven points and their files: GRP C1 "b", "a", "b", ...; VAL N10.2 -0.5, -0.1, -4, 0,
    // 3, 12.5, 12; NAME C4 "r1".."r7".
    void makeSmallLayer() {
        const std::string shp = makePointLayer(1, "small", 7);
        model::InitDbfHeader(1);
        model::AddDbfField(1, "GRP", "C", 1, 0);
        model::AddDbfField(1, "VAL", "N", 10, 2);
        model::AddDbfField(1, "NAME", "C", 4, 0);
        model::WriteDbfHeader(1, shp);
        const char* values[] = {"-0.5", "-0.1", "-4", "0", "3", "12.5", "12"};
        for (long r = 1; r <= 7; ++r) {
            model::BlankRecordBuffer(1);
            model::SetFieldValue(1, 1, r % 2 ? "b" : "a");
            std::string v = values[r - 1];
            std::replace(v.begin(), v.end(), '.', platform::DecimalSeparator());
            model::SetFieldValue(1, 2, v);
            model::SetFieldValue(1, 3, "r" + std::to_string(r));
            model::WriteDbfRecord(1, r - 1);
        }
        model::SetDbfRecordCount(1, 7);
        model::CloseDbf(1);
        model::RecalcLayerExtent(1);
        model::SaveShapeLayer(1, shp);
        model::OpenLayerFile(1, shp);
        ASSERT_EQ(model::LayerLoadResult, 0);
    }
    // The NAME of every record, in record order, with the x of its point: "r3@3 r1@1 ...".
    std::string smallOrder() {
        std::string out;
        for (long r = 1; r <= LayerTable[1].Table.RecordCount; ++r) {
            const auto& f = LayerTable[1].Shape.Features[static_cast<std::size_t>(r)];
            out += (out.empty() ? "" : " ") + cell(1, r - 1, 3) + "@" +
                   std::to_string(static_cast<int>(f.Parts.at(0).Points.at(0).X));
        }
        return out;
    }
    std::vector<std::string> qvxFiles() const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("qvx", 0) == 0) found.push_back(e.path().string());
        return found;
    }
    long positionOf(const std::string& name) {
        for (long r = 1; r <= LayerTable[1].Table.RecordCount; ++r)
            if (cell(1, r - 1, NcName) == name) return r;
        return 0;
    }

    tabletest::RecordingPanel panel;
};

// The rows of nc sorted by NAME, in GDAL's order; geometries, selection and deletion go with their rows.
TEST_F(RecordSortTest, SortingByNameMatchesGdalsOrderBy) {
    if (!testing_support::haveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is not installed";
    const std::string shp = openNc();
    const std::string expected = dir.file("expected.shp");
    testing_support::runCommand("ogr2ogr -sql 'SELECT * FROM nc ORDER BY NAME' " +
                                tabletest::shellQuoted(expected) + " " + tabletest::shellQuoted(shp));
    const std::string selected3 = cell(1, 2, NcName), selected10 = cell(1, 9, NcName),
                      deleted20 = cell(1, 19, NcName);
    model::SelectFeature(1, 3);
    model::SelectFeature(1, 10);
    model::DeleteFeature(1, 20, false);
    model::TableNoteEdit(1, 1, NcName);
    const std::string quoted = view::UndoQuotedPath(shp);
    view::AddUndoStep("Delete Feature " + quoted + " 3", "UNDelete Feature " + quoted + " 3");
    // The sort writes the files at once: the deletion is saved first, as the sort asks.
    model::SaveLayerCmd(1);
    ASSERT_FALSE(LayerTable[1].Shape.ShapesModified);

    ASSERT_TRUE(SortLayerRows(1, 100, NcName, 1, NcName, 0, &panel));

    auto want = tabletest::ogrFeatures(expected);
    const auto got = tabletest::ogrFeatures(shp);
    ASSERT_EQ(want.size(), 100u);
    // The deleted feature's row carries the dBASE deletion flag, so GDAL skips it.
    std::erase_if(want, [&](const auto& f) { return f.values.at("NAME") == deleted20; });
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].values, want[i].values);
        if (got[i].values.at("NAME") != deleted20) {
            EXPECT_EQ(got[i].geometry, want[i].geometry);
        }
    }
    EXPECT_TRUE(model::IsFeatureSelected(1, positionOf(selected3)));
    EXPECT_TRUE(model::IsFeatureSelected(1, positionOf(selected10)));
    EXPECT_EQ(model::CountSelectedFeatures(1), 2);
    EXPECT_TRUE(model::IsFeatureDeleted(1, positionOf(deleted20)));
    EXPECT_EQ(LayerTable[1].Name, "nc.shp");
    EXPECT_EQ(LayerTable[1].EditHistory.Top, 0);
    EXPECT_EQ(view::MapViewState.UndoList.UndoCount, 1) << "the layer's undo steps name features by number";
    EXPECT_EQ(host.count("Sort Rows from 1 to 100 in Layer : nc.shp Successfully "), 1);
    EXPECT_EQ(panel.texts.front(), "Sort Rows from 1 to 100");
    EXPECT_EQ(panel.max, 201);
    EXPECT_EQ(panel.calls.back(), "hidden");
    EXPECT_FALSE(model::AnyLayerBusyQuiet());
    EXPECT_TRUE(qvxFiles().empty());
}

// A null record of another program is a feature without geometry, not a deleted one: sorted, its
// row stays live and GDAL still lists it.
TEST_F(RecordSortTest, ANullRecordOfAnotherProgramStaysALiveRow) {
    const std::string shp =
        dir.copyIn(testing_support::testDataDir() / "shp" / "trin_inca_pl03" / "trin_inca_pl03.shp");
    model::OpenLayerFile(1, shp);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const auto before = tabletest::ogrFeatures(shp);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_TRUE(SortLayerRows(1, 3, 1, 1, 1, 1, nullptr));
    const auto after = tabletest::ogrFeatures(shp);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const auto& f) { return f.geometry.empty(); }),
              std::count_if(before.begin(), before.end(), [](const auto& f) { return f.geometry.empty(); }));
}

// The files a sort writes, byte for byte, on real layers with equal keys, a reversed block, a
// descending order, a deleted and a selected feature and a row edited but not yet saved. The
// digests are of the files the plain record-by-record sort wrote (the .dbf after its version and
// date bytes); a table larger than the window of new rows is written in several passes.
TEST_F(RecordSortTest, TheFilesWrittenStayByteForByteTheSame) {
    struct Case {
        const char* layer;
        long recFrom, fldFrom, recTo, fldTo;
        int order;
        std::size_t window;
        const char* shp;
        const char* shx;
        const char* dbf;
    } cases[] = {
        {"naturalearth_lowres", 1, 2, 177, 2, 0, SortWindowBytes,
         "0c9925b930f6b189ec3e19c2334900be263f0c98f5411db4e19599e6638190d1",
         "5b3921474db7e7e947bfae7b7366b179470dd78d85479fb9e0851fe918031a7c",
         "5f1e5fc6131e7e16077eca59c62a6d7f9199db09729faa6e2c7416ea34239b8a"},
        {"naturalearth_lowres", 1, 2, 177, 2, 0, 5000,
         "0c9925b930f6b189ec3e19c2334900be263f0c98f5411db4e19599e6638190d1",
         "5b3921474db7e7e947bfae7b7366b179470dd78d85479fb9e0851fe918031a7c",
         "5f1e5fc6131e7e16077eca59c62a6d7f9199db09729faa6e2c7416ea34239b8a"},
        {"nc", 90, 10, 10, 10, 1, SortWindowBytes,
         "b28ffa82298df70da0d51ebbc5302c1aec3fdf23c74e0318c6b9c38d6497e849",
         "bf1b0624d882bc5b4d15f33e390a96ee1f6bea0855da0ff6d8ea99326830b9a0",
         "47004b99c5f8d9aa843319862694a83d1e6324622b1283659e5424651f0485c7"},
        {"nc", 1, 13, 100, 14, 0, SortWindowBytes,
         "20de68ea47b2f1985994c84163f145981cc26ac45b797858fa4a157585250145",
         "45c417aae7453c547baca01aef52220e26822b81ce5bb43004e30886e2010a93",
         "c48511bafbaeaead443583d67a9b0df301e449d4ef580981a17e003060bb3731"},
        {"naturalearth_lowres", 177, 3, 1, 2, 1, SortWindowBytes,
         "162d289e2d60993ad8f1b9bce6e49c049bd899d2b3afcb169557b566f7c2ea9a",
         "ea5f1be3da53de49a84f3cb769f88c357ea4dac1026b1b82ec105452d917a543",
         "88562dbf25cfa5df1627471c0c4553b9773e0fa2c57209aa487849bf8ab5e345"},
        // Z lines without Ms in the file (written back without them), and M lines: their M and Z
        // values are fitted as a copy of the feature would be.
        {"storms/storms_xyz_feature", 1, 1, 71, 1, 0, SortWindowBytes,
         "878f86b5ba8946faf110e90a12084cd105d7bdee04eeee449e82e37c31c86676",
         "7a6dadcffec888466da5d4401af475187de7b2a4357548a26152cdf162d6e8b5",
         "cddb3a02a3d26b53cf652a6d22b1549664656bbcd55496db192bc7575900ab93"},
        {"storms/storms_xyzm_feature", 71, 1, 1, 1, 1, SortWindowBytes,
         "6aea5e231b751a95350963bba59f30325f9f84fc3e14a074923c7c41460f4456",
         "ddc247fc672ef864078bb7d6a647b5bc9e1a06fe91f6a25e20d8dcc5f763389a",
         "f049c8a0e2d1dde51ab2023739ac9850994892ef33c789574044215a381e4b4e"},
    };
    const std::size_t window = SortWindowBytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " fields " + std::to_string(c.fldFrom) + " window " +
                     std::to_string(c.window));
        // "folder/name", or a layer named as its folder.
        const std::filesystem::path layer = std::string(c.layer).find('/') == std::string::npos
                                                ? std::filesystem::path(c.layer) / c.layer
                                                : std::filesystem::path(c.layer);
        const std::string shp =
            dir.copyIn(testing_support::testDataDir() / "shp" / (layer.string() + ".shp"));
        // A table that ends with the end-of-file mark 0x1A after its rows keeps it.
        const auto original = testing_support::readFileBytes(model::ChangeFileExt(shp, "dbf"));
        const std::size_t rowsEnd =
            static_cast<std::size_t>(original[8] | original[9] << 8) +
            static_cast<std::size_t>(original[4] | original[5] << 8 | original[6] << 16) *
                static_cast<std::size_t>(original[10] | original[11] << 8);
        const bool endMark = original.size() > rowsEnd && original[rowsEnd] == 0x1A;
        model::OpenLayerFile(1, shp);
        ASSERT_EQ(model::LayerLoadResult, 0);
        model::SelectFeature(1, 3);
        model::DeleteFeature(1, 5, false);
        model::OpenDbfEditCopy(1);
        model::ReadDbfRecord(1, 9);
        model::SetFieldValue(1, static_cast<int>(c.fldFrom), "9");
        model::CommitDbfRecord(1, 9);
        // The sort writes the files at once: the edits are saved first, as the sort asks.
        model::SaveLayerCmd(1);
        ASSERT_FALSE(LayerTable[1].Shape.ShapesModified || LayerTable[1].Table.TableModified);
        SortWindowBytes = c.window;
        const bool sorted = SortLayerRows(1, c.recFrom, c.fldFrom, c.recTo, c.fldTo, c.order, nullptr);
        SortWindowBytes = window;
        ASSERT_TRUE(sorted);
        auto digest = [](const std::string& command) {
            return testing_support::runCommand(command).substr(0, 64);
        };
        EXPECT_EQ(digest("sha256sum < " + tabletest::shellQuoted(shp)), c.shp);
        EXPECT_EQ(digest("sha256sum < " + tabletest::shellQuoted(model::ChangeFileExt(shp, "shx"))), c.shx);
        const std::string dbf = model::ChangeFileExt(shp, "dbf");
        const auto written = testing_support::readFileBytes(dbf);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back() == 0x1A, endMark);
        // The rows as the plain sort wrote them, the mark aside.
        EXPECT_EQ(digest("tail -c +5 " + tabletest::shellQuoted(dbf) + (endMark ? " | head -c -1" : "") +
                         " | sha256sum"),
                  c.dbf);
    }
}

class RecordSortLocaleTest : public RecordSortTest {};

TEST_F(RecordSortLocaleTest, BlocksAndOrders) {
    struct Case {
        const char* name;
        long recFrom, fldFrom, recTo, fldTo;
        int order;
        const char* want;
    } cases[] = {
        {"numbers ascending", 1, 2, 7, 2, 0, "r3@3 r1@1 r2@2 r4@4 r5@5 r7@7 r6@6"},
        {"numbers descending", 1, 2, 7, 2, 1, "r6@6 r7@7 r5@5 r4@4 r2@2 r1@1 r3@3"},
        {"rows 3 to 1", 3, 2, 1, 2, 0, "r3@3 r1@1 r2@2 r4@4 r5@5 r6@6 r7@7"},
        {"rows 5 to 7 descending", 5, 2, 7, 2, 1, "r1@1 r2@2 r3@3 r4@4 r6@6 r7@7 r5@5"},
        {"equal keys keep their order", 1, 1, 7, 1, 0, "r2@2 r4@4 r6@6 r1@1 r3@3 r5@5 r7@7"},
        {"equal keys reversed descending", 1, 1, 7, 1, 1, "r7@7 r5@5 r3@3 r1@1 r6@6 r4@4 r2@2"},
        {"fields 2 to 1", 1, 2, 7, 1, 0, "r2@2 r4@4 r6@6 r3@3 r1@1 r5@5 r7@7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSmallLayer();
        ASSERT_TRUE(SortLayerRows(1, c.recFrom, c.fldFrom, c.recTo, c.fldTo, c.order, nullptr));
        EXPECT_EQ(smallOrder(), c.want);
    }
}

// Nothing written reaches the layer's files when the sort ends early.
TEST_F(RecordSortTest, AStopOrAFailedWriteLeavesTheFilesAsTheyWere) {
    struct Case {
        const char* name;
        int stopAt; // 0: no stop, 1: at the first turn of the event loop, 2: once the new files exist
        bool fileLimit;
        const char* notice;
    } cases[] = {
        {"stop while keys are made", 1, false,
         " *** Function Sort Rows from 1 to 100 in Layer nc.shp has been terminated *** "},
        {"stop while records are copied", 2, false,
         " *** Function Sort Rows from 1 to 100 in Layer nc.shp has been terminated *** "},
        {"a write that fails halfway", 0, true,
         " *** Sort Rows from 1 to 100 in Layer : nc.shp has failed *** "},
    };
    const std::string shp = openNc();
    std::vector<std::vector<std::uint8_t>> before;
    for (const char* ext : {"shp", "shx", "dbf"})
        before.push_back(testing_support::readFileBytes(model::ChangeFileExt(shp, ext)));
    model::SelectFeature(1, 4);
    model::TableNoteEdit(1, 1, NcName);
    const auto selection = LayerTable[1].SelBits;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.log.clear();
        long yields = 0;
        platform::setDoEventsHook([&] {
            if ((c.stopAt == 1 && ++yields == 1) || (c.stopAt == 2 && !qvxFiles().empty()))
                model::SetLayerStop(1, true);
        });
        if (c.fileLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{20000, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const bool sorted = SortLayerRows(1, 1, NcName, 100, NcName, 1, &panel);
        setrlimit(RLIMIT_FSIZE, &saved);
        platform::setDoEventsHook({});
        model::SetLayerStop(1, false);
        EXPECT_FALSE(sorted);
        int k = 0;
        for (const char* ext : {"shp", "shx", "dbf"})
            EXPECT_EQ(testing_support::readFileBytes(model::ChangeFileExt(shp, ext)), before[k++]) << ext;
        EXPECT_EQ(host.count(c.notice), 1);
        EXPECT_TRUE(qvxFiles().empty());
        EXPECT_FALSE(model::AnyLayerBusyQuiet());
        EXPECT_EQ(LayerTable[1].SelBits, selection);
        EXPECT_EQ(LayerTable[1].EditHistory.Top, 1);
        EXPECT_EQ(cell(1, 0, NcName), "Ashe");
        EXPECT_EQ(panel.calls.back(), "hidden");
    }
}

} // namespace

namespace {

// Another program rewrites the table after the open: the sort is refused, and the log says why after
// its failure line.
TEST_F(RecordSortTest, ARefusalSaysWhy) {
    const std::string shp = openNc();
    const std::string dbf = model::ChangeFileExt(shp, "dbf");
    auto bytes = testing_support::readFileBytes(dbf);
    bytes[bytes.size() - 2] ^= 0x20;
    testing_support::writeFileBytes(dbf, bytes);
    host.log.clear();
    EXPECT_FALSE(SortLayerRows(1, 1, NcName, 100, NcName, 1, &panel));
    EXPECT_EQ(host.count(" *** Sort Rows from 1 to 100 in Layer : nc.shp has failed *** "), 1)
        << testing::PrintToString(host.log);
    EXPECT_EQ(host.count("was changed by another program since it was opened"), 1)
        << testing::PrintToString(host.log);
    EXPECT_EQ(testing_support::readFileBytes(dbf), bytes);
}

// The sort writes the files at once: with a typed cell or a deleted feature not yet saved, it is
// refused (save the layer first) and neither the files nor the edits change.
TEST_F(RecordSortTest, UnsavedEditsRefuseTheSortAndStayUnsaved) {
    const std::string shp = openNc();
    std::vector<std::vector<std::uint8_t>> before;
    for (const char* ext : {"shp", "shx", "dbf"})
        before.push_back(testing_support::readFileBytes(model::ChangeFileExt(shp, ext)));
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a typed cell",
         [] {
             model::ReadDbfRecord(1, 0);
             model::SetFieldValue(1, NcName, "Typed");
             model::CommitDbfRecord(1, 0);
         }},
        {"a deleted feature", [] { model::DeleteFeature(1, 3, false); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        e.edit();
        host.log.clear();
        EXPECT_FALSE(SortLayerRows(1, 1, NcName, 100, NcName, 1, &panel));
        EXPECT_EQ(
            host.count(" *** Layer nc.shp has edits that are not saved; save the layer first, then sort its "
                       "rows: Sort Rows from 1 to 100 has been canceled *** "),
            1);
        int k = 0;
        for (const char* ext : {"shp", "shx", "dbf"})
            EXPECT_EQ(testing_support::readFileBytes(model::ChangeFileExt(shp, ext)), before[k++]) << ext;
        EXPECT_TRUE(qvxFiles().empty() || LayerTable[1].Table.EditCopyOpen);
        EXPECT_TRUE(LayerTable[1].Table.TableModified || LayerTable[1].Shape.ShapesModified);
    }
}

} // namespace
