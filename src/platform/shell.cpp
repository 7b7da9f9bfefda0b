#include "platform/shell.h"

#include "platform/service_slot.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

namespace platform {

namespace {
ServiceSlot<Shell, NoShell> shellSlot;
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

// Extensions of files that a desktop runs when asked to open them.
bool isProgramExtension(const std::string& ext) {
    static constexpr std::array<std::string_view, 16> programs = {
        ".desktop", ".exe",  ".com", ".bat", ".cmd", ".msi", ".jar", ".appimage",
        ".sh",      ".bash", ".run", ".bin", ".py",  ".pl",  ".vbs", ".js"};
    return std::find(programs.begin(), programs.end(), lowerAscii(ext)) != programs.end();
}

// The desktop picks the program by the file it opens, which is the end of any symbolic links: the
// name given and the file it leads to are both tested.
std::string localDocumentRefusal(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.find('\0') != std::string::npos) return "the address is not a valid file name";
    std::error_code ec;
    std::vector<fs::path> names{fs::path(path)};
    if (fs::path resolved = fs::canonical(path, ec); !ec) names.push_back(std::move(resolved));
    for (const fs::path& name : names)
        if (isProgramExtension(name.extension().string()))
            return "it names a program or a desktop entry, which is not opened from a hyperlink";
    const fs::file_status status = fs::status(path, ec);
    if (!ec && fs::is_regular_file(status) &&
        (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
            fs::perms::none)
        return "it names an executable file, which is not opened from a hyperlink";
    return {};
}

// A file address (file://host/path or file:/path, percent-encoded) as the desktop opens it: the
// query and the fragment are no part of the file's name (the desktop drops them and opens the file),
// the host must be this computer.
std::string fileAddressRefusal(const std::string& target) {
    std::string rest = target.substr(5); // after "file:"
    rest.erase(std::min(rest.find_first_of("?#"), rest.size()));
    if (rest.rfind("//", 0) == 0) {
        const std::size_t slash = std::min(rest.find('/', 2), rest.size());
        const std::string host = lowerAscii(percentDecoded(rest.substr(2, slash - 2)));
        if (!host.empty() && host != "localhost")
            return "it names a file on another computer, which is not opened from a hyperlink";
        rest.erase(0, slash);
    }
    const std::string path = percentDecoded(rest);
    return path.empty() ? "the address names no file" : localDocumentRefusal(path);
}

} // namespace

std::string documentOpenRefusal(const std::string& target) {
    if (target.empty()) return "the hyperlink is empty";
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string slashed = target;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // An existing file is a local document whatever its name looks like (as the shell reads it).
    if (fs::exists(target, ec)) return localDocumentRefusal(target);
    if (fs::exists(slashed, ec)) return localDocumentRefusal(slashed);
    const std::string scheme = schemeOf(target);
    if (scheme == "http" || scheme == "https" || scheme == "mailto") return {};
    if (scheme == "file") return fileAddressRefusal(target);
    if (!scheme.empty()) return "only http, https and mailto addresses and local documents are opened";
    // A bare "www." address is a web address (the shell opens it as http://…), whatever its ending.
    if (lowerAscii(target.substr(0, 4)) == "www.") return {};
    return localDocumentRefusal(slashed);
}

Shell& shell() {
    return shellSlot.get();
}

Shell* setShell(Shell* service) {
    return shellSlot.install(service);
}

bool RecordingShell::openDocument(const std::string& target) {
    calls_.push_back({Kind::OpenDocument, target, {}});
    return result_;
}

bool RecordingShell::startProgram(const std::string& program, const std::string& argument) {
    calls_.push_back({Kind::StartProgram, program, argument});
    return result_;
}

std::vector<std::string> RecordingShell::openedDocuments() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.kind == Kind::OpenDocument) out.push_back(c.target);
    return out;
}

} // namespace platform
