#include "platform/text_codec.h"
#include "platform/text_codec_qt.h"

#include "../support/test_support.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform;

namespace {

TEST(TextCodec, RecognisesWellFormedUtf8) {
    using namespace std::string_literals;
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ascii", true},
        {"Z\xC3\xBCrich", true},    // U+00FC
        {"\xE2\x82\xAC", true},     // U+20AC
        {"\xF0\x9F\x97\xBA", true}, // U+1F5FA
        {"\xF4\x8F\xBF\xBF", true}, // U+10FFFF
        {"nul\0inside"s, true},
        {"Z\xFCrich", false},        // Windows-1252 ü
        {"\xC3", false},             // cut short
        {"\xE2\x82", false},         // cut short
        {"\xC0\xAF", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xF0\x80\x80\xAF", false}, // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},                 // lone continuation
        {"\xE2\x28\xA1", false},         // bad continuation
        {"ok\xC3\xBC then \xFC", false}, // checked as a whole
    };
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ(isValidUtf8(bytes), valid) << testing::PrintToString(bytes);
}

TEST(TextCodec, FileBytesBecomeTextForAPerson) {
    EXPECT_EQ(textFromFileBytes("Z\xC3\xBCrich"), "Z\xC3\xBCrich"); // valid UTF-8 stays
    EXPECT_EQ(textFromFileBytes("Z\xFCrich"), "Z\xC3\xBCrich");     // Windows-1252 ü
    EXPECT_EQ(textFromFileBytes("\x80 5"), "\xE2\x82\xAC 5");       // euro sign
    EXPECT_EQ(textFromFileBytes("caf\xE9 \x93q\x94"), "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D");
    EXPECT_EQ(fileBytesFromTypedText("Stra\xC3\x9F"
                                     "e"),
              "Stra\xC3\x9F"
              "e"); // typed text is stored as UTF-8
}

TEST(TextCodec, QtEdgeDecodesAndEncodes) {
    EXPECT_EQ(displayTextFromFileBytes("Z\xFCrich"), QString::fromUtf8("Z\xC3\xBCrich"));
    EXPECT_EQ(displayTextFromFileBytes("\xE2\x82\xAC"), QString(QChar(0x20AC)));
    EXPECT_EQ(fileBytesFromTypedQString(QString(QChar(0x20AC))), "\xE2\x82\xAC");
}

// Every byte 80..FF against Python's cp1252 codec; the five bytes it leaves undefined decode to the
// C1 control of the same number, as Windows decodes them.
TEST(TextCodec, Windows1252AgreesWithPython) {
    int rc = -1;
    std::string out = testing_support::runCommand("/usr/bin/python3 -c \"\nfor b in range(0x80, 0x100):\n"
                                                  "    try: print('%X' % ord(bytes([b]).decode('cp1252')))\n"
                                                  "    except UnicodeDecodeError: print('-')\n\"",
                                                  &rc);
    ASSERT_EQ(rc, 0) << "/usr/bin/python3 is needed for this test";
    std::istringstream lines(out);
    std::string line;
    int b = 0x80;
    int undefined = 0;
    while (std::getline(lines, line)) {
        ASSERT_LE(b, 0xFF);
        char32_t ours = windows1252CodePoint(static_cast<unsigned char>(b));
        if (line == "-") {
            EXPECT_EQ(ours, static_cast<char32_t>(b)) << std::hex << b;
            ++undefined;
        } else {
            EXPECT_EQ(ours, static_cast<char32_t>(std::stoul(line, nullptr, 16))) << std::hex << b;
        }
        ++b;
    }
    EXPECT_EQ(b, 0x100);
    EXPECT_EQ(undefined, 5);
    for (int c = 0; c < 0x80; ++c)
        EXPECT_EQ(windows1252CodePoint(static_cast<unsigned char>(c)), static_cast<char32_t>(c));
}

// The whole decoded string against Python, UTF-8 bytes compared.
TEST(TextCodec, Windows1252ToUtf8AgreesWithPython) {
    std::string all;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D && b != 0x7F)
            all += static_cast<char>(b);
    int rc = -1;
    std::string hex = testing_support::runCommand(
        "/usr/bin/python3 -c \"import sys; sys.stdout.write(bytes(b for b in range(0x20, 0x100) if b not in "
        "(0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x7F)).decode('cp1252').encode('utf-8').hex())\"",
        &rc);
    ASSERT_EQ(rc, 0);
    std::string ours = windows1252ToUtf8(all);
    std::string oursHex;
    for (unsigned char c : ours) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02x", c);
        oursHex += buf;
    }
    EXPECT_EQ(oursHex, hex);
    EXPECT_TRUE(isValidUtf8(ours));
}

