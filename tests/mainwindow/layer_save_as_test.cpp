// Save Layer As: the layer is written under a new name (read back by GDAL) and bound to it; a busy
// layer, another layer's files and a folder that cannot be written are refused and change nothing.
#include "command_language_fixture.h"

#include "coords/layer_conversion.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/geometry_edit.h"
#include "model/spheroid_table.h"

#include <cmath>
#include <sstream>

using command_testing::CommandFixture;
using model::LayerTable;

namespace {

class SaveLayerAsTest : public CommandFixture {};

TEST_F(SaveLayerAsTest, WritesTheLayerAndReopensItFromThere) {
    model::DeleteFeature(1, 2, true);
    const std::string copy = dir.file("sub/copy.shp");
    std::filesystem::create_directory(dir.file("sub"));
    mainwindow::SaveLayerAsFile(1, copy);
    EXPECT_EQ(LayerTable[1].Path, copy);
    EXPECT_EQ(LayerTable[1].Name, "copy.shp");
    EXPECT_FALSE(model::IsLayerBusy(1));
    EXPECT_EQ(model::CurrentDir, dir.file("sub/"));
    EXPECT_EQ(logLines().back(), "Save Layer wells50.shp As copy.shp");
    EXPECT_EQ(form.calls, (std::vector<std::string>{"RefAllTableData()"}));
    if (!testing_support::haveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo missing";
    const std::string info = testing_support::runCommand("ogrinfo -q -al -where ID=3 '" + copy + "'");
    EXPECT_NE(info.find("NAME (String) = well 3"), std::string::npos) << info;
    EXPECT_NE(info.find("POINT (3 6)"), std::string::npos) << info;
    // The deleted feature is a null record whose row carries the dBASE deletion flag, so other
    // programs skip it.
    const std::string deleted = testing_support::runCommand("ogrinfo -q -al -where ID=2 '" + copy + "'");
    EXPECT_EQ(deleted.find("well 2"), std::string::npos) << deleted;
}

// What GDAL reads of a data set: its coordinate system, and its fields and features with their
// names, types and texts decoded by the page the set declares (the layer's name left out).
std::string gdalView(const std::string& shp) {
    const std::string srs = testing_support::runCommand("gdalsrsinfo -o proj4 '" + shp + "' 2>/dev/null");
    std::istringstream in(testing_support::runCommand("ogrinfo -al -q -geom=YES '" + shp + "'"));
    std::string out = "SRS " + srs + "\n";
    const std::string layerName = std::filesystem::path(shp).stem().string();
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Layer name:", 0) == 0 || line.rfind("Metadata:", 0) == 0 ||
            line.find("DBF_DATE_LAST_UPDATE") != std::string::npos)
            continue;
        if (const auto at = line.find("OGRFeature(" + layerName + ")"); at != std::string::npos)
            line.replace(at, layerName.size() + 12, "OGRFeature(LAYER)");
        out += line + "\n";
    }
    return out;
}

// The copy says what the layer holds: GDAL reads it exactly as it reads the layer's own files, in
// every code page, and the coordinate system, code page and index files of the set it replaced
// are gone; the program reads the copy's texts as it read the layer's.
class SaveLayerAsSideFilesTest : public CommandFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(SaveLayerAsSideFilesTest, TheCopyReadsAsTheLayerDoes) {
    if (!testing_support::haveTool("ogrinfo") || !testing_support::haveTool("gdalsrsinfo"))
        GTEST_SKIP() << "gdal-bin missing";
    const std::string source = dir.copyIn(testing_support::testDataDir() / GetParam());
    model::AddLayerFromFile(source);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const long layer = model::LayerCount;
    const int name = model::FindFieldIndex(layer, "NAME");
    model::ReadDbfRecord(layer, 0);
    const std::string shown = name > 0 ? model::GetFieldShownText(layer, name) : "";

    std::filesystem::create_directory(dir.file("out"));
    const std::string copy = dir.file("out/copy.shp");
    testing_support::writeFileText(
        dir.file("out/copy.prj"),
        "PROJCS[\"WGS_1984_UTM_Zone_32N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
        "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
        "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_"
        "Northing\","
        "0.0],PARAMETER[\"Central_Meridian\",9.0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER["
        "\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]");
    testing_support::writeFileText(dir.file("out/copy.cpg"), "866");
    testing_support::writeFileText(dir.file("out/copy.qix"), "an index of other records");
    mainwindow::SaveLayerAsFile(layer, copy);
    ASSERT_EQ(LayerTable[layer].Path, copy) << view::MessageLogText();

