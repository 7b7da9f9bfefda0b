#pragma once
// The temporary folder of one benchmark program, made on first use and removed with everything in it
// when the program exits.
#include <filesystem>
#include <string>
#include <unistd.h>

namespace bench_data {

// <temp>/vexil-bench-<name>-<pid>.
inline std::filesystem::path benchFolder(const std::string& name) {
    struct Folder {
        std::filesystem::path path;
        explicit Folder(std::filesystem::path p) : path(std::move(p)) {
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder(std::filesystem::temp_directory_path() /
                               ("vexil-bench-" + name + "-" + std::to_string(::getpid())));
    return folder.path;
}

} // namespace bench_data
