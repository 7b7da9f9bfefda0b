#include "model/binary_io.h"

#include "model/content_witness.h"
#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/held_folder.h"
#include "model/save_failure.h"
#include "model/set_stamps.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace model {

static_assert(std::endian::native == std::endian::little, "the binary formats assume a little-endian host");

namespace {
template <typename T> T byteSwapped(T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(b[i], b[sizeof(T) - 1 - i]);
    std::memcpy(&v, b, sizeof(T));
    return v;
}

// A regular file opened by its name (in the folder its layer's open holds, where one is held), its
// status in st; -1 for anything else. Opened without waiting, so that a pipe put under the name
// never blocks, then made blocking again.
int openRegular(const std::string& path, int flags, struct stat& st) {
    const int fd = OpenIn(path, flags | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads up to count bytes at offset, again after a signal or a short read; stops at the file's end
// or a failure. Returns the bytes read.
std::size_t preadFully(int fd, unsigned char* dst, std::size_t count, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, dst + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}
// preadFully for a reader whose bytes feed a digest: the file comes in pieces into a small buffer
// that stays in the cache, is hashed there and copied to dst. (Read straight into dst and hashed
// there, each of a layer's pages cost two faults on this kind of virtual machine: one when the
// kernel wrote it, one at its first touch from user mode.) Each piece starts at a digest block and
// holds whole blocks (up to the file's end, size), reaching out to the whole blocks the bytes asked
// for lie in: a block split between two reads (consecutive pieces of a large record) is hashed by
// the first of them, not read again, alone, when the digest is completed after the parse; and a read
// of the parse's usual size (128 KiB at any place) is one piece.
std::size_t preadWitnessed(int fd, unsigned char* dst, std::size_t count, std::uint64_t offset,
                           std::uint64_t size, ReadDigest& digest) {
    constexpr std::size_t kPiece = (std::size_t{128} << 10) + 2 * ReadDigestBlock;
    static_assert(kPiece % ReadDigestBlock == 0);
    thread_local std::unique_ptr<unsigned char[]> piece(new unsigned char[kPiece]);
    const std::uint64_t end = offset + count; // at most size
    const std::uint64_t blocksEnd =
        std::min<std::uint64_t>(size, (end + ReadDigestBlock - 1) / ReadDigestBlock * ReadDigestBlock);
    std::size_t got = 0;
    for (std::uint64_t at = offset / ReadDigestBlock * ReadDigestBlock; at < end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(blocksEnd - at, kPiece));
        const std::size_t n = preadFully(fd, piece.get(), want, at);
        digest.add(at, piece.get(), n);
        // The part of the piece the caller asked for.
        const std::uint64_t from = std::max(at, offset);
        const std::uint64_t to = std::min(at + n, end);
        if (to > from) {
            std::memcpy(dst + (from - offset), piece.get() + (from - at),
                        static_cast<std::size_t>(to - from));
            got += static_cast<std::size_t>(to - from);
        }
        if (n < want) break;
        at += n;
    }
    return got;
}
} // namespace

// The stdio buffer of every file read or written here.
constexpr std::size_t kStreamBuffer = std::size_t{64} << 10;
// The least direct read that feeds a reader's witness (joinWitness).
constexpr std::size_t kWitnessedDirectRead = std::size_t{4} << 10;

// ---------------------------------------------------------------- reader

BinaryReader::BinaryReader(std::vector<std::uint8_t> bytes)
    : fromMemory_(true), memory_(std::move(bytes)), size_(memory_.size()) {}

BinaryReader::~BinaryReader() {
    close();
}

BinaryReader::BinaryReader(BinaryReader&& other) noexcept {
    *this = std::move(other);
}

BinaryReader& BinaryReader::operator=(BinaryReader&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
        witness_ = std::move(other.witness_);
        device_ = std::exchange(other.device_, 0);
        inode_ = std::exchange(other.inode_, 0);
        buffer_ = std::move(other.buffer_);
        bufferStart_ = std::exchange(other.bufferStart_, 0);
        bufferLength_ = std::exchange(other.bufferLength_, 0);
        fromMemory_ = std::exchange(other.fromMemory_, false);
        memory_ = std::move(other.memory_);
        size_ = std::exchange(other.size_, 0);
        pos_ = std::exchange(other.pos_, 0);
        overrun_ = std::exchange(other.overrun_, false);
    }
    return *this;
}

