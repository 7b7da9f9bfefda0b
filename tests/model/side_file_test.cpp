// Side files (.cpg, .prj, world files) from a stranger's folder: a FIFO, a link to /dev/stdin, a
// folder or an outsized file under the side file's name is never waited on; the reader takes its
// default and the log says so once. Each case runs under an alarm, so a read that blocks fails the
// suite instead of hanging it.
#include "../tables/gdal_code_page_tables.h"
#include "dbf_test_support.h"
#include "model/layer_lifecycle.h"
#include "model/prj_reader.h"
#include "model/side_file.h"
#include "model/world_file.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace model;

namespace {

// Ends the test program (a failure, not a hang) when a case takes more than ten seconds.
struct AlarmGuard {
    AlarmGuard() { ::alarm(10); }
    ~AlarmGuard() { ::alarm(0); }
};

class SideFileTest : public dbftest::DbfFixture {
protected:
    // Puts a FIFO, a link to /dev/stdin, a folder or an outsized file at path.
    static void makeStranger(const std::string& kind, const std::string& path) {
        std::filesystem::remove_all(path);
        if (kind == "fifo")
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        else if (kind == "stdin")
            std::filesystem::create_symlink("/dev/stdin", path);
        else if (kind == "folder")
            std::filesystem::create_directory(path);
        else
            testing_support::writeFileText(path, std::string(2 << 20, ' '));
    }
    static bool stdinIsRegular() {
        struct stat st {};
        return ::fstat(0, &st) == 0 && S_ISREG(st.st_mode);
    }
};

TEST_F(SideFileTest, OnlyARegularFileWithinItsBoundIsReadAndEachOtherOneIsReportedOnce) {
    AlarmGuard guard;
    std::string bytes = "old";
    EXPECT_EQ(ReadSideFile(dir.file("none.cpg"), 100, bytes), SideFileRead::Missing);
    EXPECT_EQ(bytes, "");
    testing_support::writeFileText(dir.file("a.cpg"), "UTF-8\r\n");
    EXPECT_EQ(ReadSideFile(dir.file("a.cpg"), 7, bytes), SideFileRead::Read);
    EXPECT_EQ(bytes, "UTF-8\r\n");
    EXPECT_EQ(ReadSideFile(dir.file("a.cpg"), 6, bytes), SideFileRead::TooLarge);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(host.count("a.cpg is not read (it is larger than 6 bytes): the default is used"), 1);

    const struct {
        const char* kind;
        SideFileRead outcome;
        const char* why;
    } cases[] = {{"fifo", SideFileRead::NotRegular, "it is not a regular file"},
                 {"stdin", SideFileRead::NotRegular, "it is not a regular file"},
                 {"folder", SideFileRead::NotRegular, "it is not a regular file"},
                 {"large", SideFileRead::TooLarge, "it is larger than 65536 bytes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        if (std::string(c.kind) == "stdin" && stdinIsRegular()) continue; // the link would be a file
        const std::string path = dir.file(std::string(c.kind) + ".cpg");
        makeStranger(c.kind, path);
        host.log.clear();
        EXPECT_EQ(ReadSideFile(path, 65536, bytes), c.outcome);
        EXPECT_EQ(ReadSideFile(path, 65536, bytes), c.outcome);
        EXPECT_EQ(host.count(path + " is not read (" + c.why + "): the default is used"), 1);
    }
}

// The three readers take their defaults: the table's code page from its language-driver byte, no
// placement for the image, no coordinate system.
TEST_F(SideFileTest, TheCodePageWorldFileAndPrjReadersTakeTheirDefaults) {
    AlarmGuard guard;
    const std::string shp =
        tabletest::makeGdalTable(dir.path().string(), "cities", "LDID/201", {"Москва", "Minsk"});
    for (const char* kind : {"fifo", "stdin"}) {
        SCOPED_TRACE(kind);
        if (std::string(kind) == "stdin" && stdinIsRegular()) continue;
        makeStranger(kind, ChangeFileExt(shp, "cpg"));
        makeStranger(kind, ChangeFileExt(shp, "prj"));
        OpenLayerFile(1, shp);
        ASSERT_EQ(LayerLoadResult, 0);
        EXPECT_EQ(codePageName(TableCodePage(1)), std::string("Windows-1251")); // the language-driver byte
        EXPECT_FALSE(ReadPrjFile(shp));

        const std::string image = dir.file(std::string(kind) + ".png");
        makeStranger(kind, GetWorldFilePath(image));
        double left = 0, top = 0, right = 0, bottom = 0;
        bool found = false;
        ReadWorldFile(image, left, top, right, bottom, 10, 10, found);
        EXPECT_FALSE(found);
        EXPECT_EQ(host.count(GetWorldFilePath(image) + " is not read (it is not a regular file)"), 1);
    }
}

} // namespace
