#include "model/dbf_fields.h"

#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/side_file.h"
#include "platform/number_digits.h"
#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace model {

namespace {

// Fields that already logged their overflow notice: (layer, field).
std::set<std::pair<long, int>>& overflowNoticed() {
    static std::set<std::pair<long, int>> noticed;
    return noticed;
}
// Fields that already logged that a typed text was cut: (layer, field).
std::set<std::pair<long, int>>& cutNoticed() {
    static std::set<std::pair<long, int>> noticed;
    return noticed;
}

const DbfFieldDesc* fieldOf(long i, int k) {
    if (!IsLayerSlot(i)) return nullptr;
    const LayerDbfState& t = LayerTable[i].Table;
    if (k < 0 || k > t.FieldCount || static_cast<std::size_t>(k) >= t.Fields.size()) return nullptr;
    return &t.Fields[static_cast<std::size_t>(k)];
}

bool isBlankText(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// The field's bytes in the buffer (fewer when the buffer is short).
std::string rawText(const LayerDbfState& t, const DbfFieldDesc& d) {
    if (d.FieldLength <= 0 || d.FieldStart < 0) return {};
    const auto start = static_cast<std::size_t>(d.FieldStart);
    if (start >= t.RecordBuffer.size()) return {};
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(d.FieldLength), t.RecordBuffer.size() - start);
    return std::string(reinterpret_cast<const char*>(t.RecordBuffer.data() + start), n);
}

// bytes, blank-padded or cut to the field length, into the buffer; BufferDirty when a byte changes.
void storeBytes(LayerDbfState& t, const DbfFieldDesc& d, std::string_view bytes) {
    const auto len = static_cast<std::size_t>(std::max(d.FieldLength, 0));
    const auto start = static_cast<std::size_t>(std::max(d.FieldStart, 0));
    if (start + len > t.RecordBuffer.size()) return;
    for (std::size_t b = 0; b < len; ++b) {
        auto c = static_cast<std::uint8_t>(b < bytes.size() ? bytes[b] : ' ');
        if (t.RecordBuffer[start + b] != c) {
            t.RecordBuffer[start + b] = c;
            t.BufferDirty = true;
        }
    }
}

std::string storedNumber(long i, int k, const DbfFieldDesc& d, const std::string& value, bool notice = true) {
    if (isBlankText(value)) return {};
    const char sep = platform::DecimalSeparator();
    double v = 0;
    const bool valid = platform::TryParseLocaleNumber(value, v);
    std::string s;
    // A number is stored digit for digit as far as the field holds it: never the 15 digits of a
    // Double, never exponent form (other programs read "1E+16" in a field without decimals as 1).
    if (!valid || !platform::DoubleLosesDigits(value, v) ||
        !platform::ExactNumberText(value, d.FieldDecimals, false, s)) {
        s = KeepNumberChars(valid ? platform::FormatNumber(v, d.NumberFormat) : value);
        double n = platform::ParseLocaleNumberLenient(s);
        s = platform::GeneralNumberText(n);
        std::string plain;
        if (s.find('E') != std::string::npos && platform::ExactNumberText(s, d.FieldDecimals, false, plain))
            s = plain;
    }
    std::replace(s.begin(), s.end(), sep, '.');
    if (s.size() > static_cast<std::size_t>(d.FieldLength)) {
        // Cutting would store a different number; "*" is the usual overflow mark of the format.
        if (notice && overflowNoticed().insert({i, k}).second)
            LogMessage(" *** Value " + platform::TrimBlanks(value) + " does not fit Field " +
                       GetFieldName(i, k) + " (length " + std::to_string(d.FieldLength) + ") of Layer " +
                       LayerTable[i].Name + ", stored as " +
                       std::string(static_cast<std::size_t>(d.FieldLength), '*') +
                       ", which other programs read as no number *** ");
        return std::string(static_cast<std::size_t>(d.FieldLength), '*');
    }
    return std::string(static_cast<std::size_t>(d.FieldLength) - s.size(), ' ') + s;
}

// The stored form of a shown date; a text that reads as no date is kept as it stands unless
// blankWhenNoDate.
std::string storedDate(const std::string& value, bool blankWhenNoDate = false) {
    // The shown form of a blank date ("  /  /    ") is blank again.
    if (std::all_of(value.begin(), value.end(), [](char c) { return c == ' ' || c == '/' || c == '\0'; }))
        return {};
    double serial = 0;
    platform::DateParts p;
    if (!parseShownDate(value, serial) || !platform::TrySplitDate(serial, p))
        return blankWhenNoDate ? std::string() : value;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
    return buf;
}

} // namespace