    EXPECT_EQ(gdalView(copy), gdalView(source));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/copy.qix")));
    // The language-driver byte (header byte 29) goes with the table.
    const auto before = testing_support::readFileBytes(model::ChangeFileExt(source, "dbf"));
    const auto after = testing_support::readFileBytes(dir.file("out/copy.dbf"));
    ASSERT_GT(after.size(), 29u);
    EXPECT_EQ(after[29], before[29]);
    if (name > 0) {
        model::ReadDbfRecord(layer, 0);
        EXPECT_EQ(model::GetFieldShownText(layer, model::FindFieldIndex(layer, "NAME")), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(SaveLayerAs, SaveLayerAsSideFilesTest,
                         ::testing::Values("tables/cp1252.shp", "tables/cp850.shp", "tables/utf8.shp",
                                           "shp/naturalearth_lowres/naturalearth_lowres.shp"),
                         [](const auto& info) { return std::filesystem::path(info.param).stem().string(); });

// A layer converted to UTM and saved as a new set: the copy declares the zone it is now in, also
// over the geographic .prj of the set it replaces.
TEST_F(SaveLayerAsTest, AConvertedLayersCopyDeclaresItsNewSystem) {
    if (!testing_support::haveTool("gdalsrsinfo")) GTEST_SKIP() << "gdal-bin missing";
    model::ClearCoordinateSystems();
    // The wells within reach of zone 32's meridian (9 E); the others lie beyond what the zone holds
    // (latitudes up to 100), and a conversion refuses such a layer whole.
    for (long f = 1; f <= LayerTable[1].Shape.FeatureCount; ++f)
        if (std::fabs(LayerTable[1].Shape.Features[f].Parts[0].Points[0].X - 9) > 3)
            model::DeleteFeature(1, f, false);
    coords::ConvertLayerCoords(1, 0, model::WGS84System, 32, false, nullptr);
    ASSERT_FALSE(coords::CoordsConvertFailed);
    std::filesystem::create_directory(dir.file("out"));
    const std::string copy = dir.file("out/copy.shp");
    testing_support::writeFileText(dir.file("out/copy.prj"),
                                   "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
                                   "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
                                   "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
                                   "0.0174532925199433]]");
    mainwindow::SaveLayerAsFile(1, copy);
    ASSERT_EQ(LayerTable[1].Path, copy);
    const std::string srs = testing_support::runCommand("gdalsrsinfo -o proj4 '" + copy + "'");
    EXPECT_NE(srs.find("+proj=utm +zone=32 +datum=WGS84 +units=m"), std::string::npos) << srs;
}

// Saved as its own files, the layer's set keeps its .prj and .cpg.
TEST_F(SaveLayerAsTest, OverItsOwnSetTheLayerKeepsItsPrjAndCpg) {
    const std::string source =
        dir.copyIn(testing_support::testDataDir() / "shp/naturalearth_lowres/naturalearth_lowres.shp");
    model::AddLayerFromFile(source);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const std::string prj = testing_support::readFileText(model::ChangeFileExt(source, "prj"));
    const std::string cpg = testing_support::readFileText(model::ChangeFileExt(source, "cpg"));
    mainwindow::SaveLayerAsFile(model::LayerCount, source);
    EXPECT_EQ(logLines().back(), "Save Layer naturalearth_lowres.shp As naturalearth_lowres.shp");
    EXPECT_EQ(testing_support::readFileText(model::ChangeFileExt(source, "prj")), prj);
    EXPECT_EQ(testing_support::readFileText(model::ChangeFileExt(source, "cpg")), cpg);
}

struct Refusal {
    const char* name;
    std::string target; // {D} the folder, {L} the other layer's path without extension
    bool busy;
    std::string notice;
    std::string reason;        // a part of the line after the notice; "" when none follows
    bool linkToOwnShp = false; // the target is made a symbolic link to the layer's own .shp
};

class SaveLayerAsRefusalTest : public CommandFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SaveLayerAsRefusalTest, ChangesNothing) {
    const Refusal& c = GetParam();
    std::string target = c.target;
    const std::string otherBase = lines.substr(0, lines.size() - 4);
    if (target.rfind("{L}", 0) == 0) target = otherBase + target.substr(3);
    if (target.rfind("{D}", 0) == 0) target = dir.path().string() + target.substr(3);
    std::string notice = c.notice;
    if (notice.find("{T}") != std::string::npos) notice.replace(notice.find("{T}"), 3, target);
    if (c.busy) model::SetLayerBusy(1, true, "Find");
    if (c.linkToOwnShp) std::filesystem::create_symlink(wells, target);
    const auto ownShp = testing_support::readFileBytes(wells);
    const auto otherShp = testing_support::readFileBytes(lines);
    const auto otherDbf = testing_support::readFileBytes(otherBase + ".dbf");
    form.calls.clear();
    view::ClearMessageLog();
    mainwindow::SaveLayerAsFile(1, target);
    const auto& log = logLines();
    if (c.reason.empty()) {
        EXPECT_EQ(log.back(), notice);
    } else {
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], notice);
        EXPECT_NE(log.back().find(c.reason), std::string::npos) << log.back();
    }
    EXPECT_EQ(LayerTable[1].Path, wells);
    EXPECT_EQ(LayerTable[1].Shape.FeatureCount, 50);
    EXPECT_EQ(model::IsLayerBusy(1), c.busy);
    EXPECT_EQ(testing_support::readFileBytes(wells), ownShp);
    EXPECT_EQ(testing_support::readFileBytes(lines), otherShp);
    EXPECT_EQ(testing_support::readFileBytes(otherBase + ".dbf"), otherDbf);
}

const Refusal Refusals[] = {
    {"BusyLayer", "{D}/copy.shp", true, " *** Save Layer As {T} has been canceled *** ", ""},
    {"AnotherLayersFiles", "{L}.shp", false, " *** Save Layer As {T} has been canceled *** ",
     "names the files of the loaded layer lines3.shp"},
    {"AnotherLayersTableInCapitals", "{L}.DBF", false, " *** Save Layer As {T} has been canceled *** ",
     "names the files of the loaded layer lines3.shp"},
    // A link to the layer's own .shp under another name: writing the copy there would write into
    // the layer's own set.
    {"ALinkToItsOwnShp", "{D}/link.shp", false, " *** Save Layer As {T} has been canceled *** ",
     "names the files of the loaded layer wells", true},
    {"FolderThatDoesNotExist", "{D}/none/copy.shp", false, " *** Save Layer As has been canceled *** ",
     "No such file or directory"},
};

INSTANTIATE_TEST_SUITE_P(SaveLayerAs, SaveLayerAsRefusalTest, ::testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
