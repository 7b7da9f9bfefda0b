#include "model/shape_file_sets.h"

#include "model/binary_io.h"
#include "model/file_kinds.h"
#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/held_folder.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/save_failure.h"
#include "model/shapefile_format.h"
#include "model/side_file.h"
#include "platform/text_codec.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace model {

namespace fs = std::filesystem;

namespace {

// The extensions of a layer's own files, in the order they are replaced.
constexpr std::array<const char*, 3> LayerFileExts{"shp", "dbf", "shx"};

// What other programs keep beside a set and read with it: projection and code page, spatial and
// attribute indexes, metadata. None of them describes a set built anew.
constexpr const char* SideFileExts[] = {"prj", "cpg", "qpj", "sbn", "sbx", "qix", "fbn",
                                        "fbx", "ain", "aih", "atx", "ixs", "mxs", "shp.xml"};

// The existing files of the set of shp with extension ext, in any letter case.
std::string existingSibling(const std::string& shp, const std::string& ext) {
    const std::string found = findSiblingFile(shp, ext);
    return FileExists(found) ? found : std::string();
}

} // namespace

namespace {

// Removes the indexes with extensions exts beside file (and beside the file its link points to) and
// logs "Removed the out-of-date <what> <names>".
void removeIndexes(const std::string& file, const std::vector<const char*>& exts, const std::string& what) {
    // A file reached through a link was written where the link points: the index that other
    // programs read with it lies beside that file, and is as out of date as one beside the link.
    const std::string& shp = file;
    std::vector<std::string> sets{shp};
    std::error_code ec;
    if (const std::string target = ReplacedFile(shp); target != shp) sets.push_back(target);
    std::string removed;
    for (const std::string& set : sets)
        for (const char* ext : exts) {
            const std::string found = existingSibling(set, ext);
            if (found.empty()) continue;
            if (UnlinkIn(found) != 0) continue;
            // Beside the link the name says enough; beside its target the folder is another.
            removed +=
                (removed.empty() ? "" : ", ") + (set == shp ? fs::path(found).filename().string() : found);
        }
    if (!removed.empty()) LogMessage("Removed the out-of-date " + what + " " + removed);
}

// Copies the side file from (a .prj or .cpg of the source) to to only when it reads as that kind: a
// link beside a layer may lead anywhere (a private key), and its text must not travel into a new set.
void copySideFileOfKind(const std::string& from, const std::string& to, const std::string& ext) {
    std::string text;
    if (ReadSideFile(from, std::size_t{1} << 20, text) != SideFileRead::Read) return;
    platform::CodePage page = platform::CodePage::Windows1252;
    const bool fits = ext == "prj"
                          ? ReadsAsPrj(text)
                          : text.size() <= 4096 && platform::codePageOfCpg(text.substr(0, 256), page) &&
                                platform::codePageKnown(page);
    if (!fits) {
        LogMessage(" *** The file " + platform::visibleText(from) + " does not read as a ." + ext +
                   "; it was not copied beside " + platform::visibleText(to) + " *** ");
        return;
    }
    BinaryWriter out;
    if (!out.open(to)) return;
    out.bytes(text);
    if (out.failed()) {
        out.abandon();
        return;
    }
    out.commit();
}

} // namespace

void RemoveSpatialIndexes(const std::string& shp) {
    removeIndexes(shp, {std::begin(SpatialIndexExts), std::end(SpatialIndexExts)}, "spatial index");
}

void RemoveAttributeIndexes(const std::string& dbf) {
    // GDAL's attribute index of the table's fields: it would hide edited and added rows from its queries.
    removeIndexes(dbf, {"idm", "ind"}, "attribute index");
}

void ReplaceSideFiles(const std::string& source, const std::string& dest) {
    // A set written over itself keeps its own .prj and .cpg.
    std::error_code ec;
    const std::string sourceShp = findSiblingFile(source, "shp"), destShp = findSiblingFile(dest, "shp");
    const bool sameSet =
        ChangeFileExt(source, "") == ChangeFileExt(dest, "") ||
        (FileExists(sourceShp) && FileExists(destShp) && fs::equivalent(sourceShp, destShp, ec));
    for (const char* ext : SideFileExts) {
        if (sameSet && (std::string(ext) == "prj" || std::string(ext) == "cpg")) continue;
        const std::string found = existingSibling(dest, ext);
        // A name that differs from the source's only in letter case finds the source's own file.
        const std::string own = existingSibling(source, ext);
        if (!own.empty() && !found.empty() && fs::equivalent(own, found, ec)) continue;
        if (!found.empty()) DeleteFileIfExists(found);
    }
    for (const char* ext : {"prj", "cpg"}) {
        const std::string from = existingSibling(source, ext);
        if (!sameSet && !from.empty()) copySideFileOfKind(from, ChangeFileExt(dest, ext), ext);
    }
}

