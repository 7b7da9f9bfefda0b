// Every .dbf of the test data (and below VEXIL_TEST_CORPUS when it is set) read through the
// table module and compared, field by field and row by row, with what python3-pyshp reads from the
// same bytes.
#include "dbf_test_support.h"
#include "platform/vb_runtime.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace model;
namespace fs = std::filesystem;

namespace {

// Gathers the tables in sorted order, since a directory walk promises none and failures should
// come in the same order on each run.
std::vector<std::string> corpusTables() {
    std::vector<std::string> files;
    std::vector<fs::path> roots{testing_support::testDataDir() / "dbf",
                                testing_support::testDataDir() / "shp"};
    // An unset variable and an empty one both mean no extra folder.
    if (const char* extra = std::getenv("VEXIL_TEST_CORPUS"); extra && *extra) roots.emplace_back(extra);
    for (const fs::path& root : roots) {
        // With an error code the walk doesn't throw: a folder that is missing or can't be read
        // ends its own root and the next one goes on.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::string ext = it->path().extension().string();
            // Lower case lets .DBF match as well. The unsigned char matters, as tolower is
            // undefined for negative values.
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (it->is_regular_file() && ext == ".dbf") files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Python's str.strip() over latin-1 characters, then the trailing zero bytes, as pyshp trims text.
std::string pyStrip(const std::string& s) {
    // isspace would not do: in the C locale it misses 0x1C to 0x1F, 0x85 and 0xA0. As a signed
    // char the last two would be negative and never match.
    auto ws = [](unsigned char c) {
        return c == ' ' || (c >= 9 && c <= 13) || (c >= 0x1C && c <= 0x1F) || c == 0x85 || c == 0xA0;
    };
    std::size_t b = 0, e = s.size();
    while (b < e && ws(s[b]))
        ++b;
    while (e > b && ws(s[e - 1]))
        --e;
    std::string r = s.substr(b, e - b);
    // Zeros go after the blanks, and the order shows: "ab " followed by a zero byte ends as "ab "
    // with its blank kept.
    while (!r.empty() && r.back() == '\0')
        r.pop_back();
    return r;
}

// The number pyshp makes of a numeric field's bytes; false for its None.
bool pyNumber(std::string raw, int decimals, double& out) {
    raw = raw.substr(0, raw.find('\0'));
    // A field filled with asterisks becomes empty here and so counts as no number.
    raw.erase(std::remove(raw.begin(), raw.end(), '*'), raw.end());
    std::string t = pyStrip(raw);
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    // The whole text must be a number: 12abc is refused, not read as 12.
    if (end != t.c_str() + t.size()) return false;
    // A field without decimals holds whole numbers, so 3.7 counts as 3.
    if (decimals == 0) out = std::trunc(out);
    return true;
}

// Our reading of field k of the current row of layer 1, in the form of the pyshp dump.
std::string ourValue(int k, double& number, bool& isNumber) {
    // Reads the row now in the buffer, so ReadDbfRecord has to come first.
    const LayerDbfState& t = LayerTable[1].Table;
    const DbfFieldDesc& d = t.Fields[k];
    std::string text = GetDbfFieldText(1, k);
    isNumber = false;
    if (d.FieldType == 'N' || d.FieldType == 'F') {
        // The field text uses the locale's separator, while strtod is to see a point.
        std::replace(text.begin(), text.end(), platform::DecimalSeparator(), '.');
        if (!pyNumber(text, d.FieldDecimals, number)) return "V None";
        isNumber = true;
        // Only the kind goes into the text; the value travels in number, so that it can be
        // compared with a tolerance.
        return "V N";
    }
    if (d.FieldType == 'D') {
        // The shown form of a valid date is dd/mm/yyyy; anything else is its stored text.
        std::string stored(t.RecordBuffer.begin() + d.FieldStart, t.RecordBuffer.begin() + d.FieldEnd + 1);
        std::string blank = stored;
        blank.erase(std::remove_if(blank.begin(), blank.end(),
                                   [](char c) { return c == '\0' || c == ' ' || c == '0'; }),
                    blank.end());
        // Blanks, zero bytes and the digit 0 all count as nothing, so 00000000 is an empty date.
        if (blank.empty()) return "V None";
        if (text.size() == 10 && text[2] == '/' && text[5] == '/')
            return "V D " + text.substr(6, 4) + "-" + text.substr(3, 2) + "-" + text.substr(0, 2);
        // Hex keeps any byte, line breaks included, from upsetting a comparison made line by line.
        return "V S " + dbftest::hexOf(pyStrip(stored));
    }
    if (d.FieldType == 'L') {
        const char c = text.empty() ? ' ' : text[0];
        if (std::string("YyTt1").find(c) != std::string::npos) return "V B True";
        if (std::string("NnFf0").find(c) != std::string::npos) return "V B False";
        return "V None";
    }
    return "V S " + dbftest::hexOf(pyStrip(text));
}

using DbfCorpusTest = dbftest::DbfFixture;

TEST_F(DbfCorpusTest, EveryTableReadsAsPyshpReadsIt) {
    const auto files = corpusTables();
    // Guards against an empty or misplaced data folder, with which the loop would pass without
    // checking anything.
    ASSERT_GE(files.size(), 10u);
    int compared = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        host.log.clear();
        int exit = -1;
        auto lines = dbftest::pyshpDump(dir, file, &exit);
        // The table is opened before the exit code is looked at, so files that pyshp refuses still
        // go through our reader.
        OpenDbf(1, file);
        if (exit != 0) {
            // pyshp refuses some damaged headers that are read here (a missing terminator).
            continue;
        }
        ASSERT_EQ(DbfError, 0) << "pyshp reads it, we do not";
        const LayerDbfState& t = LayerTable[1].Table;
        // Walks the dump once: an F line for each field, then for each row an R line, followed by
        // one V line per field unless the row is deleted. Three fields and two live rows make 3 +
        // 2 * 4 = 11 lines.
        std::size_t at = 0;
        for (int k = 1; k <= t.FieldCount; ++k, ++at) {
            const DbfFieldDesc& d = t.Fields[k];
            // A name ends at its first zero byte or after ten characters; with no zero byte, find
            // gives the largest value and min picks 10.
            std::string name = d.FieldName.substr(0, std::min(d.FieldName.find('\0'), std::size_t(10)));
            name.erase(0, name.find_first_not_of(" \t\r\n\v\f"));
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at], "F " + name + " " + d.FieldType + " " + std::to_string(d.FieldLength) + " " +
                                     std::to_string(d.FieldDecimals));
        }
        int mismatches = 0;
        long rows = 0;
        // Five mismatches end the file early, which keeps one badly read table from flooding the
        // output.
        for (; at < lines.size() && mismatches < 5; ++at) {
            ASSERT_EQ(lines[at].rfind("R ", 0), 0u) << lines[at];
            // stol stops after the digits, so a deleted mark behind the row number does no harm.
            const long r = std::stol(lines[at].substr(2));
            ASSERT_LT(r, t.RecordCount) << "pyshp reads more rows";
            ReadDbfRecord(1, r);
            ++rows;
            const bool deleted = lines[at].find("deleted") != std::string::npos;
            // Field 0 is the deletion mark, and a blank there means the row is live.
            EXPECT_EQ(deleted, GetDbfFieldText(1, 0) != " ") << "row " << r;
            if (deleted) continue;
            for (int k = 1; k <= t.FieldCount; ++k) {
                ++at;
                ASSERT_LT(at, lines.size());
                double n = 0;
                bool isNumber = false;
                std::string ours = ourValue(k, n, isNumber);
                // The tolerance is relative above 1 and absolute below: 5000000 may differ by
                // 0.000005, and 0.5 by 1e-12.
                bool same = ours == lines[at].substr(0, ours.size()) &&
                            (isNumber ? std::abs(std::stod(lines[at].substr(4)) - n) <=
                                            1e-12 * std::max(1.0, std::abs(n))
                                      : ours == lines[at]);
                if (!same) {
                    ++mismatches;
                    ADD_FAILURE() << "row " << r << " field " << GetFieldName(1, k) << ": ours " << ours
                                  << " " << n << ", pyshp " << lines[at];
                }
            }
        }
        // Catches rows that we count but pyshp did not list.
        EXPECT_EQ(rows, t.RecordCount);
        ++compared;
        CloseDbf(1);
    }
    // Skipped files are not counted, so a pyshp that fails on everything can't pass as success.
    EXPECT_GE(compared, 10);
}

} // namespace
