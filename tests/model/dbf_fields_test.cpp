// Text forms of field values: numbers and dates in the locale (run under "." and ","), character
// values cut at UTF-8 boundaries, blanks kept blank, and the field queries.
#include "dbf_test_support.h"
#include "platform/vb_runtime.h"

using namespace model;

namespace {

class DbfFieldsLocaleTest : public dbftest::DbfFixture {
protected:
    void SetUp() override {
        DbfFixture::SetUp();
        makePointLayer(1, "f", 0);
        InitDbfHeader(1);
        AddDbfField(1, "N13", "N", 13, 3);  // 1
        AddDbfField(1, "N5", "N", 5, 0);    // 2
        AddDbfField(1, "N20", "N", 20, 0);  // 3
        AddDbfField(1, "D", "D", 8, 0);     // 4
        AddDbfField(1, "C5", "C", 5, 0);    // 5
        AddDbfField(1, "L", "L", 1, 0);     // 6
        AddDbfField(1, "F", "F", 10, 2);    // 7
        AddDbfField(1, "MEMO", "M", 10, 0); // 8
    }
    // The stored bytes of field k.
    static std::string stored(int k) {
        const LayerDbfState& t = LayerTable[1].Table;
        const DbfFieldDesc& d = t.Fields[k];
        return std::string(t.RecordBuffer.begin() + d.FieldStart, t.RecordBuffer.begin() + d.FieldEnd + 1);
    }
    // "." of a text written with "." replaced by the locale's separator.
    static std::string local(std::string s) {
        std::replace(s.begin(), s.end(), '.', platform::DecimalSeparator());
        return s;
    }
};

TEST_F(DbfFieldsLocaleTest, NumbersAreStoredInTheirShortestFormWithAPoint) {
    struct Case {
        int field;
        std::string value; // "." stands for the locale's separator
        std::string stored;
    };
    const Case cases[] = {
        {1, "1.5", "          1.5"},
        {1, "1.23456", "        1.235"},
        {1, "-2.25", "        -2.25"},
        {1, "0", "            0"},
        {2, "12abc", "   12"},
        {2, "99999", "99999"},
        // Every digit that fits, never exponent form nor a Double's 15 digits.
        {3, "1E+16", "   10000000000000000"},
        {3, "123456789012345678", "  123456789012345678"},
        {3, "-9007199254740993", "   -9007199254740993"},
        {3, "1.5E+17", "  150000000000000000"},
        {1, "12345678.1234567890123", " 12345678.123"},
        {1, "99999999.99950000000001", "    100000000"}, // the rounding carries into a new digit
        {7, "3.14159", "      3.14"},
        {1, "", "             "}, // a blank value stays blank
        {1, "   ", "             "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SetFieldValue(1, c.field, local(c.value));
        EXPECT_EQ(stored(c.field), c.stored);
    }
    EXPECT_TRUE(host.log.empty());
    SetFieldValue(1, 1, local("1.5"));
    EXPECT_EQ(GetDbfFieldText(1, 1), local("          1.5"));
}

TEST_F(DbfFieldsLocaleTest, ANumberTooLongForItsFieldIsMarkedNotCut) {
    SetFieldValue(1, 2, "123456");
    EXPECT_EQ(stored(2), "*****");
    SetFieldValue(1, 2, local("-12345.6"));
    EXPECT_EQ(stored(2), "*****");
    // One notice per field.
    EXPECT_EQ(host.count("does not fit Field N5"), 1);
    SetFieldValue(1, 2, "-1234");
    EXPECT_EQ(stored(2), "-1234");
    // 1E+20 has 21 digits: it does not fit 20 (its exponent form would be read as 1).
    SetFieldValue(1, 3, "1E+20");
    EXPECT_EQ(stored(3), std::string(20, '*'));
}

// GDAL reads a whole-number field of up to 18 digits as a 64-bit integer: it must find every digit.
TEST_F(DbfFieldsLocaleTest, GdalReadsEveryDigitOfALargeWholeNumber) {
    ASSERT_TRUE(testing_support::haveTool("ogrinfo"));
    makePointLayer(2, "big", 0);
    InitDbfHeader(2);
    AddDbfField(2, "POP", "N", 18, 0);
    const std::string dbf = ChangeFileExt(LayerTable[2].Path, "dbf");
    WriteDbfHeader(2, dbf);
    const std::string values[] = {"1e16", "123456789012345678", "9007199254740993", "-900719925474099"};
    long r = 0;
    for (const std::string& v : values) {
        BlankRecordBuffer(2);
        SetFieldValue(2, 1, v);
        WriteDbfRecord(2, r++);
    }
    SetDbfRecordCount(2, r);
    CloseDbf(2);
    const std::string info = testing_support::runCommand("ogrinfo -q -al '" + dbf + "'");
    for (const char* want : {"POP (Integer64) = 10000000000000000", "POP (Integer64) = 123456789012345678",
                             "POP (Integer64) = 9007199254740993", "POP (Integer64) = -900719925474099"})
        EXPECT_NE(info.find(want), std::string::npos) << want << "\n" << info;
}

// Copies from another table: equal definitions and date to date keep the stored bytes (a date
// stored as 00000000 too); a value that is no date goes into no other type; numbers too wide and
// texts cut are counted for one notice at the end of the run.
TEST_F(DbfFieldsLocaleTest, CopiedValuesKeepTheirBytesOrAreCountedWhenTheyDoNotFit) {
    const struct {
        int k;
        char type;
        int decimals;
        const char* source;
        const char* stored;
    } cases[] = {
        {3, 'N', 0, "    9007199254740993", "    9007199254740993"},
        {4, 'D', 0, "00000000", "00000000"},
        {5, 'D', 0, "00000000", "     "},
        {4, 'C', 0, "no date ", "        "},
        {2, 'N', 0, "  123456", "*****"},
        {5, 'N', 1, "-1000000.0", "-1000"},
        {1, 'F', 2, "      2.50", "          2.5"},
    };
    FieldCopyCounts counts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        SetCopiedFieldValue(1, c.k, c.type, c.decimals, c.source, &counts);
        EXPECT_EQ(stored(c.k), c.stored);
    }
    EXPECT_EQ(counts.numbersTooWide, 1);
    EXPECT_EQ(counts.textsCut, 1);
    EXPECT_EQ(host.count("does not fit"), 0);
    LogFieldCopyCounts(counts, "Data Transfer", 1);
    EXPECT_EQ(host.count("Data Transfer to Layer "), 1);
    EXPECT_EQ(host.count("1 numbers too wide for their fields stored as *, 1 texts cut to fit their fields"),
              1);
}

TEST_F(DbfFieldsLocaleTest, DatesAreShownAndReadDayFirst) {
    SetFieldValue(1, 4, "15/03/2020");
    EXPECT_EQ(stored(4), "20200315");
    EXPECT_EQ(GetDbfFieldText(1, 4), "15/03/2020");
    SetFieldValue(1, 4, "05/12/2020");
    EXPECT_EQ(stored(4), "20201205");
    EXPECT_EQ(GetDbfFieldText(1, 4), "05/12/2020");
    // A stored text that is no date in day-first order is shown as it is rearranged, never swapped.
    SetFieldValue(1, 4, "20201305");
    EXPECT_EQ(stored(4), "20201305");
    EXPECT_EQ(GetDbfFieldText(1, 4), "05/13/2020");
    SetFieldValue(1, 4, "31/04/2020");
    EXPECT_EQ(stored(4), "31/04/20");
    // Blank dates read as "  /  /    " and go back blank.
    SetFieldValue(1, 4, "");
    EXPECT_EQ(stored(4), "        ");
    EXPECT_EQ(GetDbfFieldText(1, 4), "  /  /    ");
    SetFieldValue(1, 4, "  /  /    ");
    EXPECT_EQ(stored(4), "        ");
    EXPECT_EQ(GetFieldWidth(1, 4), 10);
}

TEST_F(DbfFieldsLocaleTest, CharacterValuesAreCutAtACharacterBoundary) {
    struct Case {
        std::string value, stored;
    };
    const Case cases[] = {
        {"ab", "ab   "},
        {"abcd\xc3\xa9", "abcd "},       // "abcdé" in UTF-8: the é does not fit whole
        {"abc\xc3\xa9x", "abc\xc3\xa9"}, // fits exactly
        {"abcd\xe9x", "abcd\xe9"},       // not UTF-8: cut at the byte
        {"   abcdefg", "abcde"},         // too long: leading blanks go first
        {"  ab", "  ab "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SetFieldValue(1, 5, c.value);
        EXPECT_EQ(stored(5), c.stored);
    }
    SetFieldValue(1, 6, "Y");
    EXPECT_EQ(stored(6), "Y");
    SetFieldValue(1, 0, "*");
    EXPECT_EQ(stored(0), "*");
    // Outside the fields: nothing.
    LayerTable[1].Table.BufferDirty = false;
    SetFieldValue(1, 9, "x");
    SetFieldValue(1, -1, "x");
    EXPECT_FALSE(LayerTable[1].Table.BufferDirty);
}

TEST_F(DbfFieldsLocaleTest, FieldQueries) {
    EXPECT_EQ(GetFieldTypeName(1, 1), "Numeric");
    EXPECT_EQ(GetFieldTypeName(1, 4), "Date");
    EXPECT_EQ(GetFieldTypeName(1, 5), "Character");
    EXPECT_EQ(GetFieldTypeName(1, 6), "Logical");
    EXPECT_EQ(GetFieldTypeName(1, 7), "Numeric");
    EXPECT_EQ(GetFieldTypeName(1, 8), "Character");
    EXPECT_EQ(GetFieldTypeName(1, 9), "");
    LayerTable[1].Table.Fields[8].FieldType = '@';
    EXPECT_EQ(GetFieldTypeName(1, 8), "64");
    EXPECT_EQ(GetFieldLength(1, 1), 13);
    EXPECT_EQ(GetFieldDecimals(1, 1), 3);
    EXPECT_EQ(GetFieldNumberFormat(1, 1), "0.000");
    EXPECT_EQ(GetFieldWidth(1, 9), 0);
    EXPECT_EQ(FindFieldIndex(1, "c5"), 5);
    BlankRecordBuffer(1);
    SetFieldValue(1, 1, local("1.5"));
    SetFieldValue(1, 5, "ab");
    EXPECT_EQ(GetRecordText(1), local("1.5   ") + "/  / ab    ");
}

} // namespace
