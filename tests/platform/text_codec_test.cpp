#include "platform/text_codec.h"
#include "platform/text_codec_qt.h"

#include "../support/test_support.h"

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

TEST(TextCodec, TheCpgTextAndTheLanguageDriverNameThePage) {
    const struct {
        const char* cpg;
        bool known;
        CodePage page;
    } cpgs[] = {{"UTF-8", true, CodePage::Utf8},        {"utf8\r\n", true, CodePage::Utf8},
                {"65001", true, CodePage::Utf8},        {"ANSI 1252", true, CodePage::Windows1252},
                {"1252", true, CodePage::Windows1252},  {"OEM 850", true, CodePage::Cp850},
                {"ISO-8859-1", true, CodePage::Latin1}, {"88591", true, CodePage::Latin1},
                {"Big5", false, CodePage::Windows1252}, {"", false, CodePage::Windows1252}};
    for (const auto& c : cpgs) {
        SCOPED_TRACE(c.cpg);
        CodePage page = CodePage::Windows1252;
        EXPECT_EQ(codePageOfCpg(c.cpg, page), c.known);
        EXPECT_EQ(page, c.page);
    }
    const struct {
        unsigned char driver;
        bool known;
        CodePage page;
    } drivers[] = {{0x01, true, CodePage::Cp437},        {0x02, true, CodePage::Cp850},
                   {0x03, true, CodePage::Windows1252},  {0x57, true, CodePage::Windows1252},
                   {0x00, false, CodePage::Windows1252}, {0x4D, false, CodePage::Windows1252}};
    for (const auto& d : drivers) {
        SCOPED_TRACE(int(d.driver));
        CodePage page = CodePage::Windows1252;
        EXPECT_EQ(codePageOfLanguageDriver(d.driver, page), d.known);
        EXPECT_EQ(page, d.page);
    }
}

} // namespace
