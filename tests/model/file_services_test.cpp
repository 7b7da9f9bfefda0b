/*
 * Checks the file helpers against real files in a temporary folder: name creation, copying, moving
 * and deleting, file numbers, length-prefixed strings, byte swaps, the interval clock and the
 * opening of documents. File numbers are kept in state shared by the whole process, so the fixture
 * clears it before and after each test. The helpers for copying, moving and deleting report
 * nothing back, so those tests judge them by what is on the disk afterwards.
 */
#include "model/file_services.h"
#include "model/path_services.h"
#include "platform/shell.h"

#include "../support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

using namespace model;
using testing_support::readFileBytes;
using testing_support::readFileText;
using testing_support::TempDir;
using testing_support::writeFileText;
namespace fs = std::filesystem;

namespace {

// head + one to four upper-case hexadecimal digits + ".tmp"
// head, six random letters or digits (some 5e10 names: none to guess or take beforehand), ".tmp".
bool isTempName(const std::string& name, const std::string& head) {
    // The length test comes first and guarantees at least ten characters, six random and four for
    // the ending, so the substr calls below cannot run out of range.
    if (name.size() != head.size() + 10 || name.compare(0, head.size(), head) != 0) return false;
    if (name.substr(name.size() - 4) != ".tmp") return false;
    const std::string random = name.substr(head.size(), 6);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

class FileServicesTest : public ::testing::Test {
protected:
    void SetUp() override { ClearFileServices(); }
    void TearDown() override { ClearFileServices(); }
    TempDir dir;
};

TEST_F(FileServicesTest, FileExistsCountsFilesAndFolders) {
    writeFileText(dir.file("a.shp"), "x");
    EXPECT_TRUE(FileExists(dir.file("a.shp")));
    EXPECT_TRUE(FileExists(dir.path().string()));
    EXPECT_FALSE(FileExists(dir.file("b.shp")));
    EXPECT_FALSE(FileExists(""));
}

// The search goes up from 1 and stops at the first gap, so with 1, 2 and 4 taken it returns 3. A
// trailing slash on the folder makes no difference. An empty extension leaves out the dot too, and
// Layer1 is then free although Layer1.shp exists. With 1 to 1000 all taken the result is an empty
// string, which callers must check for.
TEST_F(FileServicesTest, MakeUniqueFileNameTakesTheFirstFreeNumber) {
    const std::string folder = dir.path().string();
    EXPECT_EQ(MakeUniqueFileName(folder, "Layer", "shp"), "Layer1.shp");
    writeFileText(dir.file("Layer1.shp"), "x");
    writeFileText(dir.file("Layer2.shp"), "x");
    writeFileText(dir.file("Layer4.shp"), "x");
    EXPECT_EQ(MakeUniqueFileName(folder, "Layer", "shp"), "Layer3.shp");
    EXPECT_EQ(MakeUniqueFileName(folder + "/", "Layer", "shp"), "Layer3.shp");
    EXPECT_EQ(MakeUniqueFileName(folder, "Layer", ""), "Layer1");
    for (int n = 1; n <= 1000; ++n)
        writeFileText(dir.file("Full" + std::to_string(n) + ".shp"), "");
    EXPECT_EQ(MakeUniqueFileName(folder, "Full", "shp"), "");
}

// The file is created along with its name, which reserves the name for the caller. It can be read
// and written by its owner alone.
TEST_F(FileServicesTest, TempFilesAreNewEmptyAndDistinct) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string path = MakeTempFileName(dir.path().string(), "qvx");
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(GetFileDir(path), dir.path().string() + "/");
        EXPECT_TRUE(isTempName(GetFileTitle(path), "qvx")) << path;
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::file_size(path), 0u);
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        names.insert(path);
    }
    EXPECT_EQ(names.size(), 50u);
    // The head is cut to three characters, so abcdef gives names starting with abc. A folder that
    // does not exist gives an empty name.
    EXPECT_TRUE(isTempName(GetFileTitle(MakeTempFileName(dir.path().string(), "abcdef")), "abc"));
    EXPECT_EQ(MakeTempFileName(dir.file("no such folder"), "qvx"), "");
}

