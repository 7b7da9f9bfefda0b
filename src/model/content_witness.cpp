/*
 * Builds a 64-bit digest of a file from pieces that arrive in any order. Readers join to get the
 * ReadDigest shared by all readers of the same device and inode, feed it through add, and leave
 * before closing their descriptor. digestOf then has complete read the blocks nobody held whole.
 * FileDigest runs the same arithmetic over the file from start to end, so its result can be
 * compared with a gathered one.
 */
#include "model/content_witness.h"

#include "model/binary_io.h"

// The library's dispatching entry points stand in for the plain ones (XXH3_64bits is XXH3_64bits_dispatch).
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace model {

namespace {

constexpr std::uint64_t kPlace = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMix = 0xBF58476D1CE4E5B9ull;
// Must stay a multiple of ReadDigestBlock (now 256 blocks): FileDigest's chunks would otherwise
// cut blocks in two, and add would hash neither half.
constexpr std::size_t kChunk = std::size_t{1} << 20;

// A value mixed with a key: the 128-bit product with an odd constant folded to 64 bits.
inline std::uint64_t mixed(std::uint64_t value, std::uint64_t key) {
    const unsigned __int128 r = static_cast<unsigned __int128>(value ^ key) * kMix;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

// The hash of one block: XXH3 through the library's dispatch, which picks the widest vector unit the
// processor has. Unseeded: a seed would make the library derive a secret of its own for every block,
// and the block's place is mixed in afterwards instead.
inline std::uint64_t blockHash(const unsigned char* p, std::size_t n) {
    return XXH3_64bits(p, n);
}

// The size is mixed in twice, the second time complemented: an empty file has sum 0 and size 0,
// for which the inner mix gives 0 but the outer one does not.
std::uint64_t finalDigest(std::uint64_t sum, std::uint64_t size) {
    return mixed(mixed(sum, size), ~size);
}

// The process's one gatherer (ReadWitnesses), or null.
std::atomic<ReadWitnesses*> gathering{nullptr};

} // namespace

// The block count rounds up: 10000 bytes make 3 blocks, the last of 1808 bytes. With 65 blocks or
// more, words is at least 2 and the bits move to the array.
ReadDigest::ReadDigest(std::uint64_t size)
    : size_(size), blocks_((size + ReadDigestBlock - 1) / ReadDigestBlock) {
    const std::uint64_t words = (blocks_ + 63) / 64;
    if (words > 1) {
        words_.reset(new std::atomic<std::uint64_t>[static_cast<std::size_t>(words)]);
        for (std::uint64_t w = 0; w < words; ++w)
            words_[static_cast<std::size_t>(w)].store(0, std::memory_order_relaxed);
    }
}

std::atomic<std::uint64_t>& ReadDigest::wordOf(std::uint64_t b) {
    return words_ ? words_[static_cast<std::size_t>(b / 64)] : firstWord_;
}

// fetch_or returns the word as it was before, so of several threads with the same block just one
// sees the bit clear and adds the hash. A block added twice would spoil the sum.
bool ReadDigest::claim(std::uint64_t b) {
    const std::uint64_t bit = std::uint64_t{1} << (b % 64);
    return (wordOf(b).fetch_or(bit, std::memory_order_relaxed) & bit) == 0;
}

// Rounds the start up to a block boundary. With offset 1000, count 10000 and size 20000 the piece
// ends at 11000: block 1 (4096 to 8192) is hashed, while block 0 and block 2 (to 12288) are held
// only in part and stay unclaimed for another reader or for complete.
void ReadDigest::add(std::uint64_t offset, const void* bytes, std::size_t count) {
    if (offset >= size_ || count == 0) return;
    const std::uint64_t end = std::min<std::uint64_t>(size_, offset + count);
    const auto* base = static_cast<const unsigned char*>(bytes);
    std::uint64_t sum = 0, hashed = 0;
    // The blocks the piece holds whole; the file's last block ends where the file does.
    for (std::uint64_t b = (offset + ReadDigestBlock - 1) / ReadDigestBlock; b < blocks_; ++b) {
        const std::uint64_t from = b * ReadDigestBlock;
        const std::uint64_t to = std::min<std::uint64_t>(from + ReadDigestBlock, size_);
        if (to > end) break;
        if (!claim(b)) continue;
        // The sum wraps modulo 2^64 and does not depend on order; the place in the key is what
        // makes two swapped blocks show. Counting places from 1 gives block 0 a nonzero key too.
        sum +=
            mixed(blockHash(base + (from - offset), static_cast<std::size_t>(to - from)), (b + 1) * kPlace);
        ++hashed;
    }
    if (hashed > 0) {
        sum_.fetch_add(sum, std::memory_order_relaxed);
        hashedCount_.fetch_add(hashed, std::memory_order_relaxed);
    }
}

std::optional<std::uint64_t> ReadDigest::complete(int fd) {
    const std::uint64_t taken = hashedCount_.load() * ReadDigestBlock;
    const std::uint64_t left = (blocks_ - hashedCount_.load()) * ReadDigestBlock;
    // Up to 16 MiB may always be read here. Beyond that, a 100 MiB file with 60 MiB hashed is
    // completed, but one with 40 MiB hashed is given up.
    if (left > std::max<std::uint64_t>(taken, std::uint64_t{16} << 20)) return std::nullopt;
    std::vector<unsigned char> block(ReadDigestBlock);
    for (std::uint64_t b = 0; b < blocks_ && !whole(); ++b) {
        if (wordOf(b).load(std::memory_order_relaxed) & (std::uint64_t{1} << (b % 64))) continue;
        const std::uint64_t from = b * ReadDigestBlock;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(ReadDigestBlock, size_ - from));
        std::size_t got = 0;
        // pread may return fewer bytes than asked, and it leaves the file position alone, which
        // matters when fd belongs to a reader still using it. A result of 0 means the file now
        // ends before size_, so there is no digest.
        while (got < n) {
            const ssize_t r =
                fd < 0 ? -1 : ::pread(fd, block.data() + got, n - got, static_cast<off_t>(from + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return std::nullopt;
            got += static_cast<std::size_t>(r);
        }
        add(from, block.data(), n);
    }
    // add claims a block before it counts it, so a block another thread is still hashing leaves
    // the count short here.
    if (hashedCount_.load() != blocks_) return std::nullopt;
    return finalDigest(sum_.load(), size_);
}

std::optional<std::uint64_t> FileDigest(const std::string& path, const std::atomic<bool>* cancel) {
    BinaryReader in;
    if (!in.open(path)) return std::nullopt;
    const std::uint64_t size = in.size();
    ReadDigest digest(size);
    std::vector<unsigned char> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size)));
    for (std::uint64_t at = 0; at < size; at += chunk.size()) {
        if (cancel && cancel->load()) return std::nullopt;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - at));
        if (in.readDirect(at, chunk.data(), n) != n) return std::nullopt;
        digest.add(at, chunk.data(), n);
    }
    // No descriptor is needed: the chunks covered every block, so complete has nothing to read.
    return digest.complete(-1);
}

