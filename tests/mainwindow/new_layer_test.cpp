// New empty layers: every New Layer entry writes its shape type (read back by Python's struct), the
// new layer gets the "ID" table (listed by ogrinfo), the proposed name counts up, MakeNewShapeFile's
// words, and the names it refuses or asks about.
#include "main_window_fixture.h"

#include "model/current_dir.h"
#include "model/file_services.h"
#include "model/path_services.h"

#include <QAction>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using mainwindow_testing::MainWindowFixture;

namespace {

long headerShapeType(const std::string& path) {
    const std::string out =
        testing_support::runCommand("python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(100); "
                                    "print(struct.unpack('<i', d[32:36])[0])\" '" +
                                    path + "'");
    return std::stol(out);
}

bool logHas(const std::string& line) {
    return view::MessageLogText().find(line) != std::string::npos;
}

class NewLayerTest : public MainWindowFixture {};

TEST_F(NewLayerTest, EveryEntryMakesItsTypeAndAddsTheLayer) {
    auto& f = start();
    const std::pair<const char*, long> entries[] = {
        {"mnuNewPointLayer", 1},       {"mnuNewPolylineLayer", 3},       {"mnuNewPolygonLayer", 5},
        {"mnuNewMultiPointsLayer", 8}, {"mnuNewPointMZLayer", 11},       {"mnuNewPolylineMZLayer", 13},
        {"mnuNewPolygonMZLayer", 15},  {"mnuNewMultiPointsMZLayer", 18}, {"mnuNewPointMLayer", 21},
        {"mnuNewPolylineMLayer", 23},  {"mnuNewPolygonMLayer", 25},      {"mnuNewMultiPointsMLayer", 28},
        {"mnuMaskLayerLayout", 100},
    };
    long count = 0;
    for (const auto& [item, code] : entries) {
        SCOPED_TRACE(item);
        const std::string path = temp.file(std::string(item) + ".shp");
        dialogs.reply(platform::DialogReply::saveFile(path));
        QAction* action = f.menuItem(item);
        ASSERT_TRUE(mainwindow::frmMap::commandRequested(action));
        if (action->isVisible()) {
            ASSERT_TRUE(action->isEnabled());
            action->trigger();
        } else {
            f.NewLayerDialog("MaskLayout"); // the hidden entry's own handler
        }
        ASSERT_EQ(model::LayerCount, ++count) << view::MessageLogText();
        EXPECT_EQ(model::LayerTable[count].Path, path);
        EXPECT_EQ(headerShapeType(path), code);
    }
    EXPECT_TRUE(logHas("Make New POLYGONMZ Layer mnuNewPolygonMZLayer.shp"));
    EXPECT_EQ(dialogs.calls().front().title, "Make New Point Layer");

    if (!testing_support::haveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo missing";
    const std::string info =
        testing_support::runCommand("ogrinfo -so -al '" + temp.file("mnuNewPolygonLayer.shp") + "'");
    EXPECT_NE(info.find("Feature Count: 0"), std::string::npos) << info;
    EXPECT_NE(info.find("ID: "), std::string::npos) << info;
}

TEST_F(NewLayerTest, TheProposedNameCountsUpAndCancelAddsNothing) {
    auto& f = start();
    model::CurrentDir = temp.path().string() + "/";
    testing_support::writeFileText(temp.file("NewPoint1.shp"), "");
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    f.NewLayerDialog("Point");
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].file.fileName, "NewPoint2.shp");
    EXPECT_EQ(dialogs.calls()[0].file.initialFolder, temp.path().string() + "/");
    EXPECT_TRUE(logHas(" *** Making New Point Layer has been canceled *** "));
    EXPECT_EQ(model::LayerCount, 0);
}

