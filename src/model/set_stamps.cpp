#include "model/set_stamps.h"

#include "model/content_witness.h"
#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/held_folder.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/shape_types.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace model {

namespace {

// The file a write of path changes, spelled one way for every caller.
std::string canonicalTarget(const std::string& path) {
    // In a folder a layer's open holds: that folder's real path, whatever path's names lead to now
    // (a link as the file itself is still followed to its file).
    struct stat st {};
    if (const std::string held = HeldRealPath(path); !held.empty())
        return StatIn(path, st, false) == 0 && S_ISLNK(st.st_mode) ? ReplacedFile(path) : held;
    std::error_code ec;
    const std::filesystem::path p =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : p.string();
}

// A stamp a layer keeps, with the witness of the file's content: the digest of the bytes the open's
// readers took from it where reads gathers them, else of the file as it is now (one this program has
// just written, an image read by its decoder).
FileStamp witnessed(FileStamp s, ReadWitnesses* reads = nullptr) {
    if (!s.exists) return s;
    s.witness = std::make_shared<const ContentWitness>(reads ? reads->digestOf(s.device, s.inode)
                                                             : FileDigest(s.path));
    return s;
}

// Times in whole seconds or coarser, status change kept as modification (FAT, exFAT, SMB shares, and
// disks reached through FUSE, whose times are whatever the disk keeps): a rewrite within the second of
// the read moves neither, and only the content can tell.
bool coarseTimes(const FileStamp& s) {
    if (s.mtimeNs % 1'000'000'000 == 0 && s.ctimeNs % 1'000'000'000 == 0) return true;
    struct statfs fs {};
    if (::statfs(s.path.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44:     // FAT
    case 0x2011BAB0: // exFAT
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x517B:     // SMB
    case 0x65735546: // FUSE
        return true;
    default:
        return false;
    }
}

// The file is what was stamped: the same file, size and modification time, and where only its status
// changed (a chmod, a chown, or a rewrite that put size and time back) or the times cannot show a
// rewrite, the same content.
bool unchangedSince(const FileStamp& was) {
    const FileStamp now = CurrentStamp(was.path);
    if (!(now == was)) return false;
    if (!now.exists || (now.ctimeNs == was.ctimeNs && !coarseTimes(now))) return true;
    if (!was.witness) return false;
    const std::optional<std::uint64_t> before = was.witness->digest();
    return before && FileDigest(was.path) == before;
}

} // namespace

FileStamp CurrentStamp(const std::string& path) {
    FileStamp s;
    s.path = canonicalTarget(path);
    struct stat st {};
    if (StatIn(s.path, st, true) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return s;
}

std::vector<FileStamp> ShapeSetStamps(const std::string& path) {
    std::vector<FileStamp> stamps;
    for (const char* ext : {"shp", "shx", "dbf"})
        stamps.push_back(CurrentStamp(findSiblingFile(path, ext)));
    return stamps;
}

void StampLayerFilesReadSince(long i, const std::vector<FileStamp>& beforeRead, ReadWitnesses& reads) {
    if (!IsLayerSlot(i)) return;
    LayerRecord& r = LayerTable[i];
    r.LoadedFiles.clear();
    for (const char* ext : {"shp", "shx", "dbf"})
        r.LoadedFiles.push_back(witnessed(CurrentStamp(findSiblingFile(r.Path, ext)), &reads));
    std::vector<FileStamp>& now = r.LoadedFiles;
    if (now.size() != beforeRead.size()) return;
    for (std::size_t k = 0; k < now.size(); ++k) {
        // A file the open itself made (a default table) was no file of anybody's before.
        if (!beforeRead[k].exists) continue;
        if (now[k] == beforeRead[k]) {
            // Only its status changed while it was read (a chmod, or a rewrite that put size and time
            // back): the next save compares the content the read took with the file's then.
            now[k].ctimeNs = std::min(now[k].ctimeNs, beforeRead[k].ctimeNs);
            continue;
        }
        // Another program wrote the set while it was read: what the layer holds may be part old and
        // part new, and no save may write it over either.
        now[k] = beforeRead[k];
        // The layer's name is not yet set while its open runs: the file names it.
        LogMessage(" *** Layer " + platform::visibleText(GetFileTitle(LayerTable[i].Path)) + " : " +
                   platform::visibleText(beforeRead[k].path) +
                   " was changed by another program while it was read; a save is refused until the layer "
                   "is opened again *** ");
        return;
    }
}

namespace {

// The files of layer i's set in the order their stamps are kept: an image and its world file, or the
// .shp, .shx and .dbf.
std::vector<std::string> layerFiles(const LayerRecord& r) {
    if (r.Shape.WorkShapeType == ShapeTypeCode::RasterImage) {
        const std::string world = findWorldFile(r.Path);
        return {r.Path, world.empty() ? GetWorldFilePath(r.Path) : world};
    }
    std::vector<std::string> files;
    for (const char* ext : {"shp", "shx", "dbf"})
        files.push_back(findSiblingFile(r.Path, ext));
    return files;
}

} // namespace

void StampLayerFiles(long i) {
    if (!IsLayerSlot(i)) return;
    LayerRecord& r = LayerTable[i];
    r.LoadedFiles.clear();
    for (const std::string& file : layerFiles(r))
        r.LoadedFiles.push_back(witnessed(CurrentStamp(file)));
}

std::string ChangedLayerFile(long i) {
    if (!IsLayerSlot(i)) return {};
    const LayerRecord& r = LayerTable[i];
    // The layer's names lead where its open read (a folder link pointed elsewhere since would have the
    // save write over a set the layer never read), and what is there is what it read.
    const std::vector<std::string> files = layerFiles(r);
    for (std::size_t k = 0; k < r.LoadedFiles.size(); ++k) {
        const FileStamp& was = r.LoadedFiles[k];
        if (k < files.size() && was.exists && canonicalTarget(files[k]) != was.path) return files[k];
        if (!unchangedSince(was)) return was.path;
    }
    return {};
}

std::string ChangedStampedFile(const std::string& path) {
    const std::string target = canonicalTarget(path);
    for (long i = 1; i <= LayerCount; ++i) {
        if (!IsLayerSlot(i)) continue;
        for (const FileStamp& s : LayerTable[i].LoadedFiles) {
            if (s.path != target) continue;
            // A file gone since holds nothing of anybody's that a new one would write over.
            if (CurrentStamp(target).exists && !unchangedSince(s)) return target;
        }
    }
    return {};
}

bool IsStampedFile(std::uint64_t device, std::uint64_t inode) {
    for (long i = 1; i <= LayerCount; ++i) {
        if (!IsLayerSlot(i)) continue;
        for (const FileStamp& s : LayerTable[i].LoadedFiles)
            if (s.exists && s.device == device && s.inode == inode) return true;
    }
    return false;
}

void RestampFile(const std::string& path) {
    const std::string target = canonicalTarget(path);
    for (long i = 1; i <= LayerCount; ++i) {
        if (!IsLayerSlot(i)) continue;
        for (FileStamp& s : LayerTable[i].LoadedFiles)
            if (s.path == target) s = witnessed(CurrentStamp(target));
    }
}

} // namespace model
