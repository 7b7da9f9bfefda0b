#pragma once
// A seeded point layer of any size written straight in the published shapefile and dBASE III
// layouts (no program code involved), for the query windows' long runs and the find-by-data
// benchmark. Fields: NAME C(12) "name<k>" with k drawn from 0..distinctNames-1, and NUM N(10,0)
// drawn from 0..99999. Feature r stands at (r mod 1000, r div 1000).
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace seeded_points {

namespace detail {

inline void putBig32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
template <typename T> void putLittle(std::vector<std::uint8_t>& b, std::size_t at, T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v); // the machine is little-endian
    for (std::size_t i = 0; i < sizeof v; ++i)
        b[at + i] = p[i];
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) throw std::runtime_error(path);
    std::fclose(f);
}

// The 100-byte main header of .shp and .shx (type 1, points).
inline std::vector<std::uint8_t> header(std::size_t fileBytes, double xmax, double ymax) {
    std::vector<std::uint8_t> h(100, 0);
    putBig32(h, 0, 9994);
    putBig32(h, 24, static_cast<std::uint32_t>(fileBytes / 2));
    putLittle<std::int32_t>(h, 28, 1000);
    putLittle<std::int32_t>(h, 32, 1);
    putLittle<double>(h, 36, 0);
    putLittle<double>(h, 44, 0);
    putLittle<double>(h, 52, xmax);
    putLittle<double>(h, 60, ymax);
    return h;
}

} // namespace detail

// One row's values as drawn: the k of "name<k>" and NUM.
struct DrawnRow {
    long name = 0;
    long num = 0;
};

// Writes base.shp, base.shx and base.dbf with rows points; drawn (when given) receives each row's
// values.
inline void writeSeededPoints(const std::string& base, long rows, long distinctNames, std::uint32_t seed,
                              std::vector<DrawnRow>* drawn = nullptr) {
    using namespace detail;
    const std::size_t n = static_cast<std::size_t>(rows);
    const double xmax = rows > 1000 ? 999 : static_cast<double>(rows - 1);
    const double ymax = static_cast<double>((rows - 1) / 1000);
    std::vector<std::uint8_t> shp = header(100 + 28 * n, xmax, ymax);
    std::vector<std::uint8_t> shx = header(100 + 8 * n, xmax, ymax);
    shp.resize(100 + 28 * n);
    shx.resize(100 + 8 * n);
    for (std::size_t r = 0; r < n; ++r) {
        const std::size_t at = 100 + 28 * r;
        putBig32(shp, at, static_cast<std::uint32_t>(r + 1));
        putBig32(shp, at + 4, 10);
        putLittle<std::int32_t>(shp, at + 8, 1);
        putLittle<double>(shp, at + 12, static_cast<double>(r % 1000));
        putLittle<double>(shp, at + 20, static_cast<double>(r / 1000));
        putBig32(shx, 100 + 8 * r, static_cast<std::uint32_t>(at / 2));
        putBig32(shx, 100 + 8 * r + 4, 10);
    }
    writeFile(base + ".shp", shp);
    writeFile(base + ".shx", shx);

    constexpr std::size_t nameLength = 12, numLength = 10, recordLength = 1 + nameLength + numLength;
    std::vector<std::uint8_t> dbf(32 + 2 * 32 + 1, 0);
    dbf[0] = 3;
    dbf[1] = 126;
    dbf[2] = 12;
    dbf[3] = 14;
    putLittle<std::uint32_t>(dbf, 4, static_cast<std::uint32_t>(rows));
    putLittle<std::uint16_t>(dbf, 8, static_cast<std::uint16_t>(dbf.size()));
    putLittle<std::uint16_t>(dbf, 10, static_cast<std::uint16_t>(recordLength));
    const char* names[2] = {"NAME", "NUM"};
    const char types[2] = {'C', 'N'};
    const std::size_t lengths[2] = {nameLength, numLength};
    for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t at = 32 + 32 * k;
        for (std::size_t i = 0; names[k][i]; ++i)
            dbf[at + i] = static_cast<std::uint8_t>(names[k][i]);
        dbf[at + 11] = static_cast<std::uint8_t>(types[k]);
        dbf[at + 16] = static_cast<std::uint8_t>(lengths[k]);
    }
    dbf.back() = 0x0D;
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> name(0, distinctNames - 1), num(0, 99999);
    for (std::size_t r = 0; r < n; ++r) {
        DrawnRow d;
        d.name = name(random);
        d.num = num(random);
        if (drawn) drawn->push_back(d);
        char buf[64];
        std::snprintf(buf, sizeof buf, " %-12.12s%10ld", ("name" + std::to_string(d.name)).c_str(), d.num);
        dbf.insert(dbf.end(), buf, buf + recordLength);
    }
    dbf.push_back(0x1A);
    writeFile(base + ".dbf", dbf);
}

} // namespace seeded_points
