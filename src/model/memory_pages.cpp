#include "model/memory_pages.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace model {

void prepareForFilling(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kSmallest = 64 * 1024;
    if (!data || bytes < kSmallest) return;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Only the pages wholly inside the block: the others may hold an allocator's bookkeeping.
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end <= first) return;
    // A fault costs far more than the page it brings in, above all in a virtual machine; pages made
    // present by one call are filled without any. Pages already present are left as they are.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

namespace {

// The word in brackets of a kernel setting such as "always defer [madvise] never", or "" when it
// cannot be read.
std::string chosenSetting(const char* path) {
    std::string line;
    if (std::FILE* f = std::fopen(path, "r")) {
        char buffer[256];
        if (std::fgets(buffer, sizeof buffer, f)) line = buffer;
        std::fclose(f);
    }
    const auto open = line.find('['), close = line.find(']');
    return open == std::string::npos || close == std::string::npos || close < open
               ? std::string()
               : line.substr(open + 1, close - open - 1);
}

} // namespace

void avoidLargePageCompaction(void* data, std::size_t bytes) {
#ifdef MADV_NOHUGEPAGE
    // "madvise" and "defer+madvise" compact only for mappings advised for large pages, "defer" and
    // "never" not at fault time.
    // Read once: the setting is the machine's, and mappings are made while a layer is read.
    static const bool compactsUnasked =
        chosenSetting("/sys/kernel/mm/transparent_hugepage/defrag") == "always";
    if (compactsUnasked) ::madvise(data, bytes, MADV_NOHUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace model
