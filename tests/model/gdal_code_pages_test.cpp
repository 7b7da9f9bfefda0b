// Tables that GDAL wrote in the code page their .cpg or language-driver byte names: their text is
// shown as GDAL reads it, text stored in them reads back in GDAL as it was typed, text the page
// cannot hold is refused by the page's name and leaves the table byte for byte, and a field of a
// page of two-byte characters is never cut inside a character.
#include "../tables/gdal_code_page_tables.h"
#include "dbf_test_support.h"
#include "model/layer_lifecycle.h"
#include "platform/vb_runtime.h"

#include <filesystem>
#include <fstream>

using namespace model;
using tabletest::gdalPages;
using tabletest::gdalValues;
using tabletest::makeGdalTable;

namespace {

class GdalCodePagesTest : public dbftest::DbfFixture {
protected:
    // Opens shp as layer 1, editable.
    static void open(const std::string& shp) {
        OpenLayerFile(1, shp);
        ASSERT_EQ(LayerLoadResult, 0) << shp;
        LayerTable[1].Editable = true;
    }
    static std::vector<std::string> shownNames(const std::string& field = "NAME") {
        std::vector<std::string> names;
        const int k = FindFieldIndex(1, field);
        for (long r = 0; r < LayerTable[1].Table.RecordCount; ++r) {
            ReadDbfRecord(1, r);
            names.push_back(platform::TrimBlanks(GetFieldShownText(1, k)));
        }
        return names;
    }
    // Types text into NAME of record r as the table windows store it; the answer of the store.
    static bool type(long r, const std::string& text) {
        ReadDbfRecord(1, r);
        const bool stored = SetFieldTypedValue(1, FindFieldIndex(1, "NAME"), text);
        CommitDbfRecord(1, r);
        return stored;
    }
    static std::string dbfOf(const std::string& shp) { return ChangeFileExt(shp, "dbf"); }
};

TEST_F(GdalCodePagesTest, TextIsShownAsGdalReadsItAndTypedTextReadsBackInGdal) {
    int n = 0;
    for (const auto& page : gdalPages()) {
        SCOPED_TRACE(page.encoding);
        const std::string shp = makeGdalTable(dir.path().string(), std::string("held") + std::to_string(++n),
                                              page.encoding, page.names);
        open(shp);
        EXPECT_EQ(codePageName(TableCodePage(1)), std::string(page.shownName));
        EXPECT_EQ(shownNames(), gdalValues(shp));
        EXPECT_EQ(shownNames(), page.names);

        EXPECT_TRUE(type(2, page.held));
        EXPECT_TRUE(SaveLayerIfModified(1));
        std::vector<std::string> want = page.names;
        want[2] = page.held;
        EXPECT_EQ(gdalValues(shp), want);
    }
}

TEST_F(GdalCodePagesTest, TextThePageCannotHoldIsRefusedByNameAndTheTableStaysByteForByte) {
    int n = 0;
    for (const auto& page : gdalPages()) {
        SCOPED_TRACE(page.encoding);
        const std::string shp = makeGdalTable(
            dir.path().string(), std::string("refused") + std::to_string(++n), page.encoding, page.names);
        const auto before = testing_support::readFileBytes(dbfOf(shp));
        open(shp);
        host.log.clear();
        EXPECT_NE(TypedValueRefusal(1, FindFieldIndex(1, "NAME"), page.refused).find(page.shownName),
                  std::string::npos);
        EXPECT_FALSE(type(0, page.refused));
        EXPECT_EQ(
            host.count("cannot be written in the code page " + std::string(page.shownName) + " of Layer"), 1);
        SaveLayerIfModified(1);
        EXPECT_EQ(testing_support::readFileBytes(dbfOf(shp)), before);
    }
}

// NAME is 10 bytes wide: texts of one- and two-byte characters longer than that are cut before the
// first character that does not fit whole, and GDAL reads every character that was kept.
TEST_F(GdalCodePagesTest, AFieldOfTwoByteCharactersIsNeverCutInsideACharacter) {
    const struct {
        const char* encoding;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"GBK", "北京上海广州深圳", "北京上海广"},     {"GBK", "a北京上海广州", "a北京上海"},
        {"SHIFT_JIS", "ｶ東京大阪名古屋", "ｶ東京大阪"}, {"SHIFT_JIS", "東京大阪名古屋", "東京大阪名"},
        {"SHIFT_JIS", "ｶﾀｶﾅｶﾀｶﾅｶﾀｶﾅ", "ｶﾀｶﾅｶﾀｶﾅｶﾀ"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string shp = makeGdalTable(dir.path().string(), std::string("cut") + std::to_string(++n),
                                              c.encoding, {"x"}, 10);
        open(shp);
        EXPECT_TRUE(type(0, c.typed));
        EXPECT_EQ(shownNames(), std::vector<std::string>{c.kept});
        EXPECT_TRUE(SaveLayerIfModified(1));
        EXPECT_EQ(gdalValues(shp), std::vector<std::string>{c.kept});
    }
}

// rgdal's point layer says "852" in its .cpg (its bytes were written in Windows-1250, which the
// package's vignette shows): the name reads as GDAL reads it, through CP852.
TEST_F(GdalCodePagesTest, TheCpgNamesThePageEvenWhereTheBytesWereWrittenInAnother) {
    const std::filesystem::path from = testing_support::testDataDir() / "tables" / "rgdal-point-cp852";
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
        dir.copyIn(from / (std::string("point") + ext));
    const std::string shp = dir.file("point.shp");
    open(shp);
    EXPECT_EQ(codePageName(TableCodePage(1)), std::string("CP852"));
    EXPECT_EQ(shownNames("NAZEV"), gdalValues(shp, "NAZEV"));
    EXPECT_EQ(shownNames("NAZEV"), std::vector<std::string>{"St°Ýte× nad Ludinou"});
}

// A page iconv cannot convert (the language-driver byte 104 names Kamenicky, CP895; a .cpg may name
// anything) shows its ASCII, takes ASCII text, and refuses any other text by the page's name.
TEST_F(GdalCodePagesTest, APageThatCannotBeConvertedTakesOnlyAsciiText) {
    const struct {
        const char* encoding;
        unsigned char driver; // put into header byte 29, when not 0 (GDAL writes no table in CP895)
        const char* cpg;      // written over GDAL's, when not null
        const char* name;
    } cases[] = {{"LDID/87", 104, nullptr, "CP895"}, {"UTF-8", 0, "X-Unknown-Page", "X-Unknown-Page"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shp = makeGdalTable(dir.path().string(), c.name, c.encoding, {"Brno", "Praha"});
        if (c.cpg) testing_support::writeFileText(ChangeFileExt(shp, "cpg"), c.cpg);
        if (c.driver) {
            std::fstream f(dbfOf(shp), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(29);
            f.put(static_cast<char>(c.driver));
        }
        open(shp);
        EXPECT_EQ(codePageName(TableCodePage(1)), std::string(c.name));
        EXPECT_EQ(shownNames(), (std::vector<std::string>{"Brno", "Praha"}));
        const auto before = testing_support::readFileBytes(dbfOf(shp));
        EXPECT_FALSE(type(0, "Plzeň"));
        EXPECT_EQ(host.count("cannot be written in the code page " + std::string(c.name)), 1);
        SaveLayerIfModified(1);
        EXPECT_EQ(testing_support::readFileBytes(dbfOf(shp)), before);
        EXPECT_TRUE(type(0, "Plzen"));
        EXPECT_TRUE(SaveLayerIfModified(1));
        EXPECT_EQ(gdalValues(shp), (std::vector<std::string>{"Plzen", "Praha"}));
        host.log.clear();
    }
}

} // namespace

namespace {

class ForeignPagesTest : public GdalCodePagesTest {};

// A .cpg may name a page whose ASCII letters are not ASCII bytes. In UTF-7 (stateful) only a text
// that reads back as typed is stored: "+" opens a coded run and "~" is no character of the page.
// UTF-16, UTF-32 and EBCDIC write every letter, digit and blank as other bytes: nothing is written,
// the reason is given, and the ASCII bytes of the file are not shown as if they were the text.
TEST_F(ForeignPagesTest, OnlyTextThatReadsBackAsTypedIsStoredAndForeignPagesAreNotShownAsAscii) {
    const std::string utf7 = makeGdalTable(dir.path().string(), "utf7", "UTF-8", {"Brno", "Praha"});
    testing_support::writeFileText(ChangeFileExt(utf7, "cpg"), "UTF-7");
    open(utf7);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Brno", "Praha"}));
    for (const char* shifted : {"ab+c", "a~b", "a\\b"}) {
        SCOPED_TRACE(shifted);
        EXPECT_NE(TypedValueRefusal(1, FindFieldIndex(1, "NAME"), shifted).find("code page UTF-7"),
                  std::string::npos);
        EXPECT_FALSE(type(0, shifted));
    }
    EXPECT_TRUE(type(1, "a-b c"));
    EXPECT_TRUE(SaveLayerIfModified(1));
    EXPECT_EQ(gdalValues(utf7), (std::vector<std::string>{"Brno", "a-b c"}));

    for (const char* page : {"UTF-16", "UTF-16LE", "UTF-32", "IBM037"}) {
        SCOPED_TRACE(page);
        const std::string shp =
            makeGdalTable(dir.path().string(), std::string("foreign") + page, "UTF-8", {"abc", "Praha"});
        testing_support::writeFileText(ChangeFileExt(shp, "cpg"), page);
        const auto before = testing_support::readFileBytes(dbfOf(shp));
        open(shp);
        for (const std::string& shown : shownNames()) {
            EXPECT_NE(shown, "abc");
            EXPECT_NE(shown.find("\xEF\xBF\xBD"), std::string::npos) << shown; // U+FFFD
        }
        host.log.clear();
        EXPECT_FALSE(type(0, "abc"));
        EXPECT_EQ(host.count("cannot be written in the code page " + std::string(page) +
                             " (it writes letters, digits and blanks as other bytes"),
                  1);
        SaveLayerIfModified(1);
        EXPECT_EQ(testing_support::readFileBytes(dbfOf(shp)), before);
    }
}

} // namespace
