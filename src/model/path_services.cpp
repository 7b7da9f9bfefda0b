#include "model/path_services.h"

#include "model/folder_state.h"
#include "model/held_folder.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace model {

namespace {

// Index of the first character of the file name. A plain loop: find_last_of looks each character up
// in the set with a library call, which a stranger's path of megabytes makes seconds.
std::size_t nameStart(const std::string& path) {
    for (std::size_t k = path.size(); k > 0; --k)
        if (path[k - 1] == '/' || path[k - 1] == '\\') return k;
    return 0;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        c = lowerAscii(c);
    return s;
}

std::string foldedCase(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        c = lowerAscii(c);
    return key;
}

// The names of a folder by their letter-case-folded form, as last read, and the folder's state then
// (device, inode, the time its list of names last changed): a folder of many files is read once for
// all the sibling files a layer's open looks for in every letter case, and again only once a name
// came or went.
struct FolderNames {
    std::string state;
    std::unordered_multimap<std::string, std::string> byFolded;
};

// The names of folder equal to name but for letter case.
std::vector<std::string> namesIgnoringCase(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    static std::mutex guard;
    static std::unordered_map<std::string, FolderNames> folders;
    const std::lock_guard lock(guard);
    const std::string state = SettledFolderState(folder);
    FolderNames& known = folders[folder];
    if (state.empty() || known.state != state) {
        known.byFolded.clear();
        // Listed where a layer's open holds the folder (held_folder.h).
        for (const std::string& file : FilesIn(folder)) {
            std::string candidate = fs::path(file).filename().string();
            known.byFolded.emplace(foldedCase(candidate), std::move(candidate));
        }
        // A folder whose state cannot be read is read again at every look.
        known.state = state;
    }
    std::vector<std::string> matches;
    const auto [first, last] = known.byFolded.equal_range(foldedCase(name));
    for (auto it = first; it != last; ++it)
        matches.push_back(it->second);
    return matches;
}

} // namespace

std::string SettledFolderState(const std::string& folder) {
    struct stat st {};
    if (StatFolder(folder, st) != 0) return {};
    // A folder's time moves in steps of the kernel's clock (milliseconds): a name that comes within
    // the step after it was read would leave the time as it was. A folder changed less than a tenth
    // of a second ago is therefore never taken as known.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const double age = static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
                       1e-9 * static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec);
    if (!(age > 0.1)) return {};
    return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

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
    struct stat st {};
    if (path.empty() || StatIn(path, st, true) == 0) return path;
    std::string folder = GetFileDir(path);
    std::string name = GetFileTitle(path);
    if (name.empty()) return path;
    const std::vector<std::string> matches = namesIgnoringCase(folder.empty() ? "." : folder, name);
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
