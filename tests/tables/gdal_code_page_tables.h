#pragma once
// Point layers whose tables GDAL writes in a code page (`ogr2ogr -lco ENCODING=...` from a CSV), the
// pages the code-page suites run through, and the text GDAL reads from a table. GDAL is the oracle
// both ways: it writes the tables in its own mapping of page names, and it judges what we store.
#include "ogr_oracle.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabletest {

struct GdalPage {
    const char* encoding;           // ogr2ogr's ENCODING, which names the page in the .cpg
    const char* shownName;          // the page as our notices name it
    const char* pythonCodec;        // the same page for pyshp
    std::vector<std::string> names; // the records' NAME, in UTF-8
    const char* held;               // a text the page holds
    const char* refused;            // a text with a character the page cannot hold
};

// The Windows, DOS and ISO pages of Europe, a page named only by its language-driver byte (201,
// Windows-1251), and two East Asian pages of characters of one and two bytes.
inline const std::vector<GdalPage>& gdalPages() {
    static const std::vector<GdalPage> pages = {
        {"CP1251", "Windows-1251", "cp1251", {"Москва", "Київ", "Minsk"}, "Мир", "Café"},
        {"CP1250", "Windows-1250", "cp1250", {"Łódź", "Brno Střed", "Győr"}, "Żółć Kraków", "Мир"},
        {"CP866", "CP866", "cp866", {"Москва", "Тверь", "Omsk"}, "Мир", "Café"},
        {"CP852", "CP852", "cp852", {"Łódź", "Střítež", "Győr"}, "Kraków", "€ 5"},
        {"ISO-8859-2", "ISO-8859-2", "iso8859-2", {"Łódź", "Košice", "Győr"}, "Żółć", "€ 5"},
        {"ISO-8859-7", "ISO-8859-7", "iso8859-7", {"Αθήνα", "Πάτρα", "Rhodes"}, "Ωμέγα", "Мир"},
        {"LDID/201", "Windows-1251", "cp1251", {"Москва", "Київ", "Minsk"}, "Мир", "Café"},
        {"GBK", "GBK", "gbk", {"北京", "東京 Москва", "Xi'an"}, "上海", "한국"},
        {"SHIFT_JIS", "SHIFT_JIS", "shift_jis", {"東京", "ｶﾀｶﾅ 大阪", "Kobe"}, "名古屋", "Café"},
    };
    return pages;
}

// Writes folder/stem.shp: points (x, y) with the fields x, y and NAME String(width), one record
// per name, the table in the page that encoding names.
inline std::string makeGdalTable(const std::string& folder, const std::string& stem,
                                 const std::string& encoding, const std::vector<std::string>& names,
                                 int width = 20) {
    std::string csv = "x,y,NAME\n";
    for (std::size_t n = 0; n < names.size(); ++n)
        csv += std::to_string(n + 1) + "," + std::to_string(n + 1) + ",\"" + names[n] + "\"\n";
    const std::string source = folder + "/" + stem + "_source.csv";
    testing_support::writeFileText(source, csv);
    testing_support::writeFileText(folder + "/" + stem + "_source.csvt",
                                   "Real,Real,String(" + std::to_string(width) + ")\n");
    const std::string shp = folder + "/" + stem + ".shp";
    int code = 0;
    const std::string out =
        testing_support::runCommand("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=" + shellQuoted(encoding) +
                                        " -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y " + shellQuoted(shp) +
                                        " " + shellQuoted(source) + " 2>&1",
                                    &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out.find("couldn't be converted"), std::string::npos) << encoding << ": " << out;
    return shp;
}

// The field of every record as GDAL reads it (blanks at the end dropped, as GDAL drops them).
inline std::vector<std::string> gdalValues(const std::string& shp, const std::string& field = "NAME") {
    std::vector<std::string> values;
    for (const OgrFeature& f : ogrFeatures(shp))
        values.push_back(f.values.count(field) ? f.values.at(field) : std::string());
    return values;
}

} // namespace tabletest
