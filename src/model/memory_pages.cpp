#include "model/memory_pages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace model {

void prepareForFilling(void* data, std::size_t bytes) {
    constexpr std::size_t kSmallest = 64 * 1024;
    if (!data || bytes < kSmallest) return;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Only the pages wholly inside the block: the others may hold an allocator's bookkeeping.
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end <= first) return;
    void* start = reinterpret_cast<void*>(first);
    const std::size_t length = end - first;
    // Each fault costs far more than the page it brings, above all in a virtual machine; a block
    // made present in large pages by one call is filled without any.
    // Large pages only where a whole one fits: marking a smaller range would split the allocator's
    // mapping for nothing.
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    if (((first + kLargePage - 1) & ~(kLargePage - 1)) + kLargePage <= end)
        ::madvise(start, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(start, length, MADV_POPULATE_WRITE);
#endif
}

} // namespace model
