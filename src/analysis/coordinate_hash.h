#pragma once
// A hash of a coordinate for the tables that find points and segments by their exact doubles. The
// standard library's hash of a double runs a byte hash over it, which showed in every join's profile;
// mixing its bits costs a few instructions. -0.0 hashes as 0.0, which it equals.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace analysis {

inline std::size_t CoordinateHash(double v) {
    std::uint64_t x = std::bit_cast<std::uint64_t>(v + 0.0);
    // The finaliser of splitmix64: every bit of the double reaches every bit of the hash.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return static_cast<std::size_t>(x);
}

// Two coordinates into one hash, in order.
inline std::size_t CombinedHash(std::size_t seed, double v) {
    return (seed ^ CoordinateHash(v)) * 0x9e3779b97f4a7c15ULL + (seed >> 17);
}

} // namespace analysis
