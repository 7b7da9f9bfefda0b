#pragma once
// Runs a peer written in Python on a data file and reads back the numbers it prints (its timing, and
// whatever count it reports beside it). An empty result means the peer could not run.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_data {

inline std::vector<double> runPythonPeer(const std::filesystem::path& script,
                                         const std::filesystem::path& data) {
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + data.string() + "'";
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {};
    std::vector<double> numbers;
    double value = 0;
    while (std::fscanf(p, "%lf", &value) == 1)
        numbers.push_back(value);
    ::pclose(p);
    return numbers;
}

} // namespace bench_data
