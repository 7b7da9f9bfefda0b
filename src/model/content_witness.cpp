#include "model/content_witness.h"

#include "model/binary_io.h"
#include "model/layer_record.h"
#include "model/set_stamps.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace model {

namespace {

// One step of the digest: the 128-bit product of two words folded to 64 bits (as fast hashes mix).
std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMix = 0xBF58476D1CE4E5B9ull;
constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::int64_t kReadAtOnce = std::int64_t{1} << 20;
// A large file is read this long after the open that stamped it, not at once: read beside the open
// it slowed the open by a twentieth (the two shared the memory bus), and a program whose open is
// over wants the processor for the map.
constexpr std::chrono::milliseconds kReadAfter{1000};

enum : int { Pending, Running, Done };

} // namespace

struct ContentWitness::Work {
    FileStamp stamp;
    // The process that made the witness: a child forked from it has no worker reading it.
    pid_t owner = ::getpid();
    std::chrono::steady_clock::time_point queued = std::chrono::steady_clock::now();
    std::atomic<int> state{Pending};
    std::atomic<bool> cancel{false};
    std::mutex m;
    std::condition_variable done;
    std::optional<std::uint64_t> result;
};

namespace {

// The file is still what the stamp says, status-change time included: nothing wrote it since.
bool stillAsStamped(const FileStamp& s) {
    const FileStamp now = CurrentStamp(s.path);
    return now == s && now.ctimeNs == s.ctimeNs;
}

std::optional<std::uint64_t> digestAsStamped(const ContentWitness::Work& w) {
    if (!stillAsStamped(w.stamp)) return std::nullopt;
    const std::optional<std::uint64_t> d = FileDigest(w.stamp.path, &w.cancel);
    if (!d || !stillAsStamped(w.stamp)) return std::nullopt;
    return d;
}

std::optional<std::uint64_t> cachedDigest(const FileStamp& s);
void keepDigest(const FileStamp& s, std::uint64_t digest);

void run(ContentWitness::Work& w) {
    int expected = Pending;
    if (!w.state.compare_exchange_strong(expected, Running)) return;
    std::optional<std::uint64_t> d = cachedDigest(w.stamp);
    if (!d) {
        d = digestAsStamped(w);
        if (d) keepDigest(w.stamp, *d);
    }
    {
        const std::lock_guard lock(w.m);
        w.result = d;
        w.state = Done;
    }
    w.done.notify_all();
}

struct Worker;
Worker& worker();

// The witnesses' one worker and its queue. Never destroyed: the worker may still be reading when the
// program ends, and a layer table destroyed after it must find the queue there. A process forked
// from this one (a test's child, a killed save) starts a worker of its own when it needs one.
struct Worker {
    Worker() {
        ::pthread_atfork([] { worker().m.lock(); }, [] { worker().m.unlock(); },
                         [] {
                             // The child has no worker thread: its lock and wake-up start afresh.
                             Worker& w = worker();
                             new (&w.m) std::mutex;
                             new (&w.wake) std::condition_variable;
                             w.started = false;
                         });
    }
    std::mutex m;
    std::condition_variable wake;
    std::deque<std::weak_ptr<ContentWitness::Work>> queue;
    bool started = false;
    // Digests by the whole stamp, status-change time included: a file stamped again with all of it
    // unchanged was not written since, so a set opened again (a project naming one set many times)
    // takes its digest without reading it.
    using Key = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t, std::int64_t>;
    std::map<Key, std::uint64_t> digests;
    static constexpr std::size_t kKeptDigests = 4096;

    void add(const std::shared_ptr<ContentWitness::Work>& w) {
        {
            const std::lock_guard lock(m);
            queue.push_back(w);
            if (!started) {
                started = true;
                std::thread([this] { loop(); }).detach();
            }
        }
        wake.notify_one();
    }

