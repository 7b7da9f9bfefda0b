// The pages that a ".cpg" text and a dBASE language-driver byte name, as GDAL's shapefile driver
// reads them, so that a table shows and takes the text GDAL shows and writes.
#include "platform/text_codec.h"

#include <cctype>
#include <string>

namespace platform {

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Upper case without blanks, "-" or "_": "iso 8859-2" and "ISO_8859_2" compare alike.
std::string cpgKey(std::string_view text) {
    std::string key;
    for (char c : text)
        if (c != ' ' && c != '-' && c != '_' && c != '\t')
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

bool allDigits(const std::string& s) {
    return !s.empty() && s.size() <= 5 && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

bool codePageOfCpg(std::string_view text, CodePage& page) {
    // Only the first line counts, without a UTF-8 byte-order mark some editors put before it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::string line = trimmed(text.substr(0, text.find_first_of("\r\n")));
    if (line.empty()) return false;
    std::string key = cpgKey(line);
    if (key == "UTF8" || key == "65001") {
        page = CodePage::Utf8;
        return true;
    }
    // "ANSI 1252" and "OEM 850" name the page by its number as "1252" and "850" do.
    for (const char* prefix : {"ANSI", "OEM"})
        if (key.rfind(prefix, 0) == 0 && allDigits(key.substr(std::string(prefix).size())))
            key.erase(0, std::string(prefix).size());
    if (allDigits(key)) {
        const int number = std::stoi(key);
        if ((number >= 437 && number <= 950) || (number >= 1250 && number <= 1258)) {
            page = codePageNamed("CP" + std::to_string(number));
            return true;
        }
    }
    for (const char* prefix : {"ISO8859", "8859"})
        if (key.rfind(prefix, 0) == 0 && allDigits(key.substr(std::string(prefix).size()))) {
            page = codePageNamed("ISO-8859-" + key.substr(std::string(prefix).size()));
            return true;
        }
    // Any other text is the page's own name ("CP1251", "cp866", "GBK", "SHIFT_JIS", "Big5").
    page = codePageNamed(line);
    return true;
}

bool codePageOfLanguageDriver(unsigned char driver, CodePage& page) {
    // GDAL's table: the byte and the number of its Windows, OEM or Macintosh page ("CP" + number);
    // 87 (0x57) alone names ISO-8859-1.
    static constexpr struct {
        unsigned char driver;
        int number;
    } Drivers[] = {{1, 437},     {2, 850},    {3, 1252},   {4, 10000},  {8, 865},    {10, 850},  {11, 437},
                   {13, 437},    {14, 850},   {15, 437},   {16, 850},   {17, 437},   {18, 850},  {19, 932},
                   {20, 850},    {21, 437},   {22, 850},   {23, 865},   {24, 437},   {25, 437},  {26, 850},
                   {27, 437},    {28, 863},   {29, 850},   {31, 852},   {34, 852},   {35, 852},  {36, 860},
                   {37, 850},    {38, 866},   {55, 850},   {64, 852},   {77, 936},   {78, 949},  {79, 950},
                   {80, 874},    {88, 1252},  {89, 1252},  {100, 852},  {101, 866},  {102, 865}, {103, 861},
                   {104, 895},   {105, 620},  {106, 737},  {107, 857},  {108, 863},  {120, 950}, {121, 949},
                   {122, 936},   {123, 932},  {124, 874},  {134, 737},  {135, 852},  {136, 857}, {150, 10007},
                   {151, 10029}, {200, 1250}, {201, 1251}, {202, 1254}, {203, 1253}, {204, 1257}};
    if (driver == 87) {
        page = CodePage::Latin1;
        return true;
    }
    for (const auto& d : Drivers)
        if (d.driver == driver) {
            page = codePageNamed("CP" + std::to_string(d.number));
            return true;
        }
    return false;
}

} // namespace platform
