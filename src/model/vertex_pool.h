#pragma once
// Storage for the large arrays of a layer's geometry: the features' vertex blocks and their part
// lists. Blocks are carved one after another from large mappings instead of one allocation each, so
// that no block is rounded up to whole pages of its own and a block large enough is made present in
// one call (prepareForFilling). Every thread carves from a mapping of its own: threads that read a
// layer side by side neither share pages nor wait for each other's faults. The pool takes small
// pages (see avoidLargePageCompaction).
//
// A released block gives its whole pages back at once; a mapping goes back to the system with the
// last block in it. Released space is not reused otherwise, so memory that edits free returns only
// page by page: the pool serves geometry read from files, not short-lived scratch arrays.
#include <cstddef>
#include <new>

namespace model::vertex_pool {

// Room for bytes (16-byte aligned; never null, throws std::bad_alloc).
void* allocate(std::size_t bytes);

// Gives back a block of allocate (null does nothing).
void release(void* block);

// Bytes of the mappings the pool holds now (for tests).
std::size_t mappedBytes();

// A standard allocator over the pool for arrays of at least kSmallest bytes; smaller ones, which
// would not fill a page, come from the ordinary heap.
template <typename T> struct Allocator {
    using value_type = T;
    static constexpr std::size_t kSmallest = 4096;
    Allocator() = default;
    template <typename U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kSmallest) return static_cast<T*>(vertex_pool::allocate(bytes));
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) >= kSmallest)
            vertex_pool::release(p);
        else
            ::operator delete(p);
    }
    template <typename U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};

} // namespace model::vertex_pool