bool isNumericFieldType(char type) {
    switch (type) {
    case 'B':
    case 'F':
    case 'G':
    case 'I':
    case 'N':
    case 'Y':
        return true;
    default:
        return false;
    }
}

std::string cutToBytes(const std::string& text, std::size_t n) {
    if (text.size() <= n) return text;
    if (IsUtf8Text(text))
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    return text.substr(0, n);
}

bool parseShownDate(const std::string& text, double& serial) {
    serial = 0;
    if (!platform::TryParseDateText(text, serial)) return false;
    // The general date reading takes a first field above 12 as the day; shown dates are always
    // day first, so a reading that swapped day and month is no date here.
    std::size_t p = text.find_first_not_of(" \t");
    int fields[2] = {0, 0}, widths[2] = {0, 0};
    for (int f = 0; f < 2 && p < text.size(); ++f) {
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
            fields[f] = fields[f] * 10 + (text[p] - '0');
            ++widths[f];
            ++p;
        }
        ++p; // the separator
    }
    if (widths[0] >= 3) return true; // year first
    platform::DateParts parts;
    if (!platform::TrySplitDate(serial, parts) || parts.day != fields[0] || parts.month != fields[1]) {
        serial = 0;
        return false;
    }
    return true;
}

bool isFieldBlank(long i, int k) {
    const DbfFieldDesc* d = fieldOf(i, k);
    return d && isBlankText(rawText(LayerTable[i].Table, *d));
}

void resetOverflowNotices(long i, bool all) {
    for (auto* s : {&overflowNoticed(), &cutNoticed()})
        for (auto it = s->begin(); it != s->end();)
            it = all || it->first == i ? s->erase(it) : std::next(it);
}

int FindFieldIndex(long i, const std::string& name) {
    if (!IsLayerSlot(i)) return -1;
    // A name read from a command file saved in the Windows code page arrives as its bytes.
    const std::string want = platform::upperAscii(platform::TrimBlanks(platform::textFromFileBytes(name)));
    const int n = LayerTable[i].Table.FieldCount;
    for (int k = 1; k <= n; ++k)
        if (platform::TrimBlanks(GetFieldName(i, k)) == want) return k;
    return -1;
}

std::string GetFieldNameBytes(long i, int k) {
    const DbfFieldDesc* d = fieldOf(i, k);
    if (!d) return {};
    std::string s;
    for (std::size_t b = 0; b < d->FieldName.size() && b < 11; ++b)
        if (d->FieldName[b] != '\0') s += d->FieldName[b];
    return s;
}

std::string GetFieldName(long i, int k) {
    const std::string bytes = GetFieldNameBytes(i, k);
    // Upper case for the ASCII letters only, of the decoded characters: the trail byte of a
    // two-byte character may have a letter's code.
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return platform::upperAscii(ascii ? bytes : platform::decodeCodePage(TableCodePage(i), bytes));
}

std::string GetFieldTypeName(long i, int k) {
    const DbfFieldDesc* d = fieldOf(i, k);
    if (!d) return {};
    switch (d->FieldType) {
    case 'C':
    case 'M':
    case 'T':
        return "Character";
    case 'D':
        return "Date";
    case 'L':
        return "Logical";
    default:
        if (isNumericFieldType(d->FieldType)) return "Numeric";
        return std::to_string(static_cast<unsigned char>(d->FieldType));
    }
}

