// Reading a large attribute table: every field of every row of a 1,000,000-row, 20-field table
// (numbers, texts, dates and logicals, made by a seeded generator), through the one record buffer
// and the fields' text forms. The same table converted by `ogr2ogr -f CSV` gives the reference.
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr long kRows = 1'000'000;

struct Field {
    std::string name;
    char type;
    int length;
    int decimals;
};

std::vector<Field> fields() {
    std::vector<Field> f;
    for (int k = 0; k < 5; ++k) {
        f.push_back({"REAL" + std::to_string(k), 'N', 12, 3});
        f.push_back({"INT" + std::to_string(k), 'N', 10, 0});
    }
    for (int k = 0; k < 6; ++k)
        f.push_back({"TEXT" + std::to_string(k), 'C', 16, 0});
    f.push_back({"DAY0", 'D', 8, 0});
    f.push_back({"DAY1", 'D', 8, 0});
    f.push_back({"FLAG0", 'L', 1, 0});
    f.push_back({"FLAG1", 'L', 1, 0});
    return f;
}

// Writes the table once (seeded, so every run reads the same bytes) and returns its path.
const std::string& tablePath() {
    static std::string path = [] {
        fs::path dir = fs::temp_directory_path() / "vexil-bench-dbf";
        fs::create_directories(dir);
        fs::path file = dir / "big.dbf";
        const auto f = fields();
        int recordLength = 1;
        for (const Field& d : f)
            recordLength += d.length;
        const int headerLength = 32 * static_cast<int>(f.size()) + 33;
        std::vector<unsigned char> h(static_cast<std::size_t>(headerLength), 0);
        h[0] = 3, h[1] = 126, h[2] = 1, h[3] = 1;
        for (int b = 0; b < 4; ++b)
            h[4 + b] = static_cast<unsigned char>(kRows >> (8 * b));
        h[8] = headerLength & 0xFF, h[9] = headerLength >> 8;
        h[10] = recordLength & 0xFF, h[11] = recordLength >> 8;
        for (std::size_t k = 0; k < f.size(); ++k) {
            unsigned char* p = &h[32 * (k + 1)];
            std::copy(f[k].name.begin(), f[k].name.end(), p);
            p[11] = static_cast<unsigned char>(f[k].type);
            p[16] = static_cast<unsigned char>(f[k].length);
            p[17] = static_cast<unsigned char>(f[k].decimals);
        }
        h.back() = 0x0D;
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) throw std::runtime_error("cannot write " + file.string());
        std::fwrite(h.data(), 1, h.size(), out);
        std::mt19937 gen(20261214);
        std::uniform_real_distribution<double> real(-100000.0, 100000.0);
        std::uniform_int_distribution<int> integer(-99999999, 999999999), letter('a', 'z'), day(1, 28),
            month(1, 12), year(1900, 2099), len(0, 16);
        std::string row;
        char buf[64];
        for (long r = 0; r < kRows; ++r) {
            row.assign(1, ' ');
            for (const Field& d : f) {
                std::string v;
                if (d.type == 'N' && d.decimals > 0) {
                    std::snprintf(buf, sizeof buf, "%*.*f", d.length, d.decimals, real(gen));
                    v = buf;
                } else if (d.type == 'N') {
                    std::snprintf(buf, sizeof buf, "%*d", d.length, integer(gen));
                    v = buf;
                } else if (d.type == 'C') {
                    int n = len(gen);
                    for (int c = 0; c < n; ++c)
                        v += static_cast<char>(letter(gen));
                } else if (d.type == 'D') {
                    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year(gen), month(gen), day(gen));
                    v = buf;
                } else {
                    v.assign(1, (gen() & 1) ? 'T' : 'F'); // a literal here trips g++ 12's false -Wrestrict
                }
                v.resize(static_cast<std::size_t>(d.length), ' ');
                row += v;
            }
            std::fwrite(row.data(), 1, row.size(), out);
        }
        std::fclose(out);
        return file.string();
    }();
    return path;
}

void openTable() {
    model::ClearDbfModule();
    model::ClearLayerTable();
    model::LayerCount = 1;
    model::ResizeLayerTable();
    model::ClearLayerRecord(1);
    model::LayerTable[1].Path = tablePath();
    model::OpenDbf(1, tablePath());
    if (model::DbfError != 0 || model::LayerTable[1].Table.RecordCount != kRows ||
        model::LayerTable[1].Table.FieldCount != 20)
        throw std::runtime_error("the benchmark table did not open");
}

// Every field of every row as text; returns the total text length.
std::size_t readEveryField() {
    std::size_t total = 0;
    const long rows = model::LayerTable[1].Table.RecordCount;
    const int n = model::LayerTable[1].Table.FieldCount;
    for (long r = 0; r < rows; ++r) {
        model::ReadDbfRecord(1, r);
        for (int k = 1; k <= n; ++k)
            total += model::GetDbfFieldText(1, k).size();
    }
    return total;
}

