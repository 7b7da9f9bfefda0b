#include "model/path_services.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace model {

namespace {

constexpr const char* kSeparators = "/\\";

// Index of the first character of the file name.
std::size_t nameStart(const std::string& path) {
    auto sep = path.find_last_of(kSeparators);
    return sep == std::string::npos ? 0 : sep + 1;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        c = lowerAscii(c);
    return s;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

} // namespace

std::string GetFileTitle(const std::string& path) {
    return path.substr(nameStart(path));
}

std::string GetFileDir(const std::string& path) {
    return path.substr(0, nameStart(path));
}

std::string GetFileBaseName(const std::string& path) {
    std::string title = GetFileTitle(path);
    return title.substr(0, title.find('.'));
}

std::string GetFileExt(const std::string& path) {
    std::string title = GetFileTitle(path);
    auto dot = title.rfind('.');
    return dot == std::string::npos ? std::string() : lowerAscii(title.substr(dot + 1));
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    auto dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart(path)) return path + "." + ext;
    return path.substr(0, dot + 1) + ext;
}

int GetLayerFileKind(const std::string& ext) {
    static const char* const kinds[] = {"shp", "bmp", "jpg", "gif", "tif", "png"};
    std::string e = lowerAscii(ext);
    for (int i = 0; i < 6; ++i)
        if (e == kinds[i]) return i + 1;
    return 7;
}

std::string GetWorldFilePath(const std::string& imagePath) {
    std::string e = GetFileExt(imagePath);
    if (e.size() < 3) e.insert(0, 3 - e.size(), ' ');
    // Already a world file (third letter "w"): the path stands as it is, letter case kept.
    if (e[2] == 'w') return imagePath;
    return ChangeFileExt(imagePath, std::string{e[0], e[2], 'w'});
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

std::string findFileIgnoringCase(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec)) return path;
    std::string folder = GetFileDir(path);
    std::string name = GetFileTitle(path);
    if (name.empty()) return path;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (equalIgnoringCase(candidate, name)) matches.push_back(candidate);
    }
    if (matches.empty()) return path;
    return folder + *std::min_element(matches.begin(), matches.end());
}

std::string findSiblingFile(const std::string& path, const std::string& ext) {
    return findFileIgnoringCase(ChangeFileExt(path, ext));
}

std::string findWorldFile(const std::string& imagePath) {
    return findFileIgnoringCase(GetWorldFilePath(imagePath));
}

} // namespace model