std::string hexOf(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02x", c);
        hex += buf;
    }
    return hex;
}

// The single-byte pages decode their upper half as Python does, and encode it back byte for byte.
TEST(TextCodec, CodePagesAgreeWithPythonBothWays) {
    const struct {
        CodePage page;
        const char* codec;
    } pages[] = {{CodePage::Cp850, "cp850"}, {CodePage::Cp437, "cp437"}, {CodePage::Latin1, "latin-1"}};
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += static_cast<char>(b);
    for (const auto& p : pages) {
        SCOPED_TRACE(p.codec);
        int rc = -1;
        const std::string hex = testing_support::runCommand(
            std::string(
                "/usr/bin/python3 -c \"import sys; sys.stdout.write(bytes(range(0x80, 0x100)).decode('") +
                p.codec + "').encode('utf-8').hex())\"",
            &rc);
        ASSERT_EQ(rc, 0);
        const std::string text = decodeCodePage(p.page, high);
        EXPECT_EQ(hexOf(text), hex);
        std::string back;
        ASSERT_TRUE(encodeCodePage(p.page, text, back));
        EXPECT_EQ(back, high);
    }
}

TEST(TextCodec, ACharacterThePageCannotHoldIsRefused) {
    std::string bytes = "kept";
    EXPECT_FALSE(encodeCodePage(CodePage::Cp850, "\xe2\x82\xac", bytes));   // the euro sign
    EXPECT_FALSE(encodeCodePage(CodePage::Windows1252, "\xce\xa9", bytes)); // Greek omega
    EXPECT_FALSE(encodeCodePage(CodePage::Windows1252, "\xff", bytes));     // no UTF-8 at all
    EXPECT_EQ(bytes, "kept");
    ASSERT_TRUE(encodeCodePage(CodePage::Windows1252, "\xe2\x82\xac", bytes));
    EXPECT_EQ(bytes, "\x80");
    ASSERT_TRUE(encodeCodePage(CodePage::Utf8, "\xce\xa9", bytes));
    EXPECT_EQ(bytes, "\xce\xa9");
}

