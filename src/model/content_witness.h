#pragma once
// What a file held when a layer read it, taken from the very bytes the open's readers took from it
// (ReadDigest, gathered while a ReadWitnesses lives): a file's status-change time moves on every
// write, and no program can set it back, but it also moves when the owner or mode changes. Where only
// that time moved, or where the file system keeps times too coarse to show a rewrite (FAT and exFAT
// keep whole seconds), the digest of what the read used, compared with the file's digest now, tells
// another program's rewrite from a chmod, which must never refuse a save.
//
// The digest is the sum of the XXH3 hashes (xxHash) of the file's blocks, each mixed with its place, so
// pieces of a file read in any order, by any thread, add up to the digest of the whole; one stream of
// the whole file would need its bytes in order, which the parse threads do not take them in. No
// cryptographic hash: it tells a file from its earlier self.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace model {

// The digest of the file's bytes now; nullopt when it cannot be read or cancel is set while it is read.
std::optional<std::uint64_t> FileDigest(const std::string& path, const std::atomic<bool>* cancel = nullptr);

// The digest of one file of size bytes, gathered from the pieces readers take from it: the file in
// blocks of ReadDigestBlock bytes (the last one shorter), each hashed once, by whichever reader first
// holds it whole, and the blocks' hashes mixed with their places and added up. Safe to feed from
// several threads at once.
inline constexpr std::size_t ReadDigestBlock = 4096;
class ReadDigest {
public:
    explicit ReadDigest(std::uint64_t size);
    // Bytes the reader took from the file at offset: every block they hold whole is hashed (those
    // beyond the size are ignored).
    void add(std::uint64_t offset, const void* bytes, std::size_t count);
    // The digest of the file as its readers took it: the blocks no reader held whole are read here
    // through fd (an open descriptor of the same file), as long as that is no more than the readers
    // took (or 16 MiB); nullopt when more was left unread (a sparse read of a large table) or it
    // cannot be read.
    std::optional<std::uint64_t> complete(int fd);
    // Every block has been hashed: nothing is left to read.
    bool whole() const { return hashedCount_.load() == blocks_; }
    // False once the open that gathered it has ended: its readers then stop feeding it.
    bool gathering() const { return gathering_.load(std::memory_order_relaxed); }

private:
    friend class ReadWitnesses;
    // The word that holds block b's bit.
    std::atomic<std::uint64_t>& wordOf(std::uint64_t b);
    // Marks block b hashed; false when it was already.
    bool claim(std::uint64_t b);

    const std::uint64_t size_;
    const std::uint64_t blocks_;
    // One bit a block: a file of up to 64 blocks (256 KiB) keeps them in firstWord_, with no
    // allocation; a larger one in words of its own.
    std::atomic<std::uint64_t> firstWord_{0};
    std::unique_ptr<std::atomic<std::uint64_t>[]> words_;
    std::atomic<std::uint64_t> sum_{0};
    std::atomic<std::uint64_t> hashedCount_{0};
    std::atomic<bool> gathering_{true};
};

// While one lives (on the thread that opens a layer), every BinaryReader that joins (joinWitness)
// takes part in its file's ReadDigest, found by the file's identity (device and inode), so that the
// parse threads' own readers of one .shp feed one digest. One at a time.
class ReadWitnesses {
public:
    ReadWitnesses();
    ~ReadWitnesses();
    ReadWitnesses(const ReadWitnesses&) = delete;
    ReadWitnesses& operator=(const ReadWitnesses&) = delete;

    // The digest of the file (device, inode) as the readers took it (ReadDigest::complete); nullopt
    // when no reader opened it while this lived, or it could not be completed.
    std::optional<std::uint64_t> digestOf(std::uint64_t device, std::uint64_t inode);

    // The digest a reader that has opened the regular file (device, inode) of size bytes on fd feeds;
    // nullptr when none is gathering. The reader's descriptor serves the digest's completion while
    // it is open (no descriptor of the gathering's own is made for a file its readers take whole).
    static std::shared_ptr<ReadDigest> join(std::uint64_t device, std::uint64_t inode, int fd,
                                            std::uint64_t size);
    // A reader that joined closes fd: where no other descriptor is kept for the digest and it still
    // lacks blocks, the gathering keeps a descriptor of its own for them.
    static void leave(const std::shared_ptr<ReadDigest>& digest, std::uint64_t device, std::uint64_t inode,
                      int fd);

private:
    struct Entry {
        std::shared_ptr<ReadDigest> digest;
        int own = -1;  // the gathering's own descriptor, made when the last lender closed early
        int lent = -1; // the descriptor of a reader still open
    };
    std::mutex m_;
    std::map<std::pair<std::uint64_t, std::uint64_t>, Entry> files_;
};

// What the stamp of a file keeps of its content: the digest of the bytes its read used (or, for a file
// this program has just written, of the file as written); none when that could not be had, and a save
// then takes any later change of the file's status for another program's write.
class ContentWitness {
public:
    explicit ContentWitness(std::optional<std::uint64_t> digest) : digest_(digest) {}
    std::optional<std::uint64_t> digest() const { return digest_; }

private:
    std::optional<std::uint64_t> digest_;
};

} // namespace model
