// SET DATA and ADD FEATURE into tables GDAL wrote in the Windows, DOS, ISO and East Asian pages: text
// the page holds is stored as GDAL reads it back; text it cannot hold is refused with a notice (a
// batch run's status 1) that names the page, and leaves the table byte for byte.
#include "../tables/gdal_code_page_tables.h"
#include "command_language_fixture.h"

#include <algorithm>

using command_testing::CommandFixture;

namespace {

class CodePageCommandTest : public CommandFixture {
public:
    bool fails(const std::string& line) { return refused(line); }
    bool logHas(const std::string& part) {
        const auto log = logLines();
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

TEST_F(CodePageCommandTest, TextIsStoredAsGdalReadsItOrRefusedByThePagesName) {
    int n = 0;
    for (const auto& page : tabletest::gdalPages()) {
        SCOPED_TRACE(page.encoding);
        const std::string shp = tabletest::makeGdalTable(dir.path().string(), "c" + std::to_string(++n),
                                                         page.encoding, page.names);
        const std::string layer = "'" + shp + "'";
        run("OPEN LAYER " + layer);
        EXPECT_FALSE(fails("SET DATA " + layer + " 2 'NAME=" + std::string(page.held) + "'"));
        EXPECT_FALSE(fails("ADD FEATURE " + layer + " 0 5 6 'NAME=" + std::string(page.held) + "'"));
        EXPECT_FALSE(fails("SAVE LAYER " + layer));
        std::vector<std::string> want = page.names;
        want[1] = page.held;
        want.push_back(page.held);
        EXPECT_EQ(tabletest::gdalValues(shp), want);

        const auto before = testing_support::readFileBytes(model::ChangeFileExt(shp, "dbf"));
        const auto shpBefore = testing_support::readFileBytes(shp);
        EXPECT_TRUE(fails("SET DATA " + layer + " 1 'NAME=" + std::string(page.refused) + "'"));
        EXPECT_TRUE(logHas("cannot be written in the code page " + std::string(page.shownName)))
            << view::MessageLogText();
        EXPECT_TRUE(fails("ADD FEATURE " + layer + " 0 7 8 'NAME=" + std::string(page.refused) + "'"));
        EXPECT_FALSE(fails("SAVE LAYER " + layer));
        EXPECT_EQ(testing_support::readFileBytes(model::ChangeFileExt(shp, "dbf")), before);
        EXPECT_EQ(testing_support::readFileBytes(shp), shpBefore);
        run("REMOVE LAYER " + layer);
    }
}

} // namespace