TEST_F(FileServicesTest, DeleteMoveAndCopy) {
    writeFileText(dir.file("a.dbf"), "new table");
    writeFileText(dir.file("b.dbf"), "old table");
    CopyFileTo(dir.file("a.dbf"), dir.file("b.dbf"));
    EXPECT_EQ(readFileText(dir.file("b.dbf")), "new table");
    EXPECT_EQ(readFileText(dir.file("a.dbf")), "new table");

    writeFileText(dir.file("t.dbf"), "moved");
    // Moving replaces a target that already exists, as copying does.
    MoveFileTo(dir.file("t.dbf"), dir.file("b.dbf"));
    EXPECT_FALSE(FileExists(dir.file("t.dbf")));
    EXPECT_EQ(readFileText(dir.file("b.dbf")), "moved");

    // Failures are ignored and leave the target as it was.
    CopyFileTo(dir.file("missing.dbf"), dir.file("b.dbf"));
    MoveFileTo(dir.file("missing.dbf"), dir.file("b.dbf"));
    EXPECT_EQ(readFileText(dir.file("b.dbf")), "moved");

    DeleteFileIfExists(dir.file("b.dbf"));
    // The second call meets a file that is already gone and must pass quietly.
    DeleteFileIfExists(dir.file("b.dbf"));
    DeleteFileIfExists(dir.path().string()); // a folder is not a file
    EXPECT_FALSE(FileExists(dir.file("b.dbf")));
    EXPECT_TRUE(FileExists(dir.path().string()));
    // No temporary file is left behind by the copies.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(GetFileExt(entry.path().string()), "tmp") << entry.path();
}

// A move to another file system copies, and removes the source only once the copy stands.
TEST_F(FileServicesTest, MoveAcrossFileSystems) {
    if (fs::status("/dev/shm").type() != fs::file_type::directory) GTEST_SKIP() << "no /dev/shm to move from";
    // The test folder's own name is added so that runs at the same time do not share a folder.
    fs::path other = fs::path("/dev/shm") / ("vexil-move-" + dir.path().filename().string());
    fs::create_directories(other);
    // The destructor removes the folder even when a failed assertion leaves the test early, and
    // the error_code overload keeps it from throwing.
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(p, e);
        }
    } cleanup{other};
    const std::string from = (other / "t.dbf").string();
    writeFileText(from, "moved across");
    writeFileText(dir.file("b.dbf"), "old");
    MoveFileTo(from, dir.file("b.dbf"));
    EXPECT_EQ(readFileText(dir.file("b.dbf")), "moved across");
    EXPECT_FALSE(FileExists(from));
    // A source that cannot be copied stays where it is.
    writeFileText(from, "kept");
    // The target folder does not exist, so the copy fails; the source must survive, since it is
    // then the sole copy of the data.
    MoveFileTo(from, dir.file("no such folder/b.dbf"));
    EXPECT_EQ(readFileText(from), "kept");
}

TEST_F(FileServicesTest, FileNumbersSwitchRangeWhenFullAndGoOnBeyondBoth) {
    // Asking for a free number does not reserve it: the first take below still gets 1.
    EXPECT_EQ(GetFreeFileNum(), 1);
    std::vector<FileNumber> held;
    for (int i = 0; i < 255; ++i)
        held.push_back(FileNumber::take());
    EXPECT_EQ(held.front().number(), 1);
    EXPECT_EQ(held.back().number(), 255);
    EXPECT_EQ(FreeFileRange, 0);
    // The first range holds 1 to 255, so the next number comes from the second range, 256 to 511,
    // and the range flag switches from 0 to 1.
    held.push_back(FileNumber::take());
    EXPECT_EQ(held.back().number(), 256);
    EXPECT_EQ(FreeFileRange, 1);
    for (int i = 0; i < 255; ++i)
        held.push_back(FileNumber::take());
    EXPECT_EQ(held.back().number(), 511);
    // Both ranges full: the numbers go on (a map of thousands of layers, each with its table open).
    held.push_back(FileNumber::take());
    EXPECT_EQ(held.back().number(), 512);
    held.pop_back();

    // A closed file gives its number back.
    held[9].close();
    EXPECT_FALSE(held[9].isOpen());
    EXPECT_EQ(GetFreeFileNum(), 10);
    {
        // The inner scope ends the object's life, which must give the number back without a call
        // to close.
        FileNumber again = FileNumber::take();
        EXPECT_EQ(again.number(), 10);
    }
    EXPECT_EQ(FileNumbersInUse.count(10), 0u);
}

