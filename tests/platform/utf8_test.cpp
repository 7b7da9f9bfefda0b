// UTF-8 checks and conversions compared with Python's codecs over the whole code space and over
// ill-formed input.
#include "platform/utf8.h"

#include "../support/test_support.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform;
using testing_support::readFileBytes;
using testing_support::runCommand;
using testing_support::TempDir;
using testing_support::writeFileText;

namespace {

std::string bytesOf(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

std::u32string fromUtf32le(const std::vector<std::uint8_t>& v) {
    std::u32string out;
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        out += static_cast<char32_t>(v[i] | v[i + 1] << 8 | v[i + 2] << 16 |
                                     static_cast<std::uint32_t>(v[i + 3]) << 24);
    return out;
}

void runPython(const TempDir& dir, const std::string& script) {
    writeFileText(dir.file("script.py"), script);
    int rc = -1;
    std::string out = runCommand("/usr/bin/python3 " + dir.file("script.py") + " 2>&1", &rc);
    ASSERT_EQ(rc, 0) << out;
}

// Byte strings that exercise every rule of the decoder: lead bytes of each length and of each
// special range, continuation bytes, and bytes that never occur in UTF-8.
std::string randomBytes(std::uint32_t& seed, std::size_t length) {
    static const std::uint8_t pool[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                        0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3,
                                        0xF4, 0xF5, 0xF8, 0xFE, 0xFF, 0x85, 0xAA, 0xBB, 0x20, 0x0A};
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s += static_cast<char>(pool[(seed >> 16) % sizeof pool]);
    }
    return s;
}

} // namespace

TEST(Utf8, WholeCodeSpaceMatchesPython) {
    TempDir dir;
    runPython(dir, "import sys\n"
                   "text = ''.join(chr(c) for c in range(0x110000) if not 0xD800 <= c <= 0xDFFF)\n"
                   "open(sys.argv[0] + '.bin', 'wb').write(text.encode('utf-8'))\n");
    const std::string expected = bytesOf(readFileBytes(dir.file("script.py.bin")));

    std::u32string text;
    for (char32_t c = 0; c < 0x110000; ++c)
        if (c < 0xD800 || c > 0xDFFF) text += c;
    const std::string bytes = encodeUtf8(text);
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);
    EXPECT_TRUE(decodeUtf8(expected) == text);
    EXPECT_TRUE(isValidUtf8(expected));
}

TEST(Utf8, IllFormedInputIsReplacedAsPythonDoes) {
    TempDir dir;
    std::uint32_t seed = 12345;
    std::string big;
    std::ostringstream lines;
    std::vector<std::string> samples;
    for (int k = 0; k < 3000; ++k) {
        std::string s = randomBytes(seed, 1 + k % 7);
        samples.push_back(s);
        big += s;
        for (unsigned char c : s)
            lines << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
        lines << '\n';
    }
    testing_support::writeFileBytes(dir.file("big.bin"), std::vector<std::uint8_t>(big.begin(), big.end()));
    writeFileText(dir.file("samples.txt"), lines.str());
    runPython(dir, "import os\n"
                   "d = '" +
                       dir.path().string() +
                       "'\n"
                       "data = open(os.path.join(d, 'big.bin'), 'rb').read()\n"
                       "open(os.path.join(d, 'big.u32'), 'wb').write("
                       "data.decode('utf-8', 'replace').encode('utf-32-le'))\n"
                       "out = []\n"
                       "for line in open(os.path.join(d, 'samples.txt')):\n"
                       "    b = bytes.fromhex(line.strip())\n"
                       "    try:\n"
                       "        b.decode('utf-8'); out.append('1')\n"
                       "    except UnicodeDecodeError:\n"
                       "        out.append('0')\n"
                       "open(os.path.join(d, 'valid.txt'), 'w').write(''.join(out))\n");
    const std::u32string expected = fromUtf32le(readFileBytes(dir.file("big.u32")));
    EXPECT_TRUE(decodeUtf8(big) == expected);
    const std::string valid = testing_support::readFileText(dir.file("valid.txt"));
    ASSERT_EQ(valid.size(), samples.size());
    int validCount = 0;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        EXPECT_EQ(isValidUtf8(samples[k]), valid[k] == '1') << k;
        validCount += valid[k] == '1';
    }
    EXPECT_GT(validCount, 50); // the samples reach both answers
}

TEST(Utf8, EdgeCases) {
    EXPECT_EQ(encodeUtf8(U"\u00e9"), "\xc3\xa9");
    EXPECT_EQ(decodeUtf8("\xc3\xa9"), U"\u00e9");
    EXPECT_EQ(encodeUtf8(U"\u20ac\U0001F600"), "\xe2\x82\xac\xf0\x9f\x98\x80");
    // Code points without a UTF-8 form.
    EXPECT_EQ(encodeUtf8(std::u32string(1, char32_t{0xD800})), "\xef\xbf\xbd");
    EXPECT_EQ(encodeUtf8(std::u32string(1, char32_t{0x110000})), "\xef\xbf\xbd");
    EXPECT_EQ(decodeUtf8(""), U"");
    EXPECT_EQ(decodeUtf8(std::string("a\0b", 3)), std::u32string(U"a\0b", 3));
    // The whole text is checked, also its last one or two bytes.
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8("plain"));
    EXPECT_FALSE(isValidUtf8("\xe9"));
    EXPECT_FALSE(isValidUtf8("ab\xc3"));
    EXPECT_FALSE(isValidUtf8("caf\xe9"));
    EXPECT_TRUE(isValidUtf8("caf\xc3\xa9"));
    EXPECT_FALSE(isValidUtf8("\xc0\xaf"));          // overlong "/"
    EXPECT_FALSE(isValidUtf8("\xed\xa0\x80"));      // a surrogate
    EXPECT_FALSE(isValidUtf8("\xf4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_EQ(decodeUtf8("\xe2\x82x"), U"\uFFFDx"); // a cut sequence is one replacement
    EXPECT_EQ(decodeUtf8("\xc0\xaf"), U"\uFFFD\uFFFD");
    EXPECT_EQ(encodeUtf8(U'\u00e9'), "\xc3\xa9");
    EXPECT_EQ(encodeUtf8(char32_t{0xDFFF}), "\xef\xbf\xbd");
}

// Counting and cutting take a well-formed sequence as one character and every other byte as one
// of its own, unlike decoding, which replaces a cut sequence as a whole.
TEST(Utf8, CharacterOffsets) {
    const std::pair<std::string, std::vector<std::size_t>> cases[] = {
        {"", {0}},
        {"ab", {0, 1, 2}},
        {"a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z", {0, 1, 3, 6, 10, 11}},
        {"\xe2\x82x", {0, 1, 2, 3}},    // a cut sequence: two stray bytes
        {"\xed\xa0\x80", {0, 1, 2, 3}}, // a surrogate is three stray bytes
        {"caf\xe9", {0, 1, 2, 3, 4}},   // Windows-1252 text keeps one character a byte
        {"\xc3", {0, 1}},
    };
    for (const auto& [text, offsets] : cases) {
        EXPECT_EQ(characterOffsets(text), offsets) << testing::PrintToString(text);
        EXPECT_EQ(characterCount(text), offsets.size() - 1) << testing::PrintToString(text);
    }
}
