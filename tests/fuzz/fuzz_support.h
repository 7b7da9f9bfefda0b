#pragma once
// What every fuzz harness needs around its reader: a private folder for the files an input becomes
// (under TMPDIR, which /dev/shm keeps in memory; removed when the process ends) and writing an
// input's bytes to a file there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz_support {

inline std::string& folder() {
    static std::string path;
    return path;
}

// Creates the harness's folder once, named after tag.
inline const std::string& makeFolder(const char* tag) {
    if (folder().empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexil-" + tag + "-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        folder() = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder(), ec);
        });
    }
    return folder();
}

inline void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Splits an input in two at a little-endian 16-bit length at its start (cut to what is there).
struct TwoParts {
    const std::uint8_t* first = nullptr;
    std::size_t firstSize = 0;
    const std::uint8_t* second = nullptr;
    std::size_t secondSize = 0;
};
inline TwoParts splitInput(const std::uint8_t* data, std::size_t size) {
    TwoParts p;
    std::size_t l = 0;
    if (size >= 2) {
        l = data[0] | (std::size_t{data[1]} << 8);
        data += 2;
        size -= 2;
    } else {
        size = 0;
    }
    if (l > size) l = size;
    p.first = data;
    p.firstSize = l;
    p.second = data + l;
    p.secondSize = size - l;
    return p;
}

// A copy of the fixture files base.* of tests/data/<set> in the folder; the path of its .shp.
inline std::string copyFixture(const std::string& set, const std::string& base) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(VEXIL_TEST_DATA_DIR) / set;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        std::error_code ec;
        fs::copy_file(from / (base + ext), fs::path(folder()) / (base + ext),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) std::abort();
    }
    return folder() + "/" + base + ".shp";
}

} // namespace fuzz_support
