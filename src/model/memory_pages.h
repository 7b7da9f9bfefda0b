#pragma once
// Advice to the kernel about large blocks that are about to be filled.
#include <cstddef>

namespace model {

// Has the kernel back the whole pages of [data, data + bytes) with memory now, in one call, so that
// filling a large block (a layer's vertices as they are read) does not take a page fault for every
// page it touches. The values in the range are kept. Blocks under 64 KB are left to ordinary
// faults; where the kernel declines, nothing changes.
void prepareForFilling(void* data, std::size_t bytes);

} // namespace model