int GetFieldWidth(long i, int k) {
    const DbfFieldDesc* d = fieldOf(i, k);
    if (!d) return 0;
    return d->FieldType == 'D' ? 10 : d->FieldLength;
}

int GetFieldLength(long i, int k) {
    const DbfFieldDesc* d = fieldOf(i, k);
    return d ? d->FieldLength : 0;
}

int GetFieldDecimals(long i, int k) {
    const DbfFieldDesc* d = fieldOf(i, k);
    return d ? d->FieldDecimals : 0;
}

std::string GetFieldNumberFormat(long i, int k) {
    const DbfFieldDesc* d = fieldOf(i, k);
    return d ? d->NumberFormat : std::string();
}

std::string GetDbfFieldText(long i, int k) {
    const DbfFieldDesc* d = fieldOf(i, k);
    if (!d) return {};
    std::string s = rawText(LayerTable[i].Table, *d);
    if (isNumericFieldType(d->FieldType)) {
        const char sep = platform::DecimalSeparator();
        if (sep != '.') std::replace(s.begin(), s.end(), '.', sep);
        return s;
    }
    if (d->FieldType == 'D') {
        if (s.find('/') == std::string::npos) {
            // yyyymmdd shown as dd/mm/yyyy (the pieces as far as the text has them).
            auto piece = [&](std::size_t from, std::size_t n) {
                return from < s.size() ? s.substr(from, n) : "";
            };
            s = piece(6, 2) + "/" + piece(4, 2) + "/" + piece(0, 4);
        }
        double serial = 0;
        if (parseShownDate(s, serial)) return platform::ShortDateText(serial);
    }
    return s;
}

std::string GetRecordText(long i) {
    if (!IsLayerSlot(i)) return {};
    std::string s;
    const int n = LayerTable[i].Table.FieldCount;
    for (int k = 1; k <= n; ++k)
        s += platform::TrimBlanks(GetDbfFieldText(i, k)) + " ";
    return s;
}

std::string GetFieldBytes(long i, int k) {
    const DbfFieldDesc* d = fieldOf(i, k);
    return d ? rawText(LayerTable[i].Table, *d) : std::string();
}

void SetFieldBytes(long i, int k, std::string_view bytes) {
    const DbfFieldDesc* d = fieldOf(i, k);
    if (!d) return;
    storeBytes(LayerTable[i].Table, *d, bytes);
}

void SetFieldValue(long i, int k, const std::string& value) {
    const DbfFieldDesc* d = fieldOf(i, k);
    if (!d) return;
    LayerDbfState& t = LayerTable[i].Table;
    const auto len = static_cast<std::size_t>(std::max(d->FieldLength, 0));
    std::string s;
    if (isNumericFieldType(d->FieldType)) {
        s = storedNumber(i, k, *d, value);
    } else if (d->FieldType == 'D') {
        s = storedDate(value);
    } else {
        s = value;
        if (s.size() > len) {
            s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
            // A field's width is in bytes: the text is cut before the character that does not fit
            // whole (in a page of characters of several bytes), and before a character whose tone
            // mark would be cut off. Bytes of a single-byte page that read as UTF-8 are not split.
            const platform::CodePage page = TableCodePage(i);
            s = platform::cutInCodePage(page, s,
                                        platform::codePageMultiByte(page) ? len : cutToBytes(s, len).size());
        }
    }
    if (s.size() > len) s = cutToBytes(s, len);
    storeBytes(t, *d, s);
}

// ---- Code pages --------------------------------------------------------------------------------

