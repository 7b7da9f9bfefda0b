#pragma once
// Advice to the kernel about large blocks that are about to be filled.
#include <cstddef>

namespace model {

// Has the kernel back the whole pages of [data, data + bytes) with memory now, in one call, so that
// filling a large block (a layer's vertices as they are read) does not take a page fault for every
// page it touches. The values in the range are kept. Blocks under 64 KB are left to ordinary
// faults; where the kernel declines, nothing changes.
void prepareForFilling(void* data, std::size_t bytes);

// Has the kernel back [data, data + bytes) (a new mapping) with small pages when its defrag setting
// would otherwise make a fault there compact memory for a large page ("always"). Large pages save a
// fault per 4 KB, but compacting memory for them on a machine whose memory has been busy costs
// several times the faults saved, and in a virtual machine that hands its free memory back to the
// host (free page reporting) even a free large page must first be brought back by the host, while
// small pages come from blocks it still backs. Small pages filled by several threads at once open a
// large layer faster than large pages on one; so they are never asked for, and refused where the
// kernel would compact for them unasked.
void avoidLargePageCompaction(void* data, std::size_t bytes);

} // namespace model
