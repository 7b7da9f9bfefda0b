#pragma once
// The rebuilt layers as GDAL reads them: the field list of `ogrinfo -so` and the features of
// `ogrinfo -al` (every field's value and the geometry text, per feature in file order).
#include "../support/test_support.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tabletest {

struct OgrFeature {
    std::map<std::string, std::string> values; // field name -> value as ogrinfo prints it
    std::string geometry;
};

inline std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// "NAME: Type (w.d)" for every field, in order.
inline std::vector<std::string> ogrSchema(const std::string& shp) {
    const std::string out = testing_support::runCommand("ogrinfo -so " + shellQuoted(shp) + " -al 2>&1");
    std::vector<std::string> fields;
    std::istringstream in(out);
    // Field lines stand unindented after the metadata, "name: type (width.precision)".
    for (std::string l; std::getline(in, l);) {
        const auto colon = l.find(": ");
        if (colon != std::string::npos && colon > 0 && l[0] != ' ' && l.back() == ')' &&
            l.rfind("Extent", 0) != 0 && l.find(" (", colon) != std::string::npos &&
            l.find_first_of(" =", 0) > colon)
            fields.push_back(l);
    }
    return fields;
}

// An optional -sql statement names what ogrinfo reads instead of the layer.
inline std::vector<OgrFeature> ogrFeatures(const std::string& shp, const std::string& sql = "") {
    const std::string out = testing_support::runCommand(
        "ogrinfo -q " + shellQuoted(shp) + (sql.empty() ? " -al" : " -sql " + shellQuoted(sql)) + " 2>&1");
    std::vector<OgrFeature> features;
    std::istringstream in(out);
    // "  NAME (Type) = value" per field, then the geometry text, indented by two.
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        if (features.empty() || l.size() < 3 || l.rfind("  ", 0) != 0) continue;
        const auto open = l.find(" (", 2), eq = l.find(") =", 2);
        if (open != std::string::npos && eq != std::string::npos && open < eq && l.find(' ', 2) == open) {
            std::string value = l.substr(eq + 3);
            if (!value.empty() && value[0] == ' ') value.erase(0, 1);
            features.back().values[l.substr(2, open - 2)] = value;
        } else {
            features.back().geometry = l.substr(2);
        }
    }
    return features;
}

} // namespace tabletest