namespace {

// A table's page as last read from its files. Displays ask per value, so the files are looked at
// again only when the layer's path or header byte changed or a second has passed.
struct PageSource {
    std::string path;
    unsigned char driver = 0;
    std::chrono::steady_clock::time_point checkedAt{};
    platform::CodePage page = platform::CodePage::Windows1252;
};

// A .cpg holds one name; anything longer is no .cpg.
constexpr std::size_t MaxCpgFileBytes = 64 * 1024;

platform::CodePage pageFromFiles(const std::string& dbfPath, unsigned char driver) {
    platform::CodePage page = platform::CodePage::Windows1252;
    std::string text;
    if (ReadSideFile(findSiblingFile(dbfPath, "cpg"), MaxCpgFileBytes, text) == SideFileRead::Read &&
        platform::codePageOfCpg(text.substr(0, 256), page))
        return page;
    if (platform::codePageOfLanguageDriver(driver, page)) return page;
    return platform::CodePage::Windows1252;
}

} // namespace

platform::CodePage TableCodePage(long i) {
    if (!IsLayerSlot(i)) return platform::CodePage::Windows1252;
    static std::map<long, PageSource> known;
    const unsigned char driver = LayerTable[i].Table.Reserved[17]; // header byte 29
    const std::string& path = LayerTable[i].Path;
    const auto now = std::chrono::steady_clock::now();
    PageSource& s = known[i];
    if (s.path != path || s.driver != driver || s.checkedAt == std::chrono::steady_clock::time_point{} ||
        now - s.checkedAt > std::chrono::seconds(1)) {
        s.path = path;
        s.driver = driver;
        s.checkedAt = now;
        s.page = pageFromFiles(dbfPathBeside(path), driver);
    }
    return s.page;
}

std::string GetFieldShownText(long i, int k) {
    return platform::decodeCodePage(TableCodePage(i), GetDbfFieldText(i, k));
}

namespace {

std::string notInPageReason(long i, int k, const std::string& text, platform::CodePage page) {
    const std::string why = platform::codePageHoldsTables(page)
                                ? std::string()
                                : " (it writes letters, digits and blanks as other bytes, which no dBASE "
                                  "table can hold)";
    return "Value " + text + " of Field " + GetFieldName(i, k) + " cannot be written in the code page " +
           platform::codePageName(page) + why + " of Layer " + LayerTable[i].Name + " : not stored";
}

} // namespace

namespace {

// A text field: one whose value is stored as the text stands, cut to the field's bytes.
bool isTextField(const DbfFieldDesc& d) {
    return !isNumericFieldType(d.FieldType) && d.FieldType != 'D' && d.FieldType != 'L';
}

// Typed text longer than its field is cut (SetFieldValue): the first such value of a field says
// what was kept and what was left out.
void noticeCutText(long i, int k, const std::string& text, platform::CodePage page) {
    const DbfFieldDesc* d = fieldOf(i, k);
    if (!d || !isTextField(*d)) return;
    const std::string typed = text.substr(std::min(text.size(), text.find_first_not_of(' ')));
    std::string bytes;
    if (!platform::encodeCodePage(page, typed, bytes) ||
        bytes.size() <= static_cast<std::size_t>(std::max(d->FieldLength, 0)))
        return;
    std::string kept = platform::decodeCodePage(page, GetFieldBytes(i, k));
    kept.erase(kept.find_last_not_of(' ') + 1);
    const std::string left = typed.starts_with(kept) ? typed.substr(kept.size()) : typed;
    if (!cutNoticed().insert({i, k}).second) return;
    LogMessage(" *** Value " + typed + " of Field " + GetFieldName(i, k) + " does not fit its " +
               std::to_string(d->FieldLength) + " bytes in Layer " + LayerTable[i].Name + " : stored as \"" +
               kept + "\", \"" + left + "\" left out *** ");
}

} // namespace

bool SetFieldTypedValue(long i, int k, const std::string& text) {
    const platform::CodePage page = TableCodePage(i);
    std::string bytes;
    if (!platform::encodeCodePage(page, text, bytes)) {
        LogMessage(" *** " + notInPageReason(i, k, text, page) + " *** ");
        return false;
    }
    SetFieldValue(i, k, bytes);
    noticeCutText(i, k, text, page);
    return true;
}