TEST_F(NewLayerTest, MakeNewShapeFileWords) {
    auto& f = start();
    struct Case {
        const char* word;
        const char* given;
        long code; // 0: no file
        const char* log;
    };
    const Case cases[] = {
        {"point", "a", 1, "Make New POINT Layer a.shp"},
        {"PointMZ", "b.shp", 11, "Make New POINTMZ Layer b.shp"},
        {"polygonm", "c.SHP", 25, "Make New POLYGONM Layer c.shp"},
        {"circle", "d", 0, " *** Making New CIRCLE Layer has been canceled, CIRCLE is no layer type *** "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::string path = temp.file(c.given);
        f.MakeNewShapeFile(c.word, path);
        EXPECT_EQ(model::GetFileTitle(path), model::ChangeFileExt(c.given, "shp"));
        EXPECT_EQ(std::filesystem::exists(path), c.code != 0);
        if (c.code) {
            EXPECT_EQ(headerShapeType(path), c.code);
        }
        EXPECT_TRUE(logHas(c.log));
    }
    EXPECT_EQ(model::LayerCount, 0);
}

TEST_F(NewLayerTest, LoadedLayersAreRefusedAndAChangedNameIsReplacedOnlyWhenConfirmed) {
    auto& f = start();
    const long loaded = addShapeLayer("ogr_point.shp");
    std::string path = model::LayerTable[loaded].Path;
    const auto before = testing_support::readFileBytes(path);
    f.MakeNewShapeFile("Polygon", path);
    EXPECT_EQ(testing_support::readFileBytes(path), before);
    EXPECT_TRUE(logHas(" *** Making New POLYGON Layer has been canceled *** "));

    // "roads.txt" becomes roads.shp, which exists: asked, and No keeps it.
    const std::string roads = temp.copyIn(testing_support::testDataDir() / "shp" / "ogr_polyline.shp");
    const auto roadsBytes = testing_support::readFileBytes(roads);
    std::string typed = model::ChangeFileExt(roads, "txt");
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    f.MakeNewShapeFile("Point", typed);
    EXPECT_EQ(testing_support::readFileBytes(roads), roadsBytes);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    typed = model::ChangeFileExt(roads, "txt");
    f.MakeNewShapeFile("Point", typed);
    EXPECT_EQ(headerShapeType(roads), 1);
    // The new set has its own table, with no row, in place of the old one.
    const auto table = testing_support::readFileBytes(model::ChangeFileExt(roads, "dbf"));
    ASSERT_GE(table.size(), 32u);
    EXPECT_EQ(table[4] | table[5] | table[6] | table[7], 0);
    EXPECT_EQ(std::string(table.begin() + 32, table.begin() + 34), "ID");
}

// In a folder everybody writes (1777), another user (nobody) has put a link under the name the new
// layer's index will take, leading to a file of the user's elsewhere: the index is written as a work
// file renamed into place, never a copy through that name, so the user's file keeps its bytes and mode.
TEST_F(NewLayerTest, ALinkAnotherUserPutUnderTheIndexNameIsNotWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a file as another user needs the administrator";
    auto& f = start();
    const std::filesystem::path shared = std::filesystem::path(temp.file("shared"));
    const std::filesystem::path home = std::filesystem::path(temp.file("home"));
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(home);
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const std::filesystem::path key = home / "id_private";
    testing_support::writeFileText(key, "the user's private key");
    std::filesystem::permissions(key,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(::symlink(key.c_str(), (shared / "roads.shx").c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(stranger, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string path = (shared / "roads.shp").string();
    f.MakeNewShapeFile("Point", path);
    EXPECT_EQ(testing_support::readFileText(key), "the user's private key");
    EXPECT_EQ(std::filesystem::status(key).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The link gave way to the layer's own index (a new set's files are put in place by their names).
    EXPECT_FALSE(std::filesystem::is_symlink(shared / "roads.shx"));
    EXPECT_EQ(testing_support::readFileBytes((shared / "roads.shx").string()),
              testing_support::readFileBytes(path));
    EXPECT_TRUE(logHas("Make New POINT Layer roads.shp")) << view::MessageLogText();
}

} // namespace