// The names of a .cpg and the language-driver bytes as GDAL's shapefile driver maps them; the
// decoding test below checks the pages themselves against GDAL.
TEST(TextCodec, TheCpgTextAndTheLanguageDriverNameThePage) {
    const struct {
        const char* cpg;
        const char* page; // nullptr: no page named
        bool handled;
    } cpgs[] = {{"UTF-8", "UTF-8", true},
                {"utf8\r\n", "UTF-8", true},
                {"\xEF\xBB\xBFUTF-8", "UTF-8", true},
                {"65001", "UTF-8", true},
                {"ANSI 1252", "Windows-1252", true},
                {"1252", "Windows-1252", true},
                {"OEM 850", "CP850", true},
                {"ISO-8859-1", "ISO-8859-1", true},
                {"88591", "ISO-8859-1", true},
                {" 1251\r\nmore", "Windows-1251", true},
                {"CP1251", "Windows-1251", true},
                {"windows-1250", "Windows-1250", true},
                {"cp866", "CP866", true},
                {"852", "CP852", true},
                {"8859-2", "ISO-8859-2", true},
                {"ISO-8859-7", "ISO-8859-7", true},
                {"Big5", "BIG5", true},
                {"GBK", "GBK", true},
                {"SHIFT_JIS", "SHIFT_JIS", true},
                {"28592", "28592", false}, // no name GDAL or iconv knows
                // The page before iconv's suffixes is the one GDAL reads.
                {"CP1251//TRANSLIT", "Windows-1251", true},
                {"UTF-7//", "UTF-7", false},
                {"UTF-16//IGNORE", "UTF-16", false},
                {"IBM037//IGNORE", "IBM037", false},
                {"ISO-10646/UCS2/", "ISO-10646", false},
                // Blanks are no part of a page name for iconv either: these read as the page named.
                {"UTF-16 //IGNORE", "UTF-16", false},
                {"IBM037 //IGNORE", "IBM037", false},
                {"UTF-7 //", "UTF-7", false},
                {"ISO-2022-JP", "ISO-2022-JP", false},      // shifts state inside a field
                {"UTF-7", "UTF-7", false},                  // "+" shifts, "~" is no character
                {"UTF-16", "UTF-16", false},                // ASCII is not ASCII bytes there
                {"IBM037", "IBM037", false},                // EBCDIC
                {"\x1b[2Jx\u202e", "␛[2Jx<U+202E>", false}, // shown with nothing hidden
                {"", nullptr, false},
                {"\r\n1251", nullptr, false}};
    for (const auto& c : cpgs) {
        SCOPED_TRACE(c.cpg);
        CodePage page = CodePage::Windows1252;
        ASSERT_EQ(codePageOfCpg(c.cpg, page), c.page != nullptr);
        if (!c.page) continue;
        EXPECT_EQ(codePageName(page), std::string(c.page));
        EXPECT_EQ(codePageHandled(page), c.handled);
    }
    // Blanks inside the name: iconv reads both as UTF-16, whose text is no ASCII bytes.
    for (const char* cpg : {"utf 16", "UTF16 //"}) {
        SCOPED_TRACE(cpg);
        CodePage page = CodePage::Windows1252;
        ASSERT_TRUE(codePageOfCpg(cpg, page));
        EXPECT_FALSE(codePageHandled(page));
    }
    const struct {
        unsigned char driver;
        const char* page;
        bool handled;
    } drivers[] = {{0x01, "CP437", true},        {0x02, "CP850", true},        {0x03, "Windows-1252", true},
                   {0x57, "ISO-8859-1", true},   {0x26, "CP866", true},        {0x64, "CP852", true},
                   {0xC8, "Windows-1250", true}, {0xC9, "Windows-1251", true}, {0x4D, "CP936", true},
                   {0x13, "CP932", true},        {0x68, "CP895", false},       {0x00, nullptr, false},
                   {0x09, nullptr, false},       {0xFF, nullptr, false}};
    for (const auto& d : drivers) {
        SCOPED_TRACE(int(d.driver));
        CodePage page = CodePage::Windows1252;
        ASSERT_EQ(codePageOfLanguageDriver(d.driver, page), d.page != nullptr);
        if (!d.page) continue;
        EXPECT_EQ(codePageName(page), std::string(d.page));
        EXPECT_EQ(codePageHandled(page), d.handled);
    }
    CodePage a, b;
    codePageOfCpg("CP1251", a);
    codePageOfLanguageDriver(0xC9, b);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, CodePage::Windows1252);
}

// Writes a .dbf of one character field, one record per byte 80..FF holding that byte alone.
void writeHighByteTable(const std::string& path, unsigned char driver) {
    std::string dbf(32, '\0');
    dbf[0] = 3;
    dbf[4] = static_cast<char>(128); // records
    dbf[8] = 32 + 32 + 1;            // header length
    dbf[10] = 2;                     // record length: deletion byte and the field
    dbf[29] = static_cast<char>(driver);
    std::string field(32, '\0');
    field[0] = 'T';
    field[11] = 'C';
    field[16] = 1;
    dbf += field + '\r';
    for (int b = 0x80; b <= 0xFF; ++b)
        dbf += std::string(" ") + static_cast<char>(b);
    testing_support::writeFileText(path, dbf);
}

