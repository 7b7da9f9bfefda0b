#include "model/dbf_handles.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace model::dbfdetail {

namespace {
// Room taken ahead of an edit copy's rows: as much as its writer holds before it writes.
constexpr std::uint64_t kReserveStep = std::uint64_t{64} << 10;
} // namespace

bool TableFile::openExisting(const std::string& path) {
    path_ = path;
    creating_ = false;
    readerStale_ = true;
    if (!in_.open(path)) return false;
    in_.joinWitness();
    return true;
}

bool TableFile::openScratch(const std::string& path, int fd) {
    path_ = path;
    scratchFd_ = fd;
    creating_ = false;
    readerStale_ = true;
    return in_.openDescriptor(fd);
}

bool TableFile::openNew(const std::string& target) {
    path_ = target;
    creating_ = true;
    return out_.open(target);
}

std::uint64_t TableFile::size() {
    if (creating_) return out_.position();
    if (!flushWrites()) return 0;
    if (readerStale_ || !in_.isOpen()) {
        if (!(scratchFd_ >= 0 ? in_.openDescriptor(scratchFd_) : in_.open(path_))) return 0;
        if (scratchFd_ < 0) in_.joinWitness();
        readerStale_ = false;
    }
    return in_.size();
}

bool TableFile::flushWrites() {
    if (creating_ || !out_.isOpen()) return true;
    readerStale_ = true;
    return out_.commit();
}

bool TableFile::readAt(std::uint64_t offset, void* out, std::size_t count) {
    // A table being created is write-only until it is in place.
    if (creating_) return false;
    if (size() < offset + count) return false;
    in_.seek(offset);
    return in_.read(out, count) == count;
}

bool TableFile::readDirectAt(std::uint64_t offset, void* out, std::size_t count) {
    if (creating_) return false;
    if (size() < offset + count) return false;
    return in_.readDirect(offset, out, count) == count;
}

bool TableFile::writeAt(std::uint64_t offset, const void* data, std::size_t count) {
    if (!out_.isOpen()) {
        if (creating_ ||
            !(scratchFd_ >= 0 ? out_.openInPlaceDescriptor(scratchFd_, path_) : out_.openInPlace(path_)))
            return false;
    }
    if (reserveAhead_ && offset + count > reserved_) {
        // A step of room at a time; on a nearly full disk, at least the room this write needs.
        const std::uint64_t end = offset + count;
        const std::uint64_t step = std::max(end, reserved_ + kReserveStep);
        if (out_.reserve(step))
            reserved_ = step;
        else if (out_.reserve(end))
            reserved_ = end;
        else
            return false;
    }
    // The reader's idea of the file size is out of date once anything is written.
    readerStale_ = true;
    out_.seek(offset);
    out_.write(data, count);
    return !out_.failed();
}

bool TableFile::finish() {
    if (!out_.isOpen()) return true;
    bool ok = out_.commit();
    readerStale_ = true;
    return ok;
}

void TableFile::abandon() {
    if (creating_)
        out_.abandon();
    else if (out_.isOpen())
        out_.commit();
    in_.close();
}

int registerFile(std::unique_ptr<OpenFile> f) {
    try {
        f->number = FileNumber::take();
    } catch (const std::exception&) {
        return 0;
    }
    int n = f->number.number();
    OpenTableFiles[n] = std::move(f);
    return n;
}

TableFile* fileByNumber(long number) {
    auto it = OpenTableFiles.find(static_cast<int>(number));
    return it == OpenTableFiles.end() ? nullptr : &it->second->file;
}

bool releaseFile(long number, bool abandonNew) {
    auto it = OpenTableFiles.find(static_cast<int>(number));
    if (it == OpenTableFiles.end()) return true;
    bool ok = true;
    if (abandonNew && it->second->file.creating())
        it->second->file.abandon();
    else
        ok = it->second->file.finish();
    // An edit copy goes while its lock is still held.
    if (it->second->deleteOnClose) DeleteFileIfExists(it->second->file.path());
    OpenTableFiles.erase(it);
    return ok;
}

OpenFile::~OpenFile() {
    if (lockFd >= 0) ::close(lockFd);
}

void releaseAllFiles() {
    while (!OpenTableFiles.empty())
        releaseFile(OpenTableFiles.begin()->first, true);
}

} // namespace model::dbfdetail