bool BinaryReader::open(const std::string& path) {
    close();
    struct stat st {};
    const int fd = openRegular(path, O_RDONLY, st);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        ::close(fd);
        return false;
    }
    if (!buffer_) buffer_ = std::make_unique<unsigned char[]>(kStreamBuffer);
    bufferStart_ = 0;
    bufferLength_ = 0;
    size_ = static_cast<std::uint64_t>(st.st_size);
    device_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
    pos_ = 0;
    overrun_ = false;
    return true;
}

bool BinaryReader::openDescriptor(int fd) {
    close();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    file_ = ::fdopen(own, "rb");
    if (!file_) {
        ::close(own);
        return false;
    }
    if (!buffer_) buffer_ = std::make_unique<unsigned char[]>(kStreamBuffer);
    bufferStart_ = 0;
    bufferLength_ = 0;
    size_ = static_cast<std::uint64_t>(st.st_size);
    device_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
    pos_ = 0;
    overrun_ = false;
    return true;
}

void BinaryReader::joinWitness() {
    if (file_) witness_ = ReadWitnesses::join(device_, inode_, ::fileno(file_), size_);
}

ReadDigest* BinaryReader::feeding() {
    if (witness_ && !witness_->gathering()) witness_.reset();
    return witness_.get();
}

void BinaryReader::close() {
    if (file_ && witness_) ReadWitnesses::leave(witness_, device_, inode_, ::fileno(file_));
    if (file_) std::fclose(file_);
    file_ = nullptr;
    witness_.reset();
    fromMemory_ = false;
    memory_.clear();
    size_ = pos_ = 0;
    bufferStart_ = 0;
    bufferLength_ = 0;
}

void BinaryReader::seek(std::uint64_t position) {
    pos_ = position;
}

std::size_t BinaryReader::readDirect(std::uint64_t offset, void* out, std::size_t count) {
    if (!file_) {
        const std::uint64_t kept = pos_;
        pos_ = offset;
        const std::size_t got = read(out, count);
        pos_ = kept;
        return got;
    }
    auto* dst = static_cast<unsigned char*>(out);
    const std::size_t inFile =
        offset < size_ ? static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)) : 0;
    // Scattered small reads (a byte of each long row) leave the rest of the file to the digest's end.
    ReadDigest* digest = inFile >= kWitnessedDirectRead ? feeding() : nullptr;
    const std::size_t got = digest ? preadWitnessed(::fileno(file_), dst, inFile, offset, size_, *digest)
                                   : preadFully(::fileno(file_), dst, inFile, offset);
    if (got < count) {
        std::memset(dst + got, 0, count - got);
        overrun_ = true;
    }
    return got;
}

bool BinaryReader::fill(std::uint64_t position) {
    // From the start of the digest's block that holds position: a buffer then holds whole blocks,
    // which the witness hashes from it (content_witness.h).
    bufferStart_ = position / ReadDigestBlock * ReadDigestBlock;
    bufferLength_ = preadFully(::fileno(file_), buffer_.get(), kStreamBuffer, bufferStart_);
    if (bufferLength_ > 0)
        if (ReadDigest* digest = feeding()) digest->add(bufferStart_, buffer_.get(), bufferLength_);
    return bufferLength_ > position - bufferStart_;
}

std::size_t BinaryReader::read(void* out, std::size_t count) {
    auto* dst = static_cast<unsigned char*>(out);
    const std::size_t available =
        pos_ < size_ ? static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - pos_)) : 0;
    std::size_t got = 0;
    if (available > 0) {
        if (fromMemory_) {
            std::memcpy(dst, memory_.data() + pos_, available);
            got = available;
        } else if (file_) {
            while (got < available) {
                const std::uint64_t at = pos_ + got;
                if (at < bufferStart_ || at >= bufferStart_ + bufferLength_) {
                    // A read of at least a buffer goes straight to its destination.
                    if (available - got >= kStreamBuffer) {
                        const std::size_t direct = readDirect(at, dst + got, available - got);
                        got += direct;
                        break;
                    }
                    if (!fill(at)) break;
                }
                const std::size_t offset = static_cast<std::size_t>(at - bufferStart_);
                const std::size_t n = std::min(available - got, bufferLength_ - offset);
                std::memcpy(dst + got, buffer_.get() + offset, n);
                got += n;
            }
        }
    }
    if (got < count) {
        std::memset(dst + got, 0, count - got);
        overrun_ = true;
    }
    pos_ += count;
    return got;
}

