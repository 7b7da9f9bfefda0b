// Save Layer As: the layer is written under a new name (read back by GDAL) and bound to it; a busy
// layer, another layer's files and a folder that cannot be written are refused and change nothing.
#include "command_language_fixture.h"

#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/geometry_edit.h"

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

struct Refusal {
    const char* name;
    std::string target; // {D} the folder, {L} the other layer's path without extension
    bool busy;
    std::string notice;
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
    const auto otherShp = testing_support::readFileBytes(lines);
    const auto otherDbf = testing_support::readFileBytes(otherBase + ".dbf");
    form.calls.clear();
    view::ClearMessageLog();
    mainwindow::SaveLayerAsFile(1, target);
    EXPECT_EQ(logLines().back(), notice);
    EXPECT_EQ(LayerTable[1].Path, wells);
    EXPECT_EQ(LayerTable[1].Shape.FeatureCount, 50);
    EXPECT_EQ(model::IsLayerBusy(1), c.busy);
    EXPECT_EQ(testing_support::readFileBytes(lines), otherShp);
    EXPECT_EQ(testing_support::readFileBytes(otherBase + ".dbf"), otherDbf);
}

const Refusal Refusals[] = {
    {"BusyLayer", "{D}/copy.shp", true, " *** Save Layer As {T} has been canceled *** "},
    {"AnotherLayersFiles", "{L}.shp", false, " *** Save Layer As {T} has been canceled *** "},
    {"AnotherLayersTableInCapitals", "{L}.DBF", false, " *** Save Layer As {T} has been canceled *** "},
    {"FolderThatDoesNotExist", "{D}/none/copy.shp", false, " *** Save Layer As has been canceled *** "},
};

INSTANTIATE_TEST_SUITE_P(SaveLayerAs, SaveLayerAsRefusalTest, ::testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
