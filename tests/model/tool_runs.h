#pragma once
// Running the independent tools (cs2cs, GeographicLib) with every point of a test batched into one
// shell call.
#include "../support/test_support.h"
#include "model/spheroid_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

inline std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// One run of an external tool: its command line and the lines it reads on standard input.
struct ToolRun {
    std::string command;
    std::string input;
};

// Runs every batch through one shell call, in order, and returns the numbers of each output line.
// Fails the test when a tool is missing, fails, or answers a different number of lines.
inline std::vector<std::vector<double>> runTools(const testing_support::TempDir& dir,
                                                 const std::vector<ToolRun>& runs) {
    std::string script;
    std::size_t expected = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string in = dir.file("in" + std::to_string(i) + ".txt");
        testing_support::writeFileText(in, runs[i].input);
        expected += static_cast<std::size_t>(std::count(runs[i].input.begin(), runs[i].input.end(), '\n'));
        script += (i ? " && " : "") + runs[i].command + " < '" + in + "'";
    }
    int rc = -1;
    const std::string out = testing_support::runCommand(script, &rc);
    EXPECT_EQ(rc, 0) << script;
    std::vector<std::vector<double>> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (std::string f; fields >> f;)
            row.push_back(std::strtod(f.c_str(), nullptr));
        rows.push_back(row);
    }
    EXPECT_EQ(rows.size(), expected) << out;
    return rows;
}

// The +a/+b of a table entry for PROJ, and a/f for GeographicLib, so that both tools work on the
// ellipsoid the entry really carries.
inline std::string projEllipsoid(long system) {
    return "+a=" + num(model::SpheroidTable[system].SemiMajor) +
           " +b=" + num(model::SpheroidTable[system].SemiMinor);
}