// A string is stored as a four-byte little-endian byte count followed by its bytes, with no
// terminator, so the empty string is four zero bytes.
TEST_F(FileServicesTest, LenStringsRoundTrip) {
    const std::string path = dir.file("p.qvx");
    BinaryWriter w;
    ASSERT_TRUE(w.open(path));
    WriteLenString(w, "abc");
    WriteLenString(w, "");
    // The hexadecimal escape ends before r, which is no hexadecimal digit, so the string has six
    // bytes with 0xFC as a single one.
    WriteLenString(w, "Z\xFCrich"); // bytes stand as they are
    ASSERT_TRUE(w.commit());
    const std::vector<std::uint8_t> expected = {3, 0, 0, 0, 'a', 'b',  'c', 0,   0,   0,  0,
                                                6, 0, 0, 0, 'Z', 0xFC, 'r', 'i', 'c', 'h'};
    EXPECT_EQ(readFileBytes(path), expected);

    BinaryReader r;
    ASSERT_TRUE(r.open(path));
    EXPECT_EQ(ReadLenString(r), "abc");
    EXPECT_EQ(ReadLenString(r), "");
    EXPECT_EQ(ReadLenString(r), "Z\xFCrich");
    EXPECT_FALSE(r.overrun());
}

TEST_F(FileServicesTest, BadLenStringCountsReadSafely) {
    // A negative count reads as empty; a count beyond the data reads what is there and says so.
    BinaryReader negative(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 'x'});
    EXPECT_EQ(ReadLenString(negative), "");
    EXPECT_FALSE(negative.overrun());
    // The count reads as 2147483647 with two bytes left. The reader has to limit itself to the
    // data at hand before it takes any memory for the string.
    BinaryReader huge(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
    EXPECT_EQ(ReadLenString(huge), "ab");
    EXPECT_TRUE(huge.overrun());
}

TEST_F(FileServicesTest, ByteSwapsAndExchanges) {
    // 9994, the shapefile's file code, as the Long whose little-endian bytes are 00 00 27 0A.
    EXPECT_EQ(SwapBytes32(9994), 0x0A270000);
    EXPECT_EQ(SwapBytes32(SwapBytes32(-123456789)), -123456789);
    // Values with the top bit set are the delicate ones: a right shift that copies the sign would
    // fill in ones, so that 0xFF00 came out as 0xFFFF and not 0x00FF.
    EXPECT_EQ(SwapBytes32(static_cast<std::int32_t>(0x80000001u)), 0x01000080);
    EXPECT_EQ(SwapBytes16(0x0102), 0x0201);
    EXPECT_EQ(SwapBytes16(static_cast<std::int16_t>(0xFF00)), 0x00FF);
    std::int32_t a = 1, b = 2;
    SwapLong(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    double x = 1.5, y = -2.5;
    SwapDouble(x, y);
    EXPECT_EQ(x, -2.5);
    std::uint8_t p = 7, q = 9;
    SwapByte(p, q);
    EXPECT_EQ(p, 9);
}

TEST_F(FileServicesTest, ClockRunsForItsInterval) {
    double t = 0;
    StartClock(t);
    EXPECT_GT(t, 40000.0);                      // a date serial of this century
    EXPECT_TRUE(IsClockRunning(t, 1.0));        // one day
    // Moving the start back two days stands in for waiting. Times are counted in days, so an
    // interval of 1.0 is long over.
    EXPECT_FALSE(IsClockRunning(t - 2.0, 1.0)); // started two days ago
    // An interval of zero has run out at once, because the time passed must be less than the
    // interval.
    EXPECT_FALSE(IsClockRunning(t, 0.0));
}

TEST_F(FileServicesTest, OpenUrlGoesThroughTheShell) {
    // The recording shell is declared before the guard that installs it, so it is destroyed after
    // the guard and stays alive as long as it is installed.
    platform::RecordingShell shell;
    platform::ScopedShell installed(shell);
    shell.setResult(false); // the result is ignored
    OpenUrl("https://example.org/help page.html");
    OpenUrl(dir.file("notes.htm"));
    // Both a web address and a file path arrive unchanged and in call order; the space in the
    // address is not encoded.
    EXPECT_EQ(shell.openedDocuments(),
              (std::vector<std::string>{"https://example.org/help page.html", dir.file("notes.htm")}));
}

} // namespace
