#pragma once
// Builds .shp/.shx bytes record by record from the published layout, for tests that need exact
// (often broken) records. Independent of the writer under test.
#include <cstdint>
#include <cstring>
#include <vector>

namespace shapefile_bytes {

using Bytes = std::vector<std::uint8_t>;

inline void le32(Bytes& b, std::int32_t v) {
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
}
inline void be32(Bytes& b, std::int32_t v) {
    for (int k = 3; k >= 0; --k)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
}
inline void f64(Bytes& b, double v) {
    std::uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
}
inline void putBe32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * (3 - k)));
}
inline void putLe32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
}

struct Box {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// Record content of a multi-part type: box, P, N, starts, [part types], points, then extra bytes
// (Z and M sections) as given.
inline Bytes multiPart(std::int32_t type, Box box, std::vector<std::int32_t> starts, std::int32_t n,
                       std::vector<double> xy, std::vector<double> extra = {},
                       std::vector<std::int32_t> partTypes = {}) {
    Bytes c;
    le32(c, type);
    f64(c, box.xmin);
    f64(c, box.ymin);
    f64(c, box.xmax);
    f64(c, box.ymax);
    le32(c, static_cast<std::int32_t>(starts.size()));
    le32(c, n);
    for (auto s : starts)
        le32(c, s);
    for (auto t : partTypes)
        le32(c, t);
    for (double v : xy)
        f64(c, v);
    for (double v : extra)
        f64(c, v);
    return c;
}

inline Bytes values(std::int32_t type, std::vector<double> v) {
    Bytes c;
    le32(c, type);
    for (double d : v)
        f64(c, d);
    return c;
}

// A .shp/.shx pair of records (content bytes each, record headers and index made here).
struct Pair {
    Bytes shp, shx;
};

inline Bytes header(std::int32_t type, std::int32_t words, Box box) {
    Bytes h;
    be32(h, 9994);
    for (int k = 0; k < 5; ++k)
        be32(h, 0);
    be32(h, words);
    le32(h, 1000);
    le32(h, type);
    f64(h, box.xmin);
    f64(h, box.ymin);
    f64(h, box.xmax);
    f64(h, box.ymax);
    for (int k = 0; k < 4; ++k)
        f64(h, 0);
    return h;
}

inline Pair pair(std::int32_t type, const std::vector<Bytes>& records, Box box = {}) {
    Bytes body, index;
    std::int32_t offset = 50, n = 0;
    for (const Bytes& c : records) {
        auto words = static_cast<std::int32_t>(c.size() / 2);
        be32(body, ++n);
        be32(body, words);
        body.insert(body.end(), c.begin(), c.end());
        be32(index, offset);
        be32(index, words);
        offset += 4 + words;
    }
    Pair p;
    p.shp = header(type, static_cast<std::int32_t>(50 + body.size() / 2), box);
    p.shp.insert(p.shp.end(), body.begin(), body.end());
    p.shx = header(type, static_cast<std::int32_t>(50 + index.size() / 2), box);
    p.shx.insert(p.shx.end(), index.begin(), index.end());
    return p;
}

} // namespace shapefile_bytes