// Every byte 80..FF of every single-byte page a language-driver byte or a .cpg can name, decoded as
// GDAL decodes it (GDAL shows nothing for a byte the page leaves undefined, where we show the byte's
// fallback). Windows-1258 is left out: GDAL holds back the last letter of its field names, as
// iconv composes the page's letters with the accents that may follow them.
TEST(TextCodec, SingleBytePagesDecodeAsGdalReadsThem) {
    ASSERT_TRUE(testing_support::haveTool("ogrinfo"));
    testing_support::TempDir dir;
    const std::string dbf = dir.file("high.dbf");
    struct Named {
        unsigned char driver;
        const char* cpg;
    };
    // One language-driver byte of each page.
    std::vector<Named> tables;
    std::vector<CodePage> seen;
    for (int d = 1; d < 256; ++d) {
        CodePage page;
        if (codePageOfLanguageDriver(static_cast<unsigned char>(d), page) && codePageHandled(page) &&
            !codePageMultiByte(page) && std::find(seen.begin(), seen.end(), page) == seen.end()) {
            seen.push_back(page);
            tables.push_back({static_cast<unsigned char>(d), nullptr});
        }
    }
    for (const char* cpg : {"1251", "CP1250", "cp866", "852", "88592", "ISO-8859-7", "windows-1253", "KOI8-R",
                            "ISO-8859-15", "874"})
        tables.push_back({0, cpg});
    for (const Named& t : tables) {
        SCOPED_TRACE(t.cpg ? t.cpg : std::to_string(t.driver));
        writeHighByteTable(dbf, t.driver);
        std::filesystem::remove(dir.file("high.cpg"));
        if (t.cpg) testing_support::writeFileText(dir.file("high.cpg"), t.cpg);
        CodePage page;
        ASSERT_TRUE(t.cpg ? codePageOfCpg(t.cpg, page) : codePageOfLanguageDriver(t.driver, page));
        std::istringstream out(testing_support::runCommand("ogrinfo -q -al " + dbf + " 2>/dev/null"));
        int b = 0x80, compared = 0;
        for (std::string line; std::getline(out, line);) {
            const auto at = line.find("T (String) = ");
            if (at == std::string::npos) continue;
            const std::string gdal = line.substr(at + 13);
            const std::string ours = decodeCodePage(page, std::string(1, static_cast<char>(b)));
            if (!gdal.empty()) {
                EXPECT_EQ(hexOf(ours), hexOf(gdal)) << std::hex << b;
                ++compared;
            }
            ++b;
        }
        EXPECT_EQ(b, 0x100);
        EXPECT_GT(compared, 90);
    }
}

