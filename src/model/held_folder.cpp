#include "model/held_folder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace model {

namespace fs = std::filesystem;

namespace {

// Every folder held now, by each of its two spellings; the scopes, innermost last.
struct Registry {
    std::unordered_map<std::string, std::vector<const HeldFolder*>> byPath;
    std::vector<std::weak_ptr<const HeldFolder>> held;
    std::vector<std::shared_ptr<const HeldFolder>> scopes;
};

// Never destroyed: layers held in other globals let their folders go at exit, in any order.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// A folder path spelled as the registry keys it: absolute, "." and ".." taken lexically, no slash at
// the end. No link is followed: the spelling is the caller's.
std::string spelled(const std::string& folder) {
    // An absolute path with no "." or ".." part and no doubled slash is its own spelling (the common
    // case, asked at every file's open): no work to make it so.
    if (!folder.empty() && folder[0] == '/' && folder.find("/.") == std::string::npos &&
        folder.find("//") == std::string::npos) {
        std::string s = folder;
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        return s;
    }
    std::error_code ec;
    std::string s = fs::absolute(folder.empty() ? std::string(".") : folder, ec).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The real path of the folder a descriptor holds, as the kernel tells it.
std::string realPathOf(int fd, const std::string& folder) {
    std::string link(4096, '\0');
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(proc.c_str(), link.data(), link.size());
    if (n > 0 && static_cast<std::size_t>(n) < link.size() && link[0] == '/') {
        link.resize(static_cast<std::size_t>(n));
        return link;
    }
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    return ec ? spelled(folder) : real.string();
}

const HeldFolder* heldAt(const std::string& folder) {
    Registry& r = registry();
    for (auto it = r.scopes.rbegin(); it != r.scopes.rend(); ++it)
        if ((*it)->named() == folder || (*it)->real() == folder) return it->get();
    const auto found = r.byPath.find(folder);
    return found == r.byPath.end() || found->second.empty() ? nullptr : found->second.back();
}

void forget(const std::string& key, const HeldFolder* folder) {
    auto& byPath = registry().byPath;
    const auto it = byPath.find(key);
    if (it == byPath.end()) return;
    std::erase(it->second, folder);
    if (it->second.empty()) byPath.erase(it);
}

} // namespace

HeldFolder::HeldFolder(int fd, std::string named, std::string real, dev_t device, ino_t inode)
    : fd_(fd), named_(std::move(named)), real_(std::move(real)), device_(device), inode_(inode) {}

HeldFolder::~HeldFolder() {
    forget(named_, this);
    if (real_ != named_) forget(real_, this);
    ::close(fd_);
}

std::shared_ptr<const HeldFolder> HeldFolder::OfFile(const std::string& path) {
    return Open(parentOf(path));
}

std::shared_ptr<const HeldFolder> HeldFolder::Open(const std::string& folder) {
    // A folder a running save or open holds is that one, not what its name leads to by now.
    Registry& r = registry();
    const std::string key = spelled(folder);
    for (auto it = r.scopes.rbegin(); it != r.scopes.rend(); ++it)
        if ((*it)->named() == key || (*it)->real() == key) return *it;
    // Relative to whatever held folder the path lies in: a folder within the one a scope holds is
    // reached through it.
    const AtName at = InFolder(folder);
    // A folder already held under this spelling is shared when the name still leads to that very
    // folder (device and inode): the layers of one folder cost one look, not a descriptor each.
    std::erase_if(r.held, [](const std::weak_ptr<const HeldFolder>& w) { return w.expired(); });
    const auto heldAs = [&](dev_t device, ino_t inode) -> std::shared_ptr<const HeldFolder> {
        for (const std::weak_ptr<const HeldFolder>& w : r.held)
            if (std::shared_ptr<const HeldFolder> same = w.lock();
                same && same->named() == key && same->device() == device && same->inode() == inode)
                return same;
        return nullptr;
    };
    if (r.byPath.count(key) != 0) {
        struct stat now {};
        if (::fstatat(at.dir, at.name.c_str(), &now, 0) == 0 && S_ISDIR(now.st_mode))
            if (std::shared_ptr<const HeldFolder> same = heldAs(now.st_dev, now.st_ino)) return same;
    }
    const int fd = ::openat(at.dir, at.name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    // The name may have come to lead to the held folder between the look and the open.
    if (std::shared_ptr<const HeldFolder> same = heldAs(st.st_dev, st.st_ino)) {
        ::close(fd);
        return same;
    }
    const std::string& named = key;
    const std::string real = realPathOf(fd, folder);
    std::shared_ptr<const HeldFolder> made(new HeldFolder(fd, named, real, st.st_dev, st.st_ino));
    r.held.push_back(made);
    r.byPath[named].push_back(made.get());
    if (real != named) r.byPath[real].push_back(made.get());
    return made;
}

FolderScope::FolderScope(std::shared_ptr<const HeldFolder> folder) : folder_(std::move(folder)) {
    if (folder_) registry().scopes.push_back(folder_);
}

FolderScope::~FolderScope() {
    if (!folder_) return;
    auto& scopes = registry().scopes;
    const auto it = std::find(scopes.rbegin(), scopes.rend(), folder_);
    if (it != scopes.rend()) scopes.erase(std::next(it).base());
}

AtName InFolder(const std::string& path) {
    const Registry& r = registry();
    if (r.byPath.empty() && r.scopes.empty()) return {AT_FDCWD, path, nullptr};
    const std::string name = nameOf(path);
    if (name.empty() || name == "." || name == "..") return {AT_FDCWD, path, nullptr};
    if (const HeldFolder* folder = heldAt(spelled(parentOf(path)))) return {folder->fd(), name, folder};
    return {AT_FDCWD, path, nullptr};
}

std::string HeldRealPath(const std::string& path) {
    const AtName at = InFolder(path);
    if (!at.folder) return {};
    return at.folder->real() == "/" ? "/" + at.name : at.folder->real() + "/" + at.name;
}

int OpenIn(const std::string& path, int flags, mode_t mode) {
    const AtName at = InFolder(path);
    return ::openat(at.dir, at.name.c_str(), flags | O_CLOEXEC, mode);
}

int StatIn(const std::string& path, struct stat& st, bool followLink) {
    const AtName at = InFolder(path);
    return ::fstatat(at.dir, at.name.c_str(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW);
}

int RenameIn(const std::string& from, const std::string& to) {
    const AtName a = InFolder(from), b = InFolder(to);
    return ::renameat(a.dir, a.name.c_str(), b.dir, b.name.c_str());
}

int LinkIn(const std::string& from, const std::string& to) {
    const AtName a = InFolder(from), b = InFolder(to);
    return ::linkat(a.dir, a.name.c_str(), b.dir, b.name.c_str(), 0);
}

int UnlinkIn(const std::string& path) {
    const AtName at = InFolder(path);
    return ::unlinkat(at.dir, at.name.c_str(), 0);
}

int StatFolder(const std::string& folder, struct stat& st) {
    if (const HeldFolder* held = heldAt(spelled(folder.empty() ? std::string(".") : folder)))
        return ::fstat(held->fd(), &st);
    return ::stat(folder.empty() ? "." : folder.c_str(), &st);
}

int OpenFolderOf(const std::string& path) {
    const AtName at = InFolder(path);
    if (at.folder) return ::openat(at.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int OpenFolderForListing(const std::string& folder) {
    const std::string base = folder.empty() ? std::string(".") : folder;
    // Through the held descriptor where base is a held folder.
    if (const HeldFolder* held = heldAt(spelled(base)))
        return ::openat(held->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    const std::string base = folder.empty() ? std::string(".") : folder;
    const int fd = OpenFolderForListing(base);
    std::vector<std::string> names;
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    const std::string prefix = base.back() == '/' ? base : base + "/";
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(prefix + name);
    }
    ::closedir(dir);
    return names;
}

std::string NewWorkName(const std::string& prefix) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    std::string name = prefix.substr(0, 3);
    for (int k = 0; k < 6; ++k)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

std::string MakeWorkFileIn(const std::string& folder, const std::string& prefix, const std::string& ext,
                           int& fd) {
    const std::string base = (folder.empty() ? std::string(".") : folder);
    const std::string tail = ext.empty() ? std::string() : "." + ext;
    for (int attempt = 0; attempt < 256; ++attempt) {
        const std::string path = (base.back() == '/' ? base : base + "/") + NewWorkName(prefix) + tail;
        fd = OpenIn(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (fd >= 0) return path;
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

} // namespace model
