#include "model/vertex_pool.h"

#include "model/memory_pages.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VEXIL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXIL_POOL_ASAN 1
#endif
#endif
// Under the address sanitizer, block heads and released blocks are poisoned: a read past a block's
// end or after its release is reported as it would be for the heap. The leak checker is told to
// look through the mappings, as parts kept here point to vertices on the heap.
#ifdef VEXIL_POOL_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define VEXIL_POISON(a, n) ASAN_POISON_MEMORY_REGION(a, n)
#define VEXIL_UNPOISON(a, n) ASAN_UNPOISON_MEMORY_REGION(a, n)
#define VEXIL_SCAN(a, n) __lsan_register_root_region(a, n)
#define VEXIL_UNSCAN(a, n) __lsan_unregister_root_region(a, n)
#else
#define VEXIL_POISON(a, n) ((void)(a), (void)(n))
#define VEXIL_UNPOISON(a, n) ((void)(a), (void)(n))
#define VEXIL_SCAN(a, n) ((void)(a), (void)(n))
#define VEXIL_UNSCAN(a, n) ((void)(a), (void)(n))
#endif

namespace model::vertex_pool {

namespace {

// Mappings are aligned to their reserved size, so that a block finds its mapping's head by masking
// its address. A block of more than half of it gets a mapping of its own.
constexpr std::size_t kMapping = std::size_t{64} << 20;
constexpr std::size_t kHeadRoom = 64; // the mapping's head, then the first block's head
constexpr std::size_t kBlockHead = 16;

// At the start of every mapping.
struct Mapping {
    std::size_t mapped; // bytes mapped from here
    std::size_t used;   // bytes handed out from here (heads included)
    std::size_t live;   // blocks not yet released
    bool carving;       // a thread carves its small blocks from here
};
static_assert(sizeof(Mapping) <= kHeadRoom);

// In the 16 bytes in front of every block.
struct BlockHead {
    std::size_t bytes; // the block's size, rounded up to 16
};

std::mutex guard;
std::size_t totalMapped = 0;

std::size_t pageSize() {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}
std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}
unsigned char* bytesOf(Mapping* m) {
    return reinterpret_cast<unsigned char*>(m);
}

// A mapping of bytes (whole pages) starting at a multiple of kMapping; null when refused.
Mapping* mapAligned(std::size_t bytes) {
    const std::size_t reserve = bytes + kMapping;
    void* raw = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const auto aligned = (start + kMapping - 1) & ~(std::uintptr_t{kMapping} - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + reserve;
    if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    auto* m = reinterpret_cast<Mapping*>(aligned);
    *m = Mapping{bytes, kHeadRoom - kBlockHead, 0, false};
    avoidLargePageCompaction(m, bytes);
    totalMapped += bytes;
    VEXIL_SCAN(m, bytes);
    return m;
}

void unmap(Mapping* m) {
    const std::size_t bytes = m->mapped;
    VEXIL_UNSCAN(m, bytes);
    VEXIL_UNPOISON(m, bytes);
    totalMapped -= bytes;
    ::munmap(m, bytes);
}

// The mapping small blocks no longer come from: its unused pages go back, and all of it once no
// block lives in it.
void retire(Mapping* m) {
    if (!m) return;
    m->carving = false;
    if (m->live == 0) {
        unmap(m);
        return;
    }
    const std::size_t keep = roundUp(m->used, pageSize());
    if (keep < m->mapped) {
        VEXIL_UNSCAN(m, m->mapped);
        VEXIL_SCAN(m, keep);
        VEXIL_UNPOISON(bytesOf(m) + keep, m->mapped - keep);
        ::munmap(bytesOf(m) + keep, m->mapped - keep);
        totalMapped -= m->mapped - keep;
        m->mapped = keep;
    }
}

void* carve(Mapping* m, std::size_t span) {
    unsigned char* head = bytesOf(m) + m->used;
    reinterpret_cast<BlockHead*>(head)->bytes = span - kBlockHead;
    m->used += span;
    ++m->live;
    VEXIL_UNPOISON(head + kBlockHead, span - kBlockHead);
    VEXIL_POISON(head, kBlockHead);
    return head + kBlockHead;
}

// The mapping the calling thread carves its small blocks from. Every thread has its own, so that
// threads filling blocks side by side neither share pages nor wait for each other's faults; a
// thread's mapping is retired when the thread ends.
struct Carver {
    Mapping* current = nullptr;
    ~Carver() {
        std::lock_guard<std::mutex> lock(guard);
        retire(current);
    }
};
thread_local Carver carver;

} // namespace

void* allocate(std::size_t bytes) {
    const std::size_t span = kBlockHead + roundUp(bytes == 0 ? 1 : bytes, kBlockHead);
    if (span < bytes) throw std::bad_alloc();
    std::lock_guard<std::mutex> lock(guard);
    if (span > kMapping / 2) {
        Mapping* own = mapAligned(roundUp(kHeadRoom - kBlockHead + span, pageSize()));
        if (!own) throw std::bad_alloc();
        return carve(own, span);
    }
    Mapping*& current = carver.current;
    if (!current || current->used + span > current->mapped) {
        Mapping* next = mapAligned(kMapping);
        if (!next) throw std::bad_alloc();
        retire(current);
        next->carving = true;
        current = next;
    }
    return carve(current, span);
}

void release(void* block) {
    if (!block) return;
    std::lock_guard<std::mutex> lock(guard);
    auto* head = static_cast<unsigned char*>(block) - kBlockHead;
    auto* m =
        reinterpret_cast<Mapping*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kMapping} - 1));
    VEXIL_UNPOISON(head, kBlockHead);
    const std::size_t span = kBlockHead + reinterpret_cast<BlockHead*>(head)->bytes;
    if (--m->live == 0 && !m->carving) {
        unmap(m);
        return;
    }
    // The whole pages of the block hold nothing else: they go back now.
    const auto start = reinterpret_cast<std::uintptr_t>(head);
    const std::uintptr_t first = roundUp(start, pageSize());
    const std::uintptr_t end = (start + span) / pageSize() * pageSize();
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
    VEXIL_POISON(head, span);
}

std::size_t mappedBytes() {
    std::lock_guard<std::mutex> lock(guard);
    return totalMapped;
}

} // namespace model::vertex_pool