ReadWitnesses::ReadWitnesses() {
    gathering.store(this);
}

ReadWitnesses::~ReadWitnesses() {
    // Cleared first, so that later joins find no gatherer. Readers may hold their digest longer
    // through the shared pointer; lent descriptors are theirs to close.
    gathering.store(nullptr);
    for (auto& [key, entry] : files_) {
        entry.digest->gathering_.store(false, std::memory_order_relaxed);
        if (entry.own >= 0) ::close(entry.own);
    }
}

std::optional<std::uint64_t> ReadWitnesses::digestOf(std::uint64_t device, std::uint64_t inode) {
    // Held through the whole completion: leave waits on the same lock, so a reader that calls it
    // before closing cannot close the lent descriptor during the reads.
    const std::lock_guard lock(m_);
    const auto found = files_.find({device, inode});
    if (found == files_.end()) return std::nullopt;
    const Entry& entry = found->second;
    return entry.digest->complete(entry.own >= 0 ? entry.own : entry.lent);
}

std::shared_ptr<ReadDigest> ReadWitnesses::join(std::uint64_t device, std::uint64_t inode, int fd,
                                                std::uint64_t size) {
    ReadWitnesses* w = gathering.load();
    if (!w || fd < 0) return nullptr;
    const std::lock_guard lock(w->m_);
    Entry& e = w->files_[{device, inode}];
    if (!e.digest) e.digest = std::make_shared<ReadDigest>(size);
    if (e.own < 0 && e.lent < 0) e.lent = fd;
    return e.digest;
}

void ReadWitnesses::leave(const std::shared_ptr<ReadDigest>& digest, std::uint64_t device,
                          std::uint64_t inode, int fd) {
    ReadWitnesses* w = gathering.load();
    if (!w || !digest || !digest->gathering()) return;
    const std::lock_guard lock(w->m_);
    const auto found = w->files_.find({device, inode});
    // Only the reader whose descriptor is lent has anything to hand over. Comparing the digest
    // rejects one that came from an earlier gatherer.
    if (found == w->files_.end() || found->second.digest != digest || found->second.lent != fd) return;
    Entry& e = found->second;
    e.lent = -1;
    // Needs fd still open. The duplicate outlives the reader's close; if it fails, own stays
    // negative, and digestOf can then succeed only if the remaining blocks arrive from other
    // readers.
    if (!digest->whole() && e.own < 0) e.own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

} // namespace model