    void loop() {
        // The witnesses read at the lowest priority, but not at idle priority: on a processor that is
        // never idle (a long batch run) an idle thread would never take its digests, and every save
        // after a chmod would then be refused.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        for (;;) {
            std::shared_ptr<ContentWitness::Work> w;
            {
                std::unique_lock lock(m);
                wake.wait(lock, [this] { return !queue.empty(); });
                w = queue.front().lock();
                queue.pop_front();
            }
            if (!w || w->cancel) continue;
            // A witness asked for its digest meanwhile reads the file itself (run then does nothing).
            std::this_thread::sleep_until(w->queued + kReadAfter);
            if (!w->cancel && w->owner == ::getpid()) run(*w);
        }
    }
};

Worker& worker() {
    static Worker* const w = new Worker;
    return *w;
}

Worker::Key keyOf(const FileStamp& s) {
    return {s.device, s.inode, s.size, s.mtimeNs, s.ctimeNs};
}

std::optional<std::uint64_t> cachedDigest(const FileStamp& s) {
    Worker& w = worker();
    const std::lock_guard lock(w.m);
    const auto found = w.digests.find(keyOf(s));
    if (found == w.digests.end()) return std::nullopt;
    return found->second;
}

void keepDigest(const FileStamp& s, std::uint64_t digest) {
    Worker& w = worker();
    const std::lock_guard lock(w.m);
    if (w.digests.size() >= Worker::kKeptDigests) w.digests.clear();
    w.digests[keyOf(s)] = digest;
}

} // namespace

std::optional<std::uint64_t> FileDigest(const std::string& path, const std::atomic<bool>* cancel) {
    BinaryReader in;
    if (!in.open(path)) return std::nullopt;
    const std::uint64_t size = in.size();
    // Room for the file or a chunk of it, left uncleared: a 1 MiB buffer cleared for a small file
    // cost the open 256 page faults a file.
    const auto room =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, std::max<std::uint64_t>(size, 8)));
    const std::unique_ptr<unsigned char[]> chunk(new unsigned char[room]);
    // Four lanes of words, each mixed on its own, so that the multiplications overlap (a single
    // chain of them ran at a third of the speed the file comes from the page cache).
    std::array<std::uint64_t, 4> lanes{kSeed ^ size, kSeed + 1, kSeed + 2, kSeed + 3};
    auto mix = [](std::uint64_t& h, std::uint64_t word) { h = fold(h ^ word, kMix) + word; };
    for (std::uint64_t at = 0; at < size; at += kChunk) {
        if (cancel && cancel->load()) return std::nullopt;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - at));
        if (in.read(chunk.get(), n) != n) return std::nullopt;
        std::size_t k = 0;
        for (; k + 32 <= n; k += 32) {
            std::uint64_t words[4];
            std::memcpy(words, chunk.get() + k, 32);
            for (int lane = 0; lane < 4; ++lane)
                mix(lanes[lane], words[lane]);
        }
        // The tail of the file: its last words, then its last bytes.
        for (; k + 8 <= n; k += 8) {
            std::uint64_t word;
            std::memcpy(&word, chunk.get() + k, 8);
            mix(lanes[0], word);
        }
        if (k < n) {
            std::uint64_t word = 0;
            std::memcpy(&word, chunk.get() + k, n - k);
            mix(lanes[1], word);
        }
    }
    std::uint64_t h = size;
    for (const std::uint64_t lane : lanes)
        h = fold(h ^ lane, kMix) + lane;
    return fold(h ^ size, kMix);
}

ContentWitness::ContentWitness(const FileStamp& stamp) : work_(std::make_shared<Work>()) {
    work_->stamp = stamp;
    work_->stamp.witness.reset();
    // A small file is read at once (a millisecond at most), so that a chmod right after the open
    // finds its witness; a larger one in the background, off the open's time.
    if (stamp.size <= kReadAtOnce)
        run(*work_);
    else
        worker().add(work_);
}

ContentWitness::~ContentWitness() {
    work_->cancel = true;
}

std::optional<std::uint64_t> ContentWitness::digest() const {
    // In a child forked while the parent's worker read the file, nobody else will finish it.
    if (work_->owner != ::getpid()) return digestAsStamped(*work_);
    run(*work_);
    std::unique_lock lock(work_->m);
    work_->done.wait(lock, [this] { return work_->state == Done; });
    return work_->result;
}

bool ContentWitness::taken() const {
    return work_->state == Done;
}

} // namespace model
