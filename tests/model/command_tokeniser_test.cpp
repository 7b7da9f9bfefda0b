/*
 * Runs whole command lines and dialog selections through the tokeniser and checks the lists it
 * leaves in the globals ArgList and SplitList. ParseArgStr and SplitToList give their result only
 * through those lists here, so each check has to follow its own call before the next one replaces
 * the words. Tables of named cases drive the two splitting tests. The last test feeds SplitToList
 * with text built by the dialog code, which holds the writer and the reader of that format
 * together.
 */
#include "model/command_tokeniser.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

using namespace model;

namespace {

class CommandTokeniserTest : public ::testing::Test {
protected:
    // The lists are globals and outlive a test; clearing them first keeps words left by one test
    // from deciding another.
    void SetUp() override { ClearCommandTokeniser(); }
};

struct TokenCase {
    const char* name;
    std::string line;
    std::vector<std::string> words;
};

TEST_F(CommandTokeniserTest, SplitsLinesIntoWords) {
    // A quote opens a quoted part at the start of a word or straight after its =, and is a letter
    // elsewhere: NAME="" gives NAME=, but NAME=12"pipe keeps its quote. Inside a quoted part a
    // doubled quote of the same kind stands for one.
    const TokenCase cases[] = {
        {"double-quoted path", R"(OPEN LAYER "/data/my roads.shp")", {"OPEN", "LAYER", "/data/my roads.shp"}},
        {"single-quoted path", "OPEN LAYER '/data/my roads.shp'", {"OPEN", "LAYER", "/data/my roads.shp"}},
        {"doubled single quote inside single quotes", "say 'it''s in quotes'", {"say", "it's in quotes"}},
        {"doubled double quote inside double quotes", R"(say "a ""b"" c")", {"say", R"(a "b" c)"}},
        {"quoted empty string is an empty word", R"(x "" y)", {"x", "", "y"}},
        {"quoted empty value", R"(SET DATA x 1 NAME="")", {"SET", "DATA", "x", "1", "NAME="}},
        {"quoted value after its field name",
         R"(SET DATA x 1 NAME="O'Brien Street" B=2)",
         {"SET", "DATA", "x", "1", "NAME=O'Brien Street", "B=2"}},
        {"apostrophe inside an unquoted word",
         "SET DATA x 1 NAME=O'Brien COUNTRY=Ireland",
         {"SET", "DATA", "x", "1", "NAME=O'Brien", "COUNTRY=Ireland"}},
        {"double quote inside an unquoted word",
         R"(SET DATA x 1 NAME=12"pipe B=2)",
         {"SET", "DATA", "x", "1", "NAME=12\"pipe", "B=2"}},
        {"several blanks", "  A    B  C   ", {"A", "B", "C"}},
        {"empty line", "", {""}},
        {"all-blank line", "     ", {""}},
        {"apostrophe inside a double-quoted word",
         R"(SET DATA x 2 "NAME=O'Brien Street" COUNTRY=Ireland)",
         {"SET", "DATA", "x", "2", "NAME=O'Brien Street", "COUNTRY=Ireland"}},
        {"double quotes inside a single-quoted word", R"(A 'say "hi" now' B)", {"A", "say \"hi\" now", "B"}},
        {"unterminated double quote keeps an apostrophe", R"(A "b c' d)", {"A", "b c' d"}},
        {"a quote inside a word is a letter", R"(pre"mid dle"post next)", {"pre\"mid", "dle\"post", "next"}},
        {"text after a quoted part joins the word", R"("mid dle"post next)", {"mid dlepost", "next"}},
        {"tab is no separator", "A\tB C", {"A\tB", "C"}},
        {"unterminated quote runs to the end", "A 'b c  d", {"A", "b c  d"}},
        {"trailing tab is kept", "A\t", {"A\t"}},
        {"undo line",
         "DELETE VERTEX '/m/roads.shp' 3 0 12",
         {"DELETE", "VERTEX", "/m/roads.shp", "3", "0", "12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParseArgStr(c.line);
        // Whole lists are compared, so a surplus or missing word fails too; even an empty line
        // must give one empty word.
        EXPECT_EQ(ArgList, c.words);
    }
}

TEST_F(CommandTokeniserTest, NextLineReplacesTheWords) {
    ParseArgStr("A B C D");
    ParseArgStr("X");
    // The second line is shorter on purpose: words left from the first, such as B, would show up
    // here.
    EXPECT_EQ(ArgList, std::vector<std::string>{"X"});
}

struct SplitCase {
    const char* name;
    std::string selection;
    std::vector<std::string> list; // entry 0 included
};

TEST_F(CommandTokeniserTest, SplitsDialogSelections) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, where a plain literal would end at the first. A file name
    // starting with a digit from 0 to 7 would be swallowed by the \0 escape before it.
    const SplitCase cases[] = {
        {"folder and two files", "/maps\0a.shp\0b.shp"s, {"", "/maps/a.shp", "/maps/b.shp"}},
        {"windows folder", "C:\\maps\0a.shp\0b.shp"s, {"", "C:\\maps/a.shp", "C:\\maps/b.shp"}},
        {"one path", "/maps/a.shp", {"", "/maps/a.shp"}},
        {"root folder", "/\0a.shp\0b.shp"s, {"", "/a.shp", "/b.shp"}},
        {"nothing chosen", "", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitToList(c.selection);
        EXPECT_EQ(SplitList, c.list);
    }
}

// What the open dialog hands over (platform::commonDialogFileName) comes back whole from SplitToList.
TEST_F(CommandTokeniserTest, DialogSelectionRoundTrips) {
    const std::vector<std::vector<std::string>> selections = {
        {"/data/one file.shp"},
        {"/data/a.shp", "/data/b c.shp", "/data/d.SHP"},
        {"/a.shp", "/b.shp"},
        {"/x/a.shp", "/y/b.shp"}, // no common folder
    };
    for (const auto& files : selections) {
        SCOPED_TRACE(files.front());
        SplitToList(platform::commonDialogFileName(files));
        // Entry 0 is an empty placeholder, so one file gives a list of two. This has to stop the
        // test on failure, because the next line steps past that entry.
        ASSERT_EQ(SplitList.size(), files.size() + 1);
        EXPECT_EQ(std::vector<std::string>(SplitList.begin() + 1, SplitList.end()), files);
    }
}

} // namespace
