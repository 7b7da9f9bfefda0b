#pragma once
// The arrays of a part (its points, Z and M values): vectors of plain values that either own their
// storage or are a slice of their feature's vertex block.
//
// A shapefile record is read into one block per feature (VertexBlock), and every part's arrays are
// slices of it: reading allocates once per record, not once per part, and a part costs 40 bytes.
// A slice behaves like an owned array: it can be read and written in place and shrunk; growing it
// (or inserting into it) moves its values to storage of its own. A copied array always owns its
// values, so a copied feature or part never shares memory with the original. A moved array takes
// the slice with it: a part moved to another feature must not outlive the feature it came from
// (the store copies parts between features, it never moves them).
//
// Two layouts share the interface: PointArray keeps its size beside the pointer (12 bytes); the
// Z and M arrays, empty in most layers, are a single pointer (8 bytes) to a head holding the size.
#include "model/vertex_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace model {

// The start of an owned array's allocation (its values follow at the storage's offset), and the
// 8 bytes in front of a Z or M slice in a block (there with capacity 0).
struct ArrayHead {
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
};

namespace array_storage {

inline std::uint32_t checkedCount(std::size_t n) {
    if (n > 0xFFFFFFFFu) throw std::length_error("a part holds at most 4,294,967,295 values");
    return static_cast<std::uint32_t>(n);
}

// A head, then (offset bytes from its start) room for capacity values of elementSize bytes.
inline ArrayHead* allocate(std::size_t capacity, std::size_t elementSize, std::size_t offset) {
    void* raw = std::malloc(offset + capacity * elementSize);
    if (!raw) throw std::bad_alloc();
    auto* head = static_cast<ArrayHead*>(raw);
    head->size = 0;
    head->capacity = checkedCount(capacity);
    return head;
}

inline void* valuesOf(ArrayHead* head, std::size_t offset) {
    return reinterpret_cast<unsigned char*>(head) + offset;
}
inline ArrayHead* headOf(void* values, std::size_t offset) {
    return reinterpret_cast<ArrayHead*>(static_cast<unsigned char*>(values) - offset);
}

#pragma pack(push, 4)
// Pointer to the values and the size. Bit 0 of the pointer marks a slice of a block. Owned values
// start 16 bytes into their allocation, so that no 16-byte point straddles a cache line.
template <typename T> class SizeBeside {
public:
    static constexpr std::size_t kOffset = 16;
    T* data() const { return reinterpret_cast<T*>(bits_ & ~std::uintptr_t{1}); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const {
        if (!bits_ || isSlice()) return size_;
        return headOf(data(), kOffset)->capacity;
    }
    bool isSlice() const { return (bits_ & 1) != 0; }
    void setSize(std::size_t n) { size_ = static_cast<std::uint32_t>(n); }
    void adoptOwned(ArrayHead* head, std::size_t n) {
        release();
        bits_ = reinterpret_cast<std::uintptr_t>(valuesOf(head, kOffset));
        size_ = checkedCount(n);
    }
    void adoptSlice(T* values, std::size_t n) {
        release();
        bits_ = reinterpret_cast<std::uintptr_t>(values) | 1;
        size_ = checkedCount(n);
    }
    void release() {
        if (bits_ && !isSlice()) std::free(headOf(data(), kOffset));
        forget();
    }
    void forget() {
        bits_ = 0;
        size_ = 0;
    }

private:
    std::uintptr_t bits_ = 0;
    std::uint32_t size_ = 0;
};
#pragma pack(pop)

// Pointer to a head followed by the values. Bit 0 of the pointer marks a slice of a block (whose
// head has capacity 0): releasing a slice must not touch the block, which may be gone by then.
template <typename T> class SizeInHead {
public:
    static constexpr std::size_t kOffset = sizeof(ArrayHead);
    T* data() const { return bits_ ? static_cast<T*>(valuesOf(head(), kOffset)) : nullptr; }
    std::size_t size() const { return bits_ ? head()->size : 0; }
    std::size_t capacity() const { return bits_ ? std::max(head()->size, head()->capacity) : 0; }
    bool isSlice() const { return (bits_ & 1) != 0; }
    void setSize(std::size_t n) {
        if (bits_) head()->size = static_cast<std::uint32_t>(n);
    }
    void adoptOwned(ArrayHead* owned, std::size_t n) {
        release();
        bits_ = reinterpret_cast<std::uintptr_t>(owned);
        owned->size = checkedCount(n);
    }
    // values must follow room for a head in the block (written here, capacity 0).
    void adoptSlice(T* values, std::size_t n) {
        release();
        ArrayHead* slice = headOf(values, kOffset);
        slice->size = checkedCount(n);
        slice->capacity = 0;
        bits_ = reinterpret_cast<std::uintptr_t>(slice) | 1;
    }
    void release() {
        if (bits_ && !isSlice()) std::free(head());
        forget();
    }
    void forget() { bits_ = 0; }

private:
    ArrayHead* head() const { return reinterpret_cast<ArrayHead*>(bits_ & ~std::uintptr_t{1}); }
    std::uintptr_t bits_ = 0;
};

} // namespace array_storage

template <typename T, typename Storage> class PartArray {
    static_assert(std::is_trivially_copyable_v<T>, "values are moved with memcpy");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    PartArray() = default;
    explicit PartArray(std::size_t n, const T& value = T{}) { assign(n, value); }
    PartArray(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    template <std::input_iterator It> PartArray(It first, It last) { assign(first, last); }
    PartArray(const std::vector<T>& values) { assign(values.begin(), values.end()); }
    PartArray(const PartArray& other) { assign(other.begin(), other.end()); }
    PartArray(PartArray&& other) noexcept : store_(other.store_) { other.store_.forget(); }
    ~PartArray() { store_.release(); }

    // A copy owns its values, also when this array was a slice: its feature may take the other
    // feature's values and let its block go.
    PartArray& operator=(const PartArray& other) {
        if (this != &other) {
            if (isSlice()) store_.release();
            assign(other.begin(), other.end());
        }
        return *this;
    }
    PartArray& operator=(PartArray&& other) noexcept {
        if (this != &other) {
            store_.release();
            store_ = other.store_;
            other.store_.forget();
        }
        return *this;
    }
    PartArray& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    PartArray& operator=(const std::vector<T>& values) {
        assign(values.begin(), values.end());
        return *this;
    }

    // The values as a standard vector (a copy).
    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    // Makes the array a slice of n values at values, which lie in a block that outlives it.
    void useSlice(T* values, std::size_t n) { store_.adoptSlice(values, n); }
    bool isSlice() const { return store_.isSlice(); }

    std::size_t size() const { return store_.size(); }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return store_.capacity(); }
    T* data() { return store_.data(); }
    const T* data() const { return store_.data(); }

    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& at(std::size_t i) {
        if (i >= size()) throw std::out_of_range("part array index out of range");
        return data()[i];
    }
    const T& at(std::size_t i) const { return const_cast<PartArray*>(this)->at(i); }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size() - 1]; }
    const T& back() const { return data()[size() - 1]; }

    void reserve(std::size_t n) {
        if (n > capacity()) moveTo(n);
    }
    void shrink_to_fit() {
        if (!isSlice() && capacity() > size()) moveTo(size());
    }
    void clear() { store_.setSize(0); }

    void resize(std::size_t n) { resize(n, T{}); }
    void resize(std::size_t n, const T& value) {
        const T v = value;
        const std::size_t old = size();
        if (n > old) {
            grow(n);
            std::fill(data() + old, data() + n, v);
        }
        store_.setSize(n);
    }
    void assign(std::size_t n, const T& value) {
        const T v = value;
        store_.setSize(0);
        resize(n, v);
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    template <std::input_iterator It> void assign(It first, It last) {
        if constexpr (std::contiguous_iterator<It> &&
                      std::is_same_v<std::remove_cv_t<std::iter_value_t<It>>, T>) {
            const T* from = std::to_address(first);
            const auto n = static_cast<std::size_t>(last - first);
            if (n > capacity()) {
                // New storage first: the source may be this array's own values.
                ArrayHead* head = array_storage::allocate(n, sizeof(T), Storage::kOffset);
                if (n) std::memcpy(array_storage::valuesOf(head, Storage::kOffset), from, n * sizeof(T));
                store_.adoptOwned(head, n);
            } else {
                if (n) std::memmove(data(), from, n * sizeof(T));
                store_.setSize(n);
            }
        } else {
            std::vector<T> values(first, last);
            assign(values.begin(), values.end());
        }
    }

    void push_back(const T& value) {
        const T v = value;
        const std::size_t n = size();
        grow(n + 1);
        data()[n] = v;
        store_.setSize(n + 1);
    }
    template <typename... Args> T& emplace_back(Args&&... args) {
        push_back(T{std::forward<Args>(args)...});
        return back();
    }
    void pop_back() { store_.setSize(size() - 1); }

    iterator insert(const_iterator pos, const T& value) { return insert(pos, std::size_t{1}, value); }
    iterator insert(const_iterator pos, std::size_t count, const T& value) {
        const T v = value;
        const std::size_t at = static_cast<std::size_t>(pos - begin());
        openGap(at, count);
        std::fill(data() + at, data() + at + count, v);
        return data() + at;
    }
    template <std::input_iterator It> iterator insert(const_iterator pos, It first, It last) {
        // Copied out first: the range may lie in this array.
        const std::vector<T> values(first, last);
        const std::size_t at = static_cast<std::size_t>(pos - begin());
        openGap(at, values.size());
        if (!values.empty()) std::memcpy(data() + at, values.data(), values.size() * sizeof(T));
        return data() + at;
    }
    iterator insert(const_iterator pos, std::initializer_list<T> values) {
        return insert(pos, values.begin(), values.end());
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        const std::size_t from = static_cast<std::size_t>(first - begin());
        const std::size_t count = static_cast<std::size_t>(last - first);
        const std::size_t n = size();
        if (count) {
            std::memmove(data() + from, data() + from + count, (n - from - count) * sizeof(T));
            store_.setSize(n - count);
        }
        return data() + from;
    }

    void swap(PartArray& other) noexcept { std::swap(store_, other.store_); }

    friend bool operator==(const PartArray& a, const PartArray& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const PartArray& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Room for n values; what the array holds is kept.
    void grow(std::size_t n) {
        const std::size_t room = capacity();
        if (n <= room) return;
        moveTo(std::max(n, isSlice() ? n : room + room / 2 + 4));
    }
    // Moves the values to owned storage of the given capacity (at least the size).
    void moveTo(std::size_t capacity) {
        const std::size_t n = size();
        ArrayHead* head = array_storage::allocate(std::max(capacity, n), sizeof(T), Storage::kOffset);
        if (n) std::memcpy(array_storage::valuesOf(head, Storage::kOffset), data(), n * sizeof(T));
        store_.adoptOwned(head, n);
    }
    void openGap(std::size_t at, std::size_t count) {
        if (count == 0) return;
        const std::size_t n = size();
        grow(n + count);
        std::memmove(data() + at + count, data() + at, (n - at) * sizeof(T));
        store_.setSize(n + count);
    }

    Storage store_;
};

// One block of the vertex pool holding the values of a feature's slices (owned by the feature). A copy is
// empty: copied arrays own their values.
class VertexBlock {
public:
    VertexBlock() = default;
    VertexBlock(const VertexBlock&) {}
    VertexBlock& operator=(const VertexBlock& other) {
        // A feature assigned a copy keeps its block until then: its old slices are gone by now,
        // but the copy does not take the other block.
        if (this != &other) release();
        return *this;
    }
    VertexBlock(VertexBlock&& other) noexcept : doubles_(other.doubles_) { other.doubles_ = nullptr; }
    VertexBlock& operator=(VertexBlock&& other) noexcept {
        if (this != &other) {
            release();
            doubles_ = other.doubles_;
            other.doubles_ = nullptr;
        }
        return *this;
    }
    ~VertexBlock() { release(); }

    // Room for count doubles, replacing what the block held (its slices must be gone).
    double* allocate(std::size_t count) {
        release();
        doubles_ = static_cast<double*>(vertex_pool::allocate(count * sizeof(double)));
        return doubles_;
    }
    void release() {
        vertex_pool::release(doubles_);
        doubles_ = nullptr;
    }
    bool empty() const { return doubles_ == nullptr; }

private:
    double* doubles_ = nullptr;
};

} // namespace model
