#include "model/memory_pages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The first line of a small kernel file, or "" when it cannot be read.
std::string firstLine(const char* path) {
    std::string line;
    if (std::FILE* f = std::fopen(path, "r")) {
        char buffer[256];
        if (std::fgets(buffer, sizeof buffer, f)) line = buffer;
        std::fclose(f);
    }
    return line;
}

// The word in brackets of a kernel setting such as "always defer [madvise] never".
std::string chosenSetting(const char* path) {
    const std::string line = firstLine(path);
    const auto open = line.find('['), close = line.find(']');
    return open == std::string::npos || close == std::string::npos || close < open
               ? std::string()
               : line.substr(open + 1, close - open - 1);
}

// The free blocks of the kernel's free lists at the large-page order or above, in large pages;
// -1 when /proc/buddyinfo cannot be read. Its lines read "Node 0, zone Normal n0 n1 ... n10", the
// count of free blocks of 2^k pages for each order k.
long freeLargePages(unsigned order) {
    std::FILE* f = std::fopen("/proc/buddyinfo", "r");
    if (!f) return -1;
    long total = 0;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        const char* counts = std::strstr(line, "zone");
        if (!counts) continue;
        counts += 4;
        while (*counts == ' ')
            ++counts;
        while (*counts && *counts != ' ') // the zone's name
            ++counts;
        char* next = nullptr;
        for (unsigned k = 0;; ++k, counts = next) {
            const long n = std::strtol(counts, &next, 10);
            if (next == counts) break;
            if (k >= order) total += n << (k - order);
        }
    }
    std::fclose(f);
    return total;
}

} // namespace

LargePageAdvice largePageAdvice(std::size_t bytes) {
    const std::string defrag = chosenSetting("/sys/kernel/mm/transparent_hugepage/defrag");
    // "defer" and "never" let a fault take small pages when no large one is free.
    if (defrag == "defer" || defrag == "never") return LargePageAdvice::Ask;
    static const std::size_t largePage = [] {
        const long size = std::atol(firstLine("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size").c_str());
        return size > 0 ? static_cast<std::size_t>(size) : std::size_t{2} << 20;
    }();
    static const unsigned order = [] {
        unsigned k = 0;
        for (auto pages = largePage / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); pages > 1;
             pages /= 2)
            ++k;
        return k;
    }();
    const long free = freeLargePages(order);
    // Room beyond the pages asked for: the kernel keeps its watermarks free, and other programs
    // take pages at the same time.
    const auto wanted = static_cast<long>((bytes + largePage - 1) / largePage);
    if (free >= 0 && free >= wanted + wanted / 2 + 32) return LargePageAdvice::Ask;
    // "always" compacts at the fault of any mapping, "madvise" and "defer+madvise" only at that of
    // an advised one.
    return defrag == "always" ? LargePageAdvice::Refuse : LargePageAdvice::Leave;
}

} // namespace model
