// Tables that GDAL wrote in the code page their .cpg or language-driver byte names leave for the web
// map and DXF as GDAL reads them: the popups and the information windows carry the names GDAL reads,
// and the DXF labels read back in ezdxf as pyshp reads the table in the same page.
#include "../tables/gdal_code_page_tables.h"
#include "web_export_fixture.h"

#include "exchange/dxf_writer.h"
#include "exchange/web_map_writer.h"
#include "model/dbf_fields.h"

#include <gtest/gtest.h>

namespace exchange_test {
namespace {

using tabletest::gdalPages;
using tabletest::gdalValues;
using tabletest::makeGdalTable;

class GdalCodePageExportTest : public WebMapFixture {
protected:
    // The GDAL-made table of page as a layer labelled by NAME; its index.
    long labelledLayer(const tabletest::GdalPage& page, const std::string& stem) {
        model::AddLayerFromFile(makeGdalTable(dir.path().string(), stem, page.encoding, page.names));
        EXPECT_EQ(model::LayerLoadResult, 0);
        const long l = model::LayerCount;
        model::LayerRecord& r = model::LayerTable[l];
        r.ShowLabels = true;
        r.LabelField = model::FindFieldIndex(l, "NAME");
        r.LabelScaleMode = 0;
        r.LabelSize = 2;
        return l;
    }
};

TEST_F(GdalCodePageExportTest, WebMapPopupsShowTheNamesGdalReads) {
    int n = 0;
    for (const auto& page : gdalPages()) {
        SCOPED_TRACE(page.encoding);
        const long l = labelledLayer(page, "web" + std::to_string(++n));
        const std::vector<std::string> names = gdalValues(model::LayerTable[l].Path);
        ASSERT_EQ(names, page.names);
        const std::string js = dir.file("web" + std::to_string(n) + ".js");
        exchange::WriteGmapLayerJs(l, 1, js, false, true, nullptr);
        const std::string got = calls(js, "Set" + exchange::GmapLayerIdentifier(l) + "GLayer");
        for (std::size_t k = 0; k < names.size(); ++k) {
            // The first field (x, the feature's number here) and the label, NAME.
            const std::string number = std::to_string(k + 1);
            EXPECT_NE(got.find("[\"SetGFeatInfo\",1," + number + ",\"" + number + ".000000000000000\",\"" +
                               names[k] + "\""),
                      std::string::npos)
                << got;
            EXPECT_NE(got.find("<td>&nbsp;" + names[k] + "</td>"), std::string::npos) << got;
        }
    }
}

// Field names GDAL wrote in a page of two-byte characters, whose trail bytes have the codes of
// ASCII letters: the popups name the fields as GDAL reads them (never upper-cased byte by byte).
TEST_F(GdalCodePageExportTest, WebMapPopupsNameTheFieldsAsGdalReadsThem) {
    const struct {
        const char* stem;
        std::vector<std::string> names;
    } cases[] = {{"cities_big5", {"地址", "人口", "OSM_ID"}}, {"cities_cp932", {"都市", "人口", "OSM_ID"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        for (const char* ext : {"shp", "shx", "dbf", "cpg"})
            dir.copyIn(testing_support::testDataDir() / "tables" / "gdal" /
                       (std::string(c.stem) + "." + ext));
        model::AddLayerFromFile(dir.file(std::string(c.stem) + ".shp"));
        ASSERT_EQ(model::LayerLoadResult, 0);
        const long l = model::LayerCount;
        const std::string js = dir.file(std::string(c.stem) + ".js");
        exchange::WriteGmapLayerJs(l, 1, js, false, true, nullptr);
        const std::string got = calls(js, "Set" + exchange::GmapLayerIdentifier(l) + "GLayer");
        for (const std::string& name : c.names)
            EXPECT_NE(got.find("<td><b>" + name + "&nbsp;</b>"), std::string::npos) << name << "\n" << got;
    }
}

TEST_F(GdalCodePageExportTest, DxfLabelsReadBackAsTheTableHoldsThem) {
    int n = 0;
    for (const auto& page : gdalPages()) {
        SCOPED_TRACE(page.encoding);
        const long l = labelledLayer(page, "dxf" + std::to_string(++n));
        const std::string dxf = dir.file("dxf" + std::to_string(n) + ".dxf");
        exchange::ExportLayerToDxf(l, 1, dxf, true, nullptr);
        ASSERT_EQ(exchange::DxfExportFailed, 0);
        int code = 0;
        const std::string out = testing_support::runCommand(
            "/usr/bin/python3 " + std::string(VEXIL_SOURCE_DIR) + "/tests/exchange/dxf_oracle.py labels " +
                model::LayerTable[l].Path + " " + page.pythonCodec + " NAME " + dxf + " 2>&1",
            &code);
        EXPECT_EQ(code, 0) << out;
    }
}

} // namespace
} // namespace exchange_test