TEST(TextCodec, TextIsStoredInThePageOrRefused) {
    CodePage cp1251, gbk, sjis, unknown;
    codePageOfCpg("CP1251", cp1251);
    codePageOfCpg("GBK", gbk);
    codePageOfCpg("SHIFT_JIS", sjis);
    codePageOfCpg("X-Unknown-Page", unknown);
    const struct {
        CodePage page;
        const char* text;
        const char* bytes; // nullptr: refused
    } cases[] = {
        {cp1251, "Мир", "\xCC\xE8\xF0"},
        {cp1251, "Café", nullptr},
        {gbk, "北京 a", "\xB1\xB1\xBE\xA9 a"},
        {gbk, "한국", nullptr},
        {sjis, "東京ｶ", "\x93\x8C\x8B\x9E\xB6"},
        {sjis, "a\\b", nullptr}, // its byte reads back as the yen sign
        {sjis, "\xC2\xA5", "\\"},
        {unknown, "plain", "plain"},
        {unknown, "Plzeň", nullptr},
        {CodePage::Windows1252, "\xC2\x81", "\x81"}, // a byte Windows-1252 leaves undefined, as shown
        {cp1251, "\xC2\x98", "\x98"},
        {cp1251, "\xC2\x81", nullptr}, // 81 is a letter there
        {gbk, "\xFF", nullptr},        // no UTF-8 at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string bytes = "kept";
        ASSERT_EQ(encodeCodePage(c.page, c.text, bytes), c.bytes != nullptr);
        if (!c.bytes) {
            EXPECT_EQ(bytes, "kept");
            continue;
        }
        EXPECT_EQ(hexOf(bytes), hexOf(c.bytes));
        EXPECT_EQ(decodeCodePage(c.page, bytes), c.text);
    }
    // Text typed in decomposed form is stored as its precomposed letters, and reads back so.
    CodePage cp1258;
    codePageOfCpg("CP1258", cp1258);
    std::string composed;
    ASSERT_TRUE(encodeCodePage(cp1258, "Vie\xCC\xA3\xCC\x82t", composed));
    EXPECT_EQ(hexOf(composed), hexOf("Vi\xEA\xF2t"));
    EXPECT_EQ(decodeCodePage(cp1258, composed), "Vi\xE1\xBB\x87t");
    ASSERT_TRUE(encodeCodePage(CodePage::Windows1252, "Cafe\xCC\x81", composed));
    EXPECT_EQ(hexOf(composed), hexOf("Caf\xE9"));
    EXPECT_FALSE(encodeCodePage(cp1251, "Cafe\xCC\x81", composed)) << "no é in Windows-1251 either";
    // Bytes that are no character of the page show as U+FFFD, and the text after them as it stands.
    EXPECT_EQ(decodeCodePage(gbk, "a\x81\x30z\xFF"), "a\xEF\xBF\xBD"
                                                     "0z\xEF\xBF\xBD");
    EXPECT_EQ(decodeCodePage(unknown, "a\xE9"), "a\xEF\xBF\xBD");
}

// A field's width is in bytes; a cut never ends inside a character of the page.
TEST(TextCodec, TextIsCutAtACharacterBoundaryOfItsPage) {
    CodePage gbk, sjis, vietnamese;
    codePageOfCpg("GBK", gbk);
    codePageOfCpg("SHIFT_JIS", sjis);
    codePageOfCpg("1258", vietnamese);
    std::string beijing, mixed, hong;
    ASSERT_TRUE(encodeCodePage(gbk, "a北京", beijing));
    ASSERT_TRUE(encodeCodePage(sjis, "ｶ東ｶ", mixed));
    // Windows-1258 writes the tone mark of "ồ" as a byte of its own after "ô": 4C EA 20 48 F4 CC.
    ASSERT_TRUE(encodeCodePage(vietnamese, "Lê Hồ", hong));
    ASSERT_EQ(hong.size(), 6u);
    const struct {
        CodePage page;
        std::string bytes;
        std::size_t n;
        std::size_t kept;
    } cases[] = {
        {gbk, beijing, 5, 5},
        {gbk, beijing, 4, 3},
        {gbk, beijing, 2, 1},
        {sjis, mixed, 3, 3},
        {sjis, mixed, 2, 1},
        {sjis, mixed, 1, 1},
        {CodePage::Utf8, "aé", 2, 1},
        {CodePage::Cp850, "\x82\x82", 1, 1},
        {gbk, "a\x81", 2, 2}, // a lead byte at the end, whole within the width, stays as it is
        // A cut before a combining mark leaves its character out too: "Lê H", not "Lê Hô".
        {vietnamese, hong, 5, 4},
        {vietnamese, hong, 6, 6},
        {vietnamese, hong, 4, 4},
        {CodePage::Utf8, "ae\u0301\u0323x", 4, 1},
        {CodePage::Utf8, "ae\u0301\u0323x", 6, 6},
        {CodePage::Windows1252, "ab", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hexOf(c.bytes) + " " + std::to_string(c.n));
        EXPECT_EQ(cutInCodePage(c.page, c.bytes, c.n), c.bytes.substr(0, c.kept));
    }
}

} // namespace
