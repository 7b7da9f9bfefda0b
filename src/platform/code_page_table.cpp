#include "platform/code_page_table.h"

#include "platform/iconv_text.h"
#include "platform/utf8.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>

namespace platform {

namespace {

// Upper case without blanks, "-" or "_", and the other names of one page made one: "windows-1251"
// and "IBM866" are the keys "CP1251" and "CP866", "latin1" is "ISO88591", "utf-8" is "UTF8".
std::string pageKey(std::string_view name) {
    std::string key;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_' && c != '\t')
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto digitsAfter = [&](std::string_view prefix) {
        return key.size() > prefix.size() && key.rfind(prefix, 0) == 0 &&
               key.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
    };
    if (digitsAfter("WINDOWS")) return "CP" + key.substr(7);
    if (digitsAfter("IBM")) return "CP" + key.substr(3);
    if (key == "LATIN1") return "ISO88591";
    return key;
}

// How iconv converts the page: UTF-8 aside, a page that iconv knows and that keeps the characters
// of the dBASE text forms (blank, digits, letters) as they are is handled; one that writes them as
// other bytes is foreign. Each byte alone tells
// whether characters take more than one byte: a byte that starts a longer character is incomplete.
void describe(PageEntry& e) {
    if (pageKey(e.iconvName) == "UTF8") {
        e.kind = PageKind::Utf8;
        return;
    }
    static const std::string Ascii = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // A name from a file reaches iconv only as a plain charset name: no "//" suffix that would
    // change how it converts, nothing that reads like a path.
    const bool plainName = !e.iconvName.empty() && e.iconvName.size() <= 40 &&
                           e.iconvName.find_first_not_of(Ascii.substr(1) + "-_.:") == std::string::npos;
    if (!plainName || !iconvKnows(e.iconvName)) {
        e.kind = PageKind::Unhandled;
        return;
    }
    const IconvRun ascii = iconvEncode(e.iconvName, Ascii);
    if (ascii.stop != IconvRun::Done || ascii.out != Ascii) {
        e.kind = PageKind::Foreign;
        return;
    }
    e.kind = PageKind::SingleByte;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const IconvRun run = iconvDecode(e.iconvName, std::string_view(&byte, 1));
        if (run.stop == IconvRun::Incomplete)
            e.kind = b < 0x80 ? PageKind::Stateful : std::max(e.kind, PageKind::MultiByte);
        const std::u32string decoded = decodeUtf8(run.out);
        if (run.stop == IconvRun::Done && !decoded.empty())
            e.byteCodePoint[b] = decoded.front();
        else
            e.byteCodePoint[b] = b >= 0x80 && b <= 0x9F ? static_cast<char32_t>(b) : U'\uFFFD';
    }
}

constexpr std::size_t MaxShownNameLength = 64;

// "Windows-1251" for the Windows pages as people know them, else the name in upper case; a page
// that cannot be handled keeps the name it was given.
std::string shownNameOf(const PageEntry& e, const std::string& key) {
    // The name as the file gave it, which may hold anything a file can (escape sequences, direction
    // marks): notices show it on one line with nothing hidden.
    if (e.kind == PageKind::Unhandled) return visibleText(e.iconvName, MaxShownNameLength);
    if (key.size() == 6 && key.rfind("CP125", 0) == 0) return "Windows-" + key.substr(2);
    std::string name;
    for (char c : e.iconvName)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

class PageTable {
public:
    PageTable() {
        // In the order of the handles CodePage names.
        add("CP1252", "Windows-1252");
        add("ISO-8859-1", "ISO-8859-1");
        add("CP850", "CP850");
        add("CP437", "CP437");
        add("UTF-8", "UTF-8");
    }
    CodePage named(std::string_view name) {
        const std::string key = pageKey(name);
        std::lock_guard lock(mutex_);
        const auto it = byKey_.find(key);
        if (it != byKey_.end()) return CodePage::withId(it->second);
        return CodePage::withId(add(std::string(name), std::string()));
    }
    const PageEntry& entry(CodePage page) {
        std::lock_guard lock(mutex_);
        const auto id = static_cast<std::size_t>(page.id());
        return id < entries_.size() ? entries_[id] : entries_.front();
    }

private:
    int add(const std::string& name, const std::string& shown) {
        PageEntry& e = entries_.emplace_back();
        // GDAL hands a .cpg's name to iconv as it stands, and iconv's suffixes ("//IGNORE",
        // "//TRANSLIT", "/UCS2/") change how it converts, not the page it reads: the page is judged,
        // and converted, by the name before them.
        // Blanks in the name are no part of it either: iconv (and so GDAL) reads "UTF-16 //IGNORE"
        // and "utf 16" as UTF-16.
        std::string compact;
        for (char c : name)
            if (c != ' ' && c != '\t') compact += c;
        const std::string base = compact.substr(0, compact.find('/'));
        e.iconvName = base.empty() ? compact : base;
        describe(e);
        e.shownName = shown.empty() ? shownNameOf(e, pageKey(e.iconvName)) : shown;
        const int id = static_cast<int>(entries_.size()) - 1;
        byKey_.emplace(pageKey(name), id);
        return id;
    }

    std::mutex mutex_;
    std::deque<PageEntry> entries_; // a deque keeps every entry in place as the table grows
    std::map<std::string, int> byKey_;
};

PageTable& pageTable() {
    static PageTable table;
    return table;
}

} // namespace

const PageEntry& codePageEntry(CodePage page) {
    return pageTable().entry(page);
}

CodePage codePageNamed(std::string_view name) {
    return pageTable().named(name);
}

} // namespace platform
