#pragma once
// A dynamic array whose indexes run lower..upper with a lower bound other than 0, so that an index
// means what it says (LayerTable runs -100..LayerCount: temporary slots below 1, user layers above). Resizing
// keeps the elements whose indexes survive, like a preserving redimension. Out-of-range access is a
// programming error and is caught by at() in every build.
#include <cassert>
#include <stdexcept>
#include <vector>

namespace model {

template <typename T> class OffsetArray {
public:
    OffsetArray() = default;
    OffsetArray(long lower, long upper) { redim(lower, upper); }

    // Discards every element and makes lower..upper default elements (upper < lower: empty).
    void redim(long lower, long upper) {
        lower_ = lower;
        items_.assign(upper >= lower ? static_cast<std::size_t>(upper - lower + 1) : 0, T{});
    }
    // Keeps the elements of indexes that stay in range; the lower bound must not change.
    void redimPreserve(long upper) {
        items_.resize(upper >= lower_ ? static_cast<std::size_t>(upper - lower_ + 1) : 0);
    }
    void clear() { items_.clear(); }

    long lowerBound() const { return lower_; }
    long upperBound() const { return lower_ + static_cast<long>(items_.size()) - 1; }
    bool empty() const { return items_.empty(); }
    bool contains(long i) const { return i >= lower_ && i <= upperBound(); }

    T& at(long i) {
        if (!contains(i)) throw std::out_of_range("OffsetArray index out of range");
        return items_[static_cast<std::size_t>(i - lower_)];
    }
    const T& at(long i) const { return const_cast<OffsetArray*>(this)->at(i); }
    T& operator[](long i) {
        assert(contains(i));
        return items_[static_cast<std::size_t>(i - lower_)];
    }
    const T& operator[](long i) const {
        assert(contains(i));
        return items_[static_cast<std::size_t>(i - lower_)];
    }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    long lower_ = 0;
    std::vector<T> items_;
};

} // namespace model
