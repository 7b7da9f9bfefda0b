/*
 * Checks how text is cut into lines, first in memory and then through the one shared open file.
 * GetTextLine and SplitTextLines are compared with fixed results and with each other. The file
 * tests write a small file, open it and read until the end is reported. The open file and the set
 * of file numbers in use are global, so the fixture resets them around each test.
 */
#include "model/text_file.h"

#include "../support/test_support.h"

#include <gtest/gtest.h>

using namespace model;
using testing_support::TempDir;
using testing_support::writeFileText;

namespace {

// One lookup: line n of text, counted from 1, and the text expected for it.
struct LineCase {
    std::string text;
    long n;
    std::string line;
};

TEST(TextLines, GetTextLinePicksLineN) {
    const LineCase cases[] = {
        {"a\r\nb\rc", 1, "a"}, {"a\r\nb\rc", 2, "b"},     {"a\r\nb\rc", 3, "c"},
        {"a\r\nb\rc", 5, "c"}, // fewer lines: the text after the last line end
        {"a\nb\nc", 2, "b"},   {"a\rb\rc", 2, "b"},       {"a\r\n\r\nc", 2, ""},
        {"a\n\nc", 3, "c"},    {"a\r\n", 2, ""},          {"", 1, ""},
        {"only", 1, "only"},   {"x\ty \r\n", 1, "x\ty "},
    };
    for (const auto& c : cases) {
        // PrintToString shows the line ends as escapes, so a failing case can be told from its
        // neighbours.
        SCOPED_TRACE(testing::PrintToString(c.text) + " line " + std::to_string(c.n));
        EXPECT_EQ(GetTextLine(c.text, c.n), c.line);
    }
}

// A line end at the very end starts no further line here, and empty text gives no lines, although
// GetTextLine answers both with an empty string. Lines beyond maxLines are dropped: "a\n\nc" with
// 2 gives "a" and "".
TEST(TextLines, SplitTextLinesCountsAsGetTextLineDoes) {
    const struct {
        const char* text;
        std::size_t maxLines;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\rc\n", 9, {"a", "b", "c"}},
        {"a\r\nb\rc", 9, {"a", "b", "c"}},
        {"a\n\nc", 2, {"a", ""}},
        {"a\r\n\r\n", 9, {"a", ""}},
        {"", 9, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const std::vector<std::string> lines = SplitTextLines(c.text, c.maxLines);
        EXPECT_EQ(lines, c.lines);
        for (std::size_t k = 0; k < lines.size(); ++k)
            EXPECT_EQ(GetTextLine(c.text, static_cast<long>(k) + 1), lines[k]);
    }
}

class TextFileTest : public ::testing::Test {
protected:
    // A file left open by an earlier test would hold number 1, which the tests below expect to
    // get.
    void SetUp() override {
        CloseTextFile();
        ClearFileServices();
    }
    void TearDown() override { CloseTextFile(); }
    TempDir dir;

    // The end is tested before each read, so an empty file gives no lines at all.
    std::vector<std::string> readAll(const std::string& content) {
        writeFileText(dir.file("c.lst"), content);
        EXPECT_TRUE(OpenTextFile(dir.file("c.lst")));
        std::vector<std::string> lines;
        while (!IsTextEof())
            lines.push_back(ReadTextLine());
        CloseTextFile();
        return lines;
    }
};

TEST_F(TextFileTest, ReadsLinesEndedByCrLfOrCrLf) {
    using V = std::vector<std::string>;
    EXPECT_EQ(readAll("OPEN LAYER 'a.shp'\r\nZOOM FULL\r\n"), (V{"OPEN LAYER 'a.shp'", "ZOOM FULL"}));
    EXPECT_EQ(readAll("a\nb\n"), (V{"a", "b"}));
    EXPECT_EQ(readAll("a\rb\r"), (V{"a", "b"}));
    EXPECT_EQ(readAll("a\r\n\r\nb"), (V{"a", "", "b"}));
    // CR LF is one line end, but LF CR is two, with an empty line between them.
    EXPECT_EQ(readAll("a\n\rb"), (V{"a", "", "b"}));
    EXPECT_EQ(readAll("last line without end"), (V{"last line without end"}));
    EXPECT_EQ(readAll(""), V{});
}

TEST_F(TextFileTest, HoldsAFileNumberWhileOpen) {
    writeFileText(dir.file("c.lst"), "x\r\n");
    ASSERT_TRUE(OpenTextFile(dir.file("c.lst")));
    EXPECT_EQ(TextFile.fileNumber(), 1);
    EXPECT_EQ(FileNumbersInUse.count(1), 1u);
    // Opening again closes the previous file first.
    ASSERT_TRUE(OpenTextFile(dir.file("c.lst")));
    EXPECT_EQ(FileNumbersInUse.size(), 1u);
    CloseTextFile();
    EXPECT_TRUE(FileNumbersInUse.empty());
}

// A failed open holds no file number and reports the end at once, so a loop like the one in
// readAll would not run.
TEST_F(TextFileTest, MissingFileReadsAsEnded) {
    EXPECT_FALSE(OpenTextFile(dir.file("missing.lst")));
    EXPECT_TRUE(IsTextEof());
    EXPECT_EQ(ReadTextLine(), "");
    EXPECT_TRUE(FileNumbersInUse.empty());
}

} // namespace
