#include "platform/shell_document.h"

#include <QByteArray>
#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The scheme of an address ("https" of "https://…"): at least two characters, so that a Windows
// drive ("C:") is no scheme; empty when there is none.
std::string schemeOf(const std::string& target) {
    if (target.empty() || !std::isalpha(static_cast<unsigned char>(target[0]))) return {};
    std::size_t k = 1;
    while (k < target.size() && (std::isalnum(static_cast<unsigned char>(target[k])) || target[k] == '+' ||
                                 target[k] == '-' || target[k] == '.'))
        ++k;
    if (k < 2 || k >= target.size() || target[k] != ':') return {};
    return lowerAscii(target.substr(0, k));
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '%' && k + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[k + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[k + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(k + 1, 2), nullptr, 16));
            k += 2;
        } else {
            out += text[k];
        }
    }
    return out;
}

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Extensions of files that a desktop runs or installs when asked to open them, also those its type
// database may not know.
bool hasProgramExtension(const fs::path& name) {
    static constexpr std::array<std::string_view, 30> programs = {
        ".desktop", ".exe", ".com", ".bat", ".cmd", ".msi",     ".jar",        ".jnlp", ".appimage", ".sh",
        ".bash",    ".csh", ".zsh", ".run", ".bin", ".py",      ".pyc",        ".pl",   ".rb",       ".php",
        ".ps1",     ".vbs", ".js",  ".deb", ".rpm", ".flatpak", ".flatpakref", ".snap", ".lnk",      ".reg"};
    return std::find(programs.begin(), programs.end(), lowerAscii(name.extension().string())) !=
           programs.end();
}

// Types that the desktop hands to an interpreter, a loader or an installer; their subtypes too
// (a shell script, a Perl or Ruby script, an AppImage are all executables to the type database).
bool isProgramType(const QMimeType& type) {
    static const QStringList programs = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"),
        QStringLiteral("application/x-python-bytecode"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/vnd.flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.flatpak.repo"),
        QStringLiteral("application/vnd.snap"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("text/vbscript"),
        QStringLiteral("text/x-ms-regedit"),
    };
    if (!type.isValid()) return false;
    return std::any_of(programs.begin(), programs.end(), [&](const QString& p) { return type.inherits(p); });
}

const char* const ProgramName = "it names a program or a desktop entry, which is not opened from a hyperlink";

std::string nameRefusal(const fs::path& name) {
    if (hasProgramExtension(name)) return ProgramName;
    const QMimeDatabase types;
    for (const QMimeType& type : types.mimeTypesForFileName(qs(name.filename().string())))
        if (isProgramType(type)) return ProgramName;
    return {};
}

// The first line that is neither blank nor a comment, trimmed.
std::string firstStatement(const QByteArray& head) {
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith('#')) return t.toStdString();
    }
    return {};
}

// What the file is by its first bytes, as the desktop judges a file whatever its name.
std::string contentRefusal(const fs::path& file) {
    QFile f(qs(file.string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = f.read(8192);
    const char* const why =
        "it is a program, a script or a desktop entry by its content, which is not opened "
        "from a hyperlink";
    if (head.startsWith("#!") || head.startsWith("\x7f"
                                                 "ELF"))
        return why;
    if (firstStatement(head) == "[Desktop Entry]") return why;
    if (isProgramType(QMimeDatabase().mimeTypeForData(head))) return why;
    return {};
}

// The one path the desktop gets for a local file: absolute, with ".", "..", doubled and trailing
// separators resolved by name, as the desktop's own file handling resolves them.
std::string normalisedPath(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec) absolute = fs::path(path);
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool existsNormalised(const std::string& path) {
    std::error_code ec;
    return path.find('\0') == std::string::npos && fs::exists(normalisedPath(path), ec);
}

// The desktop picks the program by the file it opens, which is the end of any symbolic links: the
// name given and the file it leads to are both judged, and so is the file's content.
DesktopDocument localDocument(const std::string& path) {
    if (path.find('\0') != std::string::npos) return {{}, "the address is not a valid file name"};
    DesktopDocument document{normalisedPath(path), {}};
    const fs::path file(document.target);
    std::error_code ec;
    std::vector<fs::path> names{file};
    if (fs::path resolved = fs::canonical(file, ec); !ec && resolved != file)
        names.push_back(std::move(resolved));
    for (const fs::path& name : names)
        if (document.refusal = nameRefusal(name); !document.refusal.empty()) return document;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) return document;
    if ((status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
        fs::perms::none)
        document.refusal = "it names an executable file, which is not opened from a hyperlink";
    else
        document.refusal = contentRefusal(file);
    return document;
}

// A file address (file://host/path or file:/path, percent-encoded) as the desktop opens it: the
// query and the fragment are no part of the file's name (the desktop drops them and opens the file),
// the host must be this computer.
DesktopDocument fileAddress(const std::string& target) {
    std::string rest = target.substr(5); // after "file:"
    rest.erase(std::min(rest.find_first_of("?#"), rest.size()));
    if (rest.rfind("//", 0) == 0) {
        const std::size_t slash = std::min(rest.find('/', 2), rest.size());
        const std::string host = lowerAscii(percentDecoded(rest.substr(2, slash - 2)));
        if (!host.empty() && host != "localhost")
            return {{}, "it names a file on another computer, which is not opened from a hyperlink"};
        rest.erase(0, slash);
    }
    const std::string path = percentDecoded(rest);
    if (path.empty()) return {{}, "the address names no file"};
    return localDocument(path);
}

// A mail address without "attach" and "attachment" parameters, which mail programs take for files
// to attach.
std::string withoutAttachments(const std::string& address) {
    const std::size_t query = address.find('?');
    if (query == std::string::npos) return address;
    std::string kept;
    std::string_view rest = std::string_view(address).substr(query + 1);
    while (true) {
        const std::size_t amp = rest.find('&');
        const std::string parameter(rest.substr(0, amp));
        std::string name = lowerAscii(percentDecoded(parameter.substr(0, parameter.find('='))));
        name = name.substr(0, name.find('='));
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (name != "attach" && name != "attachment" && !parameter.empty())
            kept += (kept.empty() ? "" : "&") + parameter;
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return address.substr(0, query) + (kept.empty() ? "" : "?" + kept);
}

} // namespace

DesktopDocument desktopDocument(const std::string& value) {
    if (value.empty()) return {{}, "the hyperlink is empty"};
    std::string slashed = value;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // An existing file is a local document whatever its name looks like (as the shell reads it).
    if (existsNormalised(value)) return localDocument(value);
    if (existsNormalised(slashed)) return localDocument(slashed);
    const std::string scheme = schemeOf(value);
    if (scheme == "http" || scheme == "https") return {value, {}};
    if (scheme == "mailto") return {withoutAttachments(value), {}};
    if (scheme == "file") return fileAddress(value);
    if (!scheme.empty()) return {{}, "only http, https and mailto addresses and local documents are opened"};
    // A bare "www." address is a web address (the shell opens it as http://…), whatever its ending.
    if (lowerAscii(value.substr(0, 4)) == "www.") return {value, {}};
    return localDocument(slashed);
}

} // namespace platform