std::string TypedValueRefusal(long i, int k, const std::string& text) {
    const platform::CodePage page = TableCodePage(i);
    std::string bytes;
    return platform::encodeCodePage(page, text, bytes) ? std::string() : notInPageReason(i, k, text, page);
}

// ---- Copies between tables ---------------------------------------------------------------------

namespace {

// The stored bytes of a field of type type as its shown text (numbers with the locale's separator,
// dates dd/mm/yyyy); "" for a date that is no date.
std::string copiedText(char type, const std::string& bytes) {
    if (isNumericFieldType(type)) {
        // As GetDbfFieldText shows it, alignment blanks included.
        std::string s = bytes;
        const char sep = platform::DecimalSeparator();
        if (sep != '.') std::replace(s.begin(), s.end(), '.', sep);
        return s;
    }
    std::string s = platform::TrimBlanks(bytes);
    if (type == 'D') {
        if (s.size() != 8) return {};
        double serial = 0;
        return parseShownDate(s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4), serial)
                   ? platform::ShortDateText(serial)
                   : std::string();
    }
    return s;
}

} // namespace

void SetCopiedFieldValue(long i, int k, char sourceType, int sourceDecimals, const std::string& sourceBytes,
                         FieldCopyCounts* counts) {
    const DbfFieldDesc* d = fieldOf(i, k);
    if (!d) return;
    LayerDbfState& t = LayerTable[i].Table;
    const auto len = static_cast<std::size_t>(std::max(d->FieldLength, 0));
    if (sourceType == 'D' && d->FieldType == 'D') {
        storeBytes(t, *d, sourceBytes);
        return;
    }
    const std::string text = copiedText(sourceType, sourceBytes);
    if (isNumericFieldType(d->FieldType)) {
        const std::string digits = platform::TrimBlanks(sourceBytes);
        if (isNumericFieldType(sourceType) && sourceDecimals == d->FieldDecimals && digits.size() <= len) {
            // The same kind of number that fits: its digits as they stand, right-aligned.
            storeBytes(t, *d, std::string(len - digits.size(), ' ') + digits);
            return;
        }
        const std::string s = storedNumber(i, k, *d, text, counts == nullptr);
        if (counts && !s.empty() && s.find_first_not_of('*') == std::string::npos) ++counts->numbersTooWide;
        storeBytes(t, *d, std::string(len - std::min(len, s.size()), ' ') + s);
        return;
    }
    if (d->FieldType == 'D') {
        storeBytes(t, *d, storedDate(text, true));
        return;
    }
    if (counts && platform::TrimBlanks(text).size() > len) ++counts->textsCut;
    SetFieldValue(i, k, text);
}

bool transcodeText(long a, long b, std::string& bytes) {
    const platform::CodePage from = TableCodePage(a), to = TableCodePage(b);
    if (from == to) return true;
    return platform::encodeCodePage(to, platform::decodeCodePage(from, bytes), bytes);
}

void LogFieldCopyCounts(const FieldCopyCounts& counts, const std::string& function, long layer) {
    std::vector<std::string> parts;
    if (counts.numbersTooWide > 0)
        parts.push_back(std::to_string(counts.numbersTooWide) +
                        " numbers too wide for their fields stored as *");
    if (counts.textsCut > 0)
        parts.push_back(std::to_string(counts.textsCut) + " texts cut to fit their fields");
    if (counts.textsNotInPage > 0)
        parts.push_back(std::to_string(counts.textsNotInPage) +
                        " texts left blank that the code page of the table cannot hold");
    if (parts.empty()) return;
    std::string line =
        " *** " + function + " to Layer " + (IsLayerSlot(layer) ? LayerTable[layer].Name : "") + " : ";
    for (std::size_t n = 0; n < parts.size(); ++n)
        line += (n ? ", " : "") + parts[n];
    LogMessage(line + " *** ");
}

} // namespace model
