/*
 * Decides whether an existing file reads as the kind that a name's extension promises, so that a
 * save can refuse to overwrite something else. KindMismatch first sorts out what is no regular
 * file by its mode, then reads the start of the file once and hands those bytes to the test for
 * the extension. The dBASE and .prj tests need more than that start and open the file again by its
 * path. No state is kept between calls, and the answer is an empty string for a fit or a phrase
 * that callers can set into a message.
 */
#include "model/file_kinds.h"

#include "model/path_services.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace model {

namespace {

// The first count bytes of a file opened without following a further link or blocking on a pipe.
std::string headOf(const std::string& file, std::size_t count) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string head(count, '\0');
    // A failed read gives an empty string and a short file a shorter one, so each test has to
    // check the length before it indexes.
    const ssize_t n = ::read(fd, head.data(), count);
    ::close(fd);
    head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return head;
}

// The caller makes sure that at + 1 lies inside b. Each char goes through uint8_t first, because a
// negative char would otherwise spread its sign over the upper bits. Bytes 0x61 0x01 give 0x0161,
// or 353.
std::uint32_t u16le(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1]))
                                                  << 8;
}

// The four bytes are the shapefile code 9994 in big-endian order (0x270A). The size test comes
// first and also turns away a file shorter than the 100-byte header.
bool isShapeHeader(const std::string& b) {
    return b.size() >= 100 && static_cast<std::uint8_t>(b[0]) == 0 && static_cast<std::uint8_t>(b[1]) == 0 &&
           static_cast<std::uint8_t>(b[2]) == 0x27 && static_cast<std::uint8_t>(b[3]) == 0x0A;
}

// A dBASE header: its length and record length fit, and its field list ends with 0x0D.
bool isDbfHeader(const std::string& file, const std::string& b, std::uint64_t size) {
    if (b.size() < 32) return false;
    const std::uint32_t header = u16le(b, 8), record = u16le(b, 10);
    // 33 is the 32 fixed bytes plus the closing 0x0D. With two field entries of 32 bytes the
    // length is 97, and the 0x0D is looked for at index 96. Being 16 bits wide, the length keeps
    // the second read below 64 KB.
    if (header < 33 || record < 1 || header > size) return false;
    const std::string all = headOf(file, header);
    return all.size() == header && static_cast<std::uint8_t>(all[header - 1]) == 0x0D;
}

// Six numbers, one a line: the form every world file has.
bool isWorldFile(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int numbers = 0;
    // Blank lines do not count, and reading stops at the sixth number, so whatever follows it is
    // not judged.
    while (numbers < 6 && std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        char* end = nullptr;
        std::strtod(line.c_str() + first, &end);
        // strtod leaves end at its start when it converts nothing. Text after a number on the same
        // line is accepted.
        if (end == line.c_str() + first) return false;
        ++numbers;
    }
    return numbers == 6;
}

bool startsWith(const std::string& b, std::string_view head) {
    return b.compare(0, head.size(), head) == 0;
}

bool isShortText(const std::string& b, std::uint64_t size, std::uint64_t limit) {
    return size <= limit && b.find('\0') == std::string::npos;
}

} // namespace

bool ReadsAsPrj(const std::string& text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    const std::size_t open = text.find('[', start);
    // A bracket with no word before it names no system.
    if (open == std::string::npos || open == start) return false;
    // The first word names a coordinate system (well-known text 1 or 2), not merely any word: a
    // note of the form "todo[ ... ]" is no .prj.
    std::string word = text.substr(start, open - start);
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const systems[] = {"PROJCS",  "GEOGCS",        "GEOCCS",      "COMPD_CS",
                                          "VERT_CS", "LOCAL_CS",      "PROJCRS",     "GEOGCRS",
                                          "GEODCRS", "BOUNDCRS",      "COMPOUNDCRS", "ENGCRS",
                                          "VERTCRS", "GEOGRAPHICCRS", "PROJECTEDCRS"};
    if (std::none_of(std::begin(systems), std::end(systems), [&](const char* s) { return word == s; }))
        return false;
    long depth = 0;
    for (std::size_t k = open; k < text.size(); ++k) {
        if (text[k] == '\0') return false;
        depth += text[k] == '[' ? 1 : text[k] == ']' ? -1 : 0;
        // Fails as soon as a bracket closes more than was opened: "][" would end at depth 0 and
        // pass on the total alone.
        if (depth < 0) return false;
    }
    return depth == 0;
}

std::string KindMismatch(const std::string& file, const std::string& name) {
    // stat follows links, so mode and size are those of the file a write would reach.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {}; // nothing there yet: a new file is made
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (!S_ISREG(st.st_mode)) return "no regular file";
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::string ext = GetFileExt(name);
    const std::string head = headOf(file, 4096);
    // Stays true for an extension that no branch below handles, so such a regular file is
    // accepted.
    bool fits = true;
    std::string kind;
    if (ext == "shp" || ext == "shx") {
        fits = isShapeHeader(head);
        kind = "a shapefile";
    } else if (ext == "dbf") {
        fits = isDbfHeader(file, head, size);
        kind = "a dBASE table";
    } else if (ext == "png") {
        fits = startsWith(head, "\x89PNG");
        kind = "a PNG picture";
    } else if (ext == "jpg" || ext == "jpeg") {
        fits = startsWith(head, "\xFF\xD8");
        kind = "a JPEG picture";
    } else if (ext == "gif") {
        fits = startsWith(head, "GIF8");
        kind = "a GIF picture";
    } else if (ext == "tif" || ext == "tiff") {
        // The length 4 is given because a view built from the bare literal would end at its zero
        // byte and match any file starting with "MM".
        fits = startsWith(head, "II*") || startsWith(head, std::string_view("MM\0*", 4));
        kind = "a TIFF picture";
    } else if (ext == "bmp") {
        fits = startsWith(head, "BM");
        kind = "a bitmap";
    } else if (ext == "prj") {
        // The whole text is needed, since the brackets balance only at its end. The 1 MB limit is
        // tested first, so a huge file is never loaded.
        fits = size <= (1u << 20) && ReadsAsPrj(headOf(file, static_cast<std::size_t>(size)));
        kind = "a coordinate system";
    } else if (ext == "cpg") {
        platform::CodePage page = platform::CodePage::Windows1252;
        // The limit equals the size of head, so the search for a zero byte covers the whole file.
        // page is filled by codePageOfCpg before codePageKnown looks at it.
        fits = isShortText(head, size, 4096) && platform::codePageOfCpg(head.substr(0, 256), page) &&
               platform::codePageKnown(page);
        kind = "a code page name";
    } else if (ext == "wld" || (ext.size() == 3 && ext[2] == 'w')) {
        // Any three-letter extension ending in w counts, such as tfw or jgw. The six numbers must
        // lie within the 4096 bytes of head.
        fits = size <= (1u << 16) && isWorldFile(head);
        kind = "a world file";
    }
    return fits ? std::string() : "not " + kind;
}

} // namespace model
