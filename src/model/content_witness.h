#pragma once
// What a file held when a layer read it, kept as a digest taken at once (a small file) or in the
// background a second after the read. A file's status-change time moves on every write, and no
// program can set it back, but it also moves when the owner or mode changes: where only that time
// moved, the digest tells a rewrite that kept the size and put the modification time back (touch -r,
// or a second rewrite within the time stamp's granularity on a FAT disk) from a chmod, which must not
// refuse the next save.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace model {

struct FileStamp;

// A 64-bit digest of a file's bytes (no cryptographic hash: it tells a file from its earlier self).
// nullopt when it cannot be read or cancel is set while it is read.
std::optional<std::uint64_t> FileDigest(const std::string& path, const std::atomic<bool>* cancel = nullptr);

class ContentWitness {
public:
    // Reads stamp.path at once when it is small, else in the background on the one worker thread of
    // the witnesses, a second after it was asked for (off the time of the open that asked).
    explicit ContentWitness(const FileStamp& stamp);
    // A witness dropped before its reading ended stops it.
    ~ContentWitness();
    ContentWitness(const ContentWitness&) = delete;
    ContentWitness& operator=(const ContentWitness&) = delete;

    // The digest of the file as stamped; nullopt when the file was not what the stamp says before or
    // after it was read, or could not be read. Reads it here when the worker has not begun it yet,
    // else waits for the worker.
    std::optional<std::uint64_t> digest() const;
    // The digest has been taken (by the worker, or by a call of digest); it does not wait.
    bool taken() const;

    struct Work; // shared with the worker

private:
    std::shared_ptr<Work> work_;
};

} // namespace model
