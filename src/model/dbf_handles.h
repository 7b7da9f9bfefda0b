#pragma once
// Internal to the table modules: the open table files and edit copies, kept under the file numbers
// that the layer records hold (DbfFileNum, EditCopyFileNum). A record is a plain value and may be
// copied when layers are reordered; the number is what follows it.
//
// A file is read through a BinaryReader and written through a BinaryWriter. An existing file is
// updated in place; before a read, pending writes are flushed and the reader reopened, so a read
// always sees the last write. A table being created is written to a new file beside its target
// and renamed into place when it is finished.
#include "model/binary_io.h"
#include "model/file_services.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace model::dbfdetail {

class TableFile {
public:
    // An existing file, read and updated in place.
    bool openExisting(const std::string& path);
    // A work file made here, read and updated only through fd (the descriptor that made it, which
    // must stay open while this file is used), never opened again by its name.
    bool openScratch(const std::string& path, int fd);
    // A new file that replaces target when finish() succeeds.
    bool openNew(const std::string& target);

    bool creating() const { return creating_; }
    const std::string& path() const { return path_; }
    std::uint64_t size();

    // Exactly count bytes at offset; false (out untouched) when they are not all there.
    // The same past the read buffer: for scattered small reads (a byte of each long row).
    bool readDirectAt(std::uint64_t offset, void* out, std::size_t count);
    bool readAt(std::uint64_t offset, void* out, std::size_t count);
    // False when the bytes cannot be written. A file that reserves ahead (reserveAhead) first takes
    // room on the disk for them: a buffered write is only handed to the disk later, and a full disk
    // must refuse the write it cannot hold, not lose the rows written before it.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t count);
    // A scratch file (an edit copy) whose length does not matter: room is taken in steps ahead of
    // the writes.
    void reserveAhead() { reserveAhead_ = true; }
    // Flushes pending writes (an existing file) or puts the new file in place; false on failure.
    bool finish();
    // Drops a new file without touching its target.
    void abandon();

private:
    bool flushWrites();
    std::string path_;
    int scratchFd_ = -1; // a work file's own descriptor (openScratch); -1: the file is opened by path_
    bool creating_ = false;
    bool readerStale_ = true;
    bool reserveAhead_ = false;
    std::uint64_t reserved_ = 0; // bytes of the file that have their room on the disk
    BinaryReader in_;
    BinaryWriter out_;
};

struct OpenFile {
    OpenFile() = default;
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    FileNumber number;
    TableFile file;
    bool deleteOnClose = false; // an edit copy: its file goes when it is closed
    // An edit copy is locked (flock) while it is open, so that a later run removes only the copies
    // that a process ended without closing left behind (RemoveStaleEditCopies).
    int lockFd = -1;
};

// Open files by number.
inline std::map<int, std::unique_ptr<OpenFile>> OpenTableFiles;

// Registers an opened file and returns its number (0 when no number is free).
int registerFile(std::unique_ptr<OpenFile> f);
// The file under a number; nullptr when none.
TableFile* fileByNumber(long number);
// Finishes (or abandons) and forgets the file, deleting an edit copy; the result of finish().
bool releaseFile(long number, bool abandonNew);
// Releases every file (new tables abandoned, edit copies deleted).
void releaseAllFiles();

} // namespace model::dbfdetail