std::string TemporaryFileSet::file(const char* ext) const {
    return ChangeFileExt(shp, ext);
}

void TemporaryFileSet::discard() const {
    if (shp.empty()) return;
    for (const char* ext : LayerFileExts)
        DeleteFileIfExists(file(ext));
    DeleteFileIfExists(placeholder);
}

namespace {

// Marks the placeholder as a set's and locks it for as long as the returned lock lives, through fd,
// the descriptor that made it (never its name, which another user may have swapped for a link).
std::shared_ptr<const int> lockPlaceholder(const std::string& placeholder, int fd) {
    if (fd < 0) return nullptr;
    const std::size_t n = sizeof TemporarySetMark - 1;
    if (::flock(fd, LOCK_EX) != 0 || ::write(fd, TemporarySetMark, n) != static_cast<ssize_t>(n)) {
        NoteFileError(errno, placeholder, false);
        ::close(fd);
        return nullptr;
    }
    // While the reservation lives, the set's files are written by their names (PlaceWorkFile).
    const std::string stem = ChangeFileExt(placeholder, "");
    HoldWorkSet(stem);
    return std::shared_ptr<const int>(new int(fd), [stem](const int* p) {
        ReleaseWorkSet(stem);
        ::close(*p);
        delete p;
    });
}

} // namespace

bool ReserveTemporaryFileSet(const std::string& folder, TemporaryFileSet& out) {
    const std::string where = folder.empty() ? "." : folder;
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = -1;
        const std::string placeholder = MakeTempFile(where, "qvx", "tmp", fd);
        if (placeholder.empty()) {
            NoteFileError(errno, where, true);
            return false;
        }
        TemporaryFileSet files{placeholder, ChangeFileExt(placeholder, "shp"), nullptr};
        if (std::none_of(LayerFileExts.begin(), LayerFileExts.end(),
                         [&](const char* ext) { return FileExists(files.file(ext)); })) {
            files.lock = lockPlaceholder(placeholder, fd);
            if (!files.lock) {
                DeleteFileIfExists(placeholder);
                return false;
            }
            out = files;
            return true;
        }
        ::close(fd);
        DeleteFileIfExists(placeholder);
    }
    return false;
}

bool FileSetComplete(const std::string& shp, long features, long records) {
    BinaryReader s, x, d;
    if (!s.open(shp) || !x.open(ChangeFileExt(shp, "shx")) || !d.open(ChangeFileExt(shp, "dbf")))
        return false;
    const auto be32At = [](BinaryReader& in, std::uint64_t at) {
        in.seek(at);
        return in.i32be();
    };
    if (be32At(s, 0) != ShapeFileCode || static_cast<std::uint64_t>(be32At(s, 24)) * 2 != s.size())
        return false;
    const std::uint64_t shxSize = ShapeHeaderBytes + 8 * static_cast<std::uint64_t>(features);
    if (be32At(x, 0) != ShapeFileCode || x.size() != shxSize ||
        static_cast<std::uint64_t>(be32At(x, 24)) * 2 != shxSize)
        return false;
    if (d.size() < 12) return false;
    d.seek(4);
    const std::uint64_t rows = static_cast<std::uint32_t>(d.i32());
    const std::uint16_t headerLength = d.u16();
    const std::uint16_t recordLength = d.u16();
    return rows == static_cast<std::uint64_t>(records) && d.size() >= headerLength + rows * recordLength;
}

bool ReplaceLayerFileSet(const std::string& layerPath, const TemporaryFileSet& files) {
    std::vector<FileReplacement> moves;
    for (const char* ext : LayerFileExts)
        moves.push_back({files.file(ext), findSiblingFile(layerPath, ext)});
    // The old records' index goes before the renames, so that a save killed after its commit leaves none.
    if (!ReplaceFilesTogether(moves, findSiblingFile(layerPath, "shp"))) return false;
    RemoveSpatialIndexes(findSiblingFile(layerPath, "shp"));
    return true;
}

} // namespace model
