#include "model/content_witness.h"

#include "model/binary_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace model {

namespace {

constexpr std::uint64_t kPlace = 0x9E3779B97F4A7C15ull;
constexpr std::size_t kChunk = std::size_t{1} << 20;

// One word's share of the digest: its value mixed with its place (the finaliser of splitmix64, a
// bijection that spreads every bit of its input over the output).
inline std::uint64_t wordShare(std::uint64_t index, std::uint64_t word) {
    std::uint64_t x = word + (index + 1) * kPlace;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// The bits of word index that lie within a file of size bytes.
std::uint8_t fullMask(std::uint64_t index, std::uint64_t size) {
    const std::uint64_t first = index * 8;
    const std::uint64_t inFile = size > first ? std::min<std::uint64_t>(8, size - first) : 0;
    return static_cast<std::uint8_t>((1u << inFile) - 1);
}

std::uint64_t finalDigest(std::uint64_t sum, std::uint64_t size) {
    return wordShare(size, sum ^ size);
}

// The process's one gatherer (ReadWitnesses), or null.
std::atomic<ReadWitnesses*> gathering{nullptr};

} // namespace

void ReadDigest::add(std::uint64_t offset, const void* bytes, std::size_t count) {
    if (offset >= size_ || count == 0) return;
    const std::uint64_t end = std::min<std::uint64_t>(size_, offset + count);
    // The pieces of [offset, end) no reader took before, marked taken at once: a piece is hashed once.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> fresh;
    {
        const std::lock_guard lock(m_);
        std::uint64_t from = offset, to = end;
        auto it = covered_.upper_bound(offset);
        if (it != covered_.begin()) {
            auto before = std::prev(it);
            if (before->second >= offset) {
                it = before;
                from = before->first;
            }
        }
        std::uint64_t at = offset;
        while (it != covered_.end() && it->first <= end) {
            if (it->first > at) fresh.emplace_back(at, it->first);
            at = std::max(at, it->second);
            to = std::max(to, it->second);
            it = covered_.erase(it);
        }
        if (at < end) fresh.emplace_back(at, end);
        covered_[from] = to;
    }
    const auto* base = static_cast<const unsigned char*>(bytes);
    for (const auto& [a, b] : fresh)
        hashPiece(a, base + (a - offset), b - a);
}

void ReadDigest::hashPiece(std::uint64_t start, const unsigned char* bytes, std::uint64_t count) {
    const std::uint64_t end = start + count;
    const std::uint64_t firstWhole = (start + 7) / 8 * 8;
    const std::uint64_t lastWhole = std::max(firstWhole, end / 8 * 8);
    // The head and tail bytes of words this piece holds only in part.
    if (firstWhole > start) {
        const std::uint64_t headEnd = std::min(firstWhole, end);
        addToWord(start / 8, static_cast<unsigned>(start % 8), bytes, static_cast<unsigned>(headEnd - start));
    }
    if (end > lastWhole && lastWhole >= firstWhole && end > firstWhole)
        addToWord(lastWhole / 8, 0, bytes + (lastWhole - start), static_cast<unsigned>(end - lastWhole));
    if (lastWhole <= firstWhole) return;
    // Whole words, in four lanes so that the multiplications overlap.
    const unsigned char* p = bytes + (firstWhole - start);
    std::uint64_t index = firstWhole / 8;
    const std::uint64_t words = (lastWhole - firstWhole) / 8;
    std::uint64_t lane[4] = {0, 0, 0, 0};
    std::uint64_t k = 0;
    for (; k + 4 <= words; k += 4) {
        std::uint64_t w[4];
        std::memcpy(w, p + 8 * k, 32);
        for (int l = 0; l < 4; ++l)
            lane[l] += wordShare(index + k + static_cast<std::uint64_t>(l), w[l]);
    }
    for (; k < words; ++k) {
        std::uint64_t w;
        std::memcpy(&w, p + 8 * k, 8);
        lane[0] += wordShare(index + k, w);
    }
    sum_.fetch_add(lane[0] + lane[1] + lane[2] + lane[3], std::memory_order_relaxed);
}

void ReadDigest::addToWord(std::uint64_t index, unsigned at, const unsigned char* bytes, unsigned count) {
    const std::lock_guard lock(m_);
    Fragment& f = partial_[index];
    for (unsigned k = 0; k < count; ++k) {
        f.word |= static_cast<std::uint64_t>(bytes[k]) << (8 * (at + k));
        f.mask = static_cast<std::uint8_t>(f.mask | (1u << (at + k)));
    }
    if (f.mask == fullMask(index, size_)) {
        sum_.fetch_add(wordShare(index, f.word), std::memory_order_relaxed);
        partial_.erase(index);
    }
}

std::optional<std::uint64_t> ReadDigest::complete(int fd) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;
    std::uint64_t taken = 0, left = 0;
    {
        const std::lock_guard lock(m_);
        std::uint64_t at = 0;
        for (const auto& [a, b] : covered_) {
            if (a > at) gaps.emplace_back(at, a);
            taken += b - a;
            at = std::max(at, b);
        }
        if (at < size_) gaps.emplace_back(at, size_);
    }
    for (const auto& [a, b] : gaps)
        left += b - a;
    if (left > std::max<std::uint64_t>(taken, std::uint64_t{16} << 20)) return std::nullopt;
    if (left > 0) {
        std::vector<unsigned char> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, left)));
        for (const auto& [a, b] : gaps) {
            for (std::uint64_t at = a; at < b;) {
                const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), b - at));
                const ssize_t got = fd < 0 ? -1 : ::pread(fd, chunk.data(), n, static_cast<off_t>(at));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) return std::nullopt;
                add(at, chunk.data(), static_cast<std::size_t>(got));
                at += static_cast<std::uint64_t>(got);
            }
        }
    }
    const std::lock_guard lock(m_);
    if (!partial_.empty()) return std::nullopt;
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
    return digest.complete(-1);
}

ReadWitnesses::ReadWitnesses() {
    gathering.store(this);
}

ReadWitnesses::~ReadWitnesses() {
    gathering.store(nullptr);
    for (auto& [key, entry] : files_)
        if (entry.fd >= 0) ::close(entry.fd);
}

std::optional<std::uint64_t> ReadWitnesses::digestOf(std::uint64_t device, std::uint64_t inode) {
    Entry* entry = nullptr;
    {
        const std::lock_guard lock(m_);
        const auto found = files_.find({device, inode});
        if (found == files_.end()) return std::nullopt;
        entry = &found->second;
    }
    return entry->digest->complete(entry->fd);
}

std::shared_ptr<ReadDigest> ReadWitnesses::join(int fd, std::uint64_t size) {
    ReadWitnesses* w = gathering.load();
    if (!w || fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const std::lock_guard lock(w->m_);
    Entry& e = w->files_[{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}];
    if (!e.digest) {
        e.digest = std::make_shared<ReadDigest>(size);
        e.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    return e.digest;
}

} // namespace model