void BM_DbfReadEveryField(benchmark::State& state) {
    openTable();
    // Checked once before timing: the last row reads, dates in their shown form.
    model::ReadDbfRecord(1, kRows - 1);
    if (model::LayerTable[1].Table.CurrentRecord != kRows - 1 || model::GetDbfFieldText(1, 17).size() != 10)
        state.SkipWithError("the last row did not read");
    for (auto _ : state)
        benchmark::DoNotOptimize(readEveryField());
    state.SetItemsProcessed(state.iterations() * kRows * 20);
    model::ClearDbfModule();
}
BENCHMARK(BM_DbfReadEveryField)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: GDAL converting the same table to CSV (reads every field of every row and writes
// it out as text).
void BM_Ogr2OgrCsv(benchmark::State& state) {
    const fs::path csv = fs::path(tablePath()).parent_path() / "big.csv";
    const std::string cmd = "ogr2ogr -f CSV '" + csv.string() + "' '" + tablePath() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        fs::remove(csv);
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    }
    fs::remove(csv);
}
BENCHMARK(BM_Ogr2OgrCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

// A layer of 1,000,000 null shapes whose table rows are 65,535 bytes each, holding nothing but blanks
// (a 2.4 MB archive unpacked: the table is a sparse file of 65 GB). Opening it reads each row's
// deletion byte alone: in proportion to the rows, not to the table's bytes. Target: under a second.
void writeSparseWideLayer(const fs::path& shp) {
    constexpr std::int32_t rows = 1'000'000;
    auto be32 = [](std::FILE* f, std::int32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        std::fwrite(b, 1, 4, f);
    };
    auto le32 = [](std::FILE* f, std::int32_t v) { std::fwrite(&v, 4, 1, f); };
    auto header = [&](std::FILE* f, std::int64_t bytes) {
        be32(f, 9994);
        for (int k = 0; k < 5; ++k)
            be32(f, 0);
        be32(f, static_cast<std::int32_t>(bytes / 2));
        le32(f, 1000);
        le32(f, 0);
        const double box[8] = {};
        std::fwrite(box, 8, 8, f);
    };
    std::FILE* s = std::fopen(shp.c_str(), "wb");
    std::FILE* x = std::fopen(fs::path(shp).replace_extension(".shx").c_str(), "wb");
    header(s, 100 + 12LL * rows);
    header(x, 100 + 8LL * rows);
    for (std::int32_t r = 0; r < rows; ++r) {
        be32(s, r + 1);
        be32(s, 2);
        le32(s, 0);
        be32(x, (100 + 12 * r) / 2);
        be32(x, 2);
    }
    std::fclose(s);
    std::fclose(x);
    // One C field of 254 bytes, the rest of the 65,535-byte row in 254-byte fields.
    const int fieldsCount = 65534 / 254 + 1;
    const int lastLength = 65534 - 254 * (fieldsCount - 1);
    const std::uint16_t headerLength = static_cast<std::uint16_t>(32 + 32 * fieldsCount + 1);
    std::FILE* d = std::fopen(fs::path(shp).replace_extension(".dbf").c_str(), "wb");
    unsigned char h[32] = {3, 126, 12, 17};
    std::memcpy(h + 4, &rows, 4);
    std::memcpy(h + 8, &headerLength, 2);
    const std::uint16_t recordLength = 65535;
    std::memcpy(h + 10, &recordLength, 2);
    std::fwrite(h, 1, 32, d);
    for (int k = 0; k < fieldsCount; ++k) {
        unsigned char f[32] = {};
        std::snprintf(reinterpret_cast<char*>(f), 11, "F%d", k);
        f[11] = 'C';
        f[16] = static_cast<unsigned char>(k + 1 < fieldsCount ? 254 : lastLength);
        std::fwrite(f, 1, 32, d);
    }
    std::fputc(0x0D, d);
    std::fclose(d);
    // The rows: blanks are what matter to the deletion bytes; the file is left sparse past them.
    fs::resize_file(fs::path(shp).replace_extension(".dbf"), headerLength + 65535ULL * rows);
}

void BM_OpenSparseWideTable(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "vexil-bench-dbf";
    fs::create_directories(dir);
    const fs::path shp = dir / "sparse_wide.shp";
    if (!fs::exists(shp)) writeSparseWideLayer(shp);
    for (auto _ : state) {
        model::ClearLayerTable();
        model::AddLayerFromFile(shp.string());
        if (model::LayerLoadResult != 0) {
            state.SkipWithError("the layer did not open");
            return;
        }
    }
    state.counters["rows"] = static_cast<double>(model::LayerTable[model::LayerCount].Table.RecordCount);
}
BENCHMARK(BM_OpenSparseWideTable)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