std::uint8_t BinaryReader::u8() {
    std::uint8_t v;
    read(&v, 1);
    return v;
}

#define VEXIL_READ_LE(name, type)                                                                            \
    type BinaryReader::name() {                                                                              \
        type v;                                                                                              \
        read(&v, sizeof v);                                                                                  \
        return v;                                                                                            \
    }
#define VEXIL_READ_BE(name, type)                                                                            \
    type BinaryReader::name() {                                                                              \
        type v;                                                                                              \
        read(&v, sizeof v);                                                                                  \
        return byteSwapped(v);                                                                               \
    }
VEXIL_READ_LE(i16, std::int16_t)
VEXIL_READ_LE(u16, std::uint16_t)
VEXIL_READ_LE(i32, std::int32_t)
VEXIL_READ_LE(u32, std::uint32_t)
VEXIL_READ_LE(f32, float)
VEXIL_READ_LE(f64, double)
VEXIL_READ_BE(i16be, std::int16_t)
VEXIL_READ_BE(u16be, std::uint16_t)
VEXIL_READ_BE(i32be, std::int32_t)
VEXIL_READ_BE(u32be, std::uint32_t)
VEXIL_READ_BE(f64be, double)
#undef VEXIL_READ_LE
#undef VEXIL_READ_BE

std::string BinaryReader::bytes(std::size_t count) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, remaining()));
    std::string s(n, '\0');
    read(s.data(), n);
    if (n < count) {
        overrun_ = true;
        pos_ += count - n;
    }
    return s;
}

// ---------------------------------------------------------------- writer

BinaryWriter::~BinaryWriter() {
    if (inPlace_) {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    } else {
        abandon();
    }
}

bool BinaryWriter::open(const std::string& target) {
    abandon();
    namespace fs = std::filesystem;
    fs::path folder = fs::path(target).parent_path();
    if (folder.empty()) folder = ".";
    // Made in the folder the layer's open holds, where one is held (held_folder.h).
    int fd = -1;
    const std::string pattern = MakeWorkFileIn(folder.string(), "qvx", "tmp", fd);
    if (pattern.empty()) {
        NoteFileError(errno, folder.string(), true);
        return false;
    }
    (void)::flock(fd, LOCK_EX);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        (void)UnlinkIn(pattern);
        return false;
    }
    useBuffer();
    target_ = target;
    tempPath_ = pattern;
    inPlace_ = false;
    failed_ = false;
    pos_ = 0;
    return true;
}

bool BinaryWriter::openInPlace(const std::string& path) {
    abandon();
    struct stat st {};
    const int fd = openRegular(path, O_RDWR, st);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "r+b");
    if (!file_) {
        ::close(fd);
        return false;
    }
    useBuffer();
    target_ = path;
    tempPath_.clear();
    inPlace_ = true;
    failed_ = false;
    pos_ = 0;
    return true;
}

bool BinaryWriter::openInPlaceDescriptor(int fd, const std::string& path) {
    abandon();
    const int own = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    file_ = ::fdopen(own, "r+b");
    if (!file_) {
        ::close(own);
        return false;
    }
    useBuffer();
    // A descriptor made by dup shares its file position with the others: the writer starts at 0 as
    // one opened by name does (seek leaves out a move to where it believes it stands).
    std::fseek(file_, 0, SEEK_SET);
    target_ = path;
    tempPath_.clear();
    inPlace_ = true;
    failed_ = false;
    pos_ = 0;
    return true;
}

bool BinaryWriter::sync() {
    if (!file_ || failed_) return false;
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) {
        NoteFileError(errno, inPlace_ ? target_ : tempPath_, false);
        failed_ = true;
    }
    return !failed_;
}

