#pragma once
// Advice to the kernel about large blocks that are about to be filled.
#include <cstddef>

namespace model {

// Has the kernel back the whole pages of [data, data + bytes) with memory now, in one call, so that
// filling a large block (a layer's vertices as they are read) does not take a page fault for every
// page it touches. The values in the range are kept. Blocks under 64 KB are left to ordinary
// faults; where the kernel declines, nothing changes.
void prepareForFilling(void* data, std::size_t bytes);

// What to tell the kernel about large pages for a mapping of which about `bytes` will be filled.
enum class LargePageAdvice {
    Ask,    // ask for large pages: they come without the kernel compacting memory first
    Leave,  // say nothing: the kernel's own choice costs no compaction either
    Refuse, // refuse them: the kernel would compact memory on the first touch even unasked
};
// Large pages save a fault per 4 KB, but where the kernel's defrag setting makes a fault of an
// advised (or any) mapping compact memory when no large page is free, as the common "madvise"
// setting does, the compaction on a machine whose memory has been busy costs several times the
// faults saved. So large pages are asked for only when the free lists of the kernel (/proc/buddyinfo)
// hold enough of them, or when the setting never compacts at fault time.
LargePageAdvice largePageAdvice(std::size_t bytes);

} // namespace model