bool BinaryWriter::commit() {
    if (!file_) return false;
    bool ok = inPlace_ ? !failed_ && std::fflush(file_) == 0 : sync();
    if (!ok && !failed_) NoteFileError(errno, target_, false);
    // A new file gets the mode the user's own tools give a created file (0666 less the umask), not
    // mkstemp's 0600, set on the descriptor that made it: the name could lead elsewhere by now. A
    // replaced file takes the mode of the file it replaces (ReplaceFilesTogether).
    if (ok && !inPlace_) (void)::fchmod(::fileno(file_), NewFileMode());
    // The lock is held until the file stands under its own name.
    const int lock = inPlace_ ? -1 : ::dup(::fileno(file_));
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    if (inPlace_) {
        inPlace_ = false;
        // The program's own write: a layer that read this file is not to take it for another's.
        RestampFile(target_);
        return ok;
    }
    if (ok) {
        // A file of a work set this process reserved is put there by its name: a link somebody
        // planted under that name is replaced, never followed.
        ok = IsHeldWorkSetFile(target_) ? PlaceWorkFile(tempPath_, target_)
                                        : ReplaceFilesTogether({{tempPath_, target_}});
    }
    if (!ok) (void)UnlinkIn(tempPath_);
    if (lock >= 0) ::close(lock);
    tempPath_.clear();
    return ok;
}

void BinaryWriter::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!inPlace_ && !tempPath_.empty()) (void)UnlinkIn(tempPath_);
    tempPath_.clear();
    inPlace_ = false;
}

void BinaryWriter::seek(std::uint64_t position) {
    // A seek to where the file stands is left out: it would flush the buffer, so that records
    // written one after another in place would each cost a system call.
    if (file_ && position == pos_) return;
    // A seek writes out what the buffer holds: a full disk shows here first, and is said.
    if (!file_ || std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) {
        if (!failed_ && file_) NoteFileError(errno, inPlace_ ? target_ : tempPath_, false);
        failed_ = true;
    }
    pos_ = position;
}

bool BinaryWriter::reserve(std::uint64_t size) {
    if (!file_ || size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
    // A file system that cannot take room ahead is written as before, without it.
    const int error = ::posix_fallocate(::fileno(file_), 0, static_cast<off_t>(size));
    return error == 0 || error == EOPNOTSUPP || error == ENOSYS;
}

void BinaryWriter::useBuffer() {
    if (!buffer_) buffer_ = std::make_unique<char[]>(kStreamBuffer);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kStreamBuffer);
}

void BinaryWriter::write(const void* data, std::size_t count) {
    if (count == 0) return;
    // A writer's file is its own: the stream lock of fwrite would only cost the many small writes.
    if (!file_ || fwrite_unlocked(data, 1, count, file_) != count) {
        if (!failed_ && file_) NoteFileError(errno, inPlace_ ? target_ : tempPath_, false);
        failed_ = true;
    }
    pos_ += count;
}

void BinaryWriter::fill(std::uint8_t byte, std::size_t count) {
    unsigned char block[4096];
    std::memset(block, byte, sizeof block);
    while (count > 0) {
        std::size_t n = std::min(count, sizeof block);
        write(block, n);
        count -= n;
    }
}

#define VEXIL_WRITE_LE(name, type)                                                                           \
    void BinaryWriter::name(type v) {                                                                        \
        write(&v, sizeof v);                                                                                 \
    }
#define VEXIL_WRITE_BE(name, type)                                                                           \
    void BinaryWriter::name(type v) {                                                                        \
        v = byteSwapped(v);                                                                                  \
        write(&v, sizeof v);                                                                                 \
    }
VEXIL_WRITE_LE(i16, std::int16_t)
VEXIL_WRITE_LE(u16, std::uint16_t)
VEXIL_WRITE_LE(i32, std::int32_t)
VEXIL_WRITE_LE(u32, std::uint32_t)
VEXIL_WRITE_LE(f32, float)
VEXIL_WRITE_LE(f64, double)
VEXIL_WRITE_BE(i16be, std::int16_t)
VEXIL_WRITE_BE(u16be, std::uint16_t)
VEXIL_WRITE_BE(i32be, std::int32_t)
VEXIL_WRITE_BE(u32be, std::uint32_t)
VEXIL_WRITE_BE(f64be, double)
#undef VEXIL_WRITE_LE
#undef VEXIL_WRITE_BE

} // namespace model
