/*
 * Recognises a UTM definition by searching the .prj text for its parameters, without parsing its
 * brackets. The text is first brought to lower case without white space, so that each search key
 * can be one fixed string; the numbers found must then agree with those of a zone.
 */
#include "coords/prj_utm_zone.h"

#include "model/prj_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace coords {

namespace {

// The value of PARAMETER["name", value] in lower-cased text; false when the text has none.
bool parameter(const std::string& text, const std::string& name, double& value) {
    // The closing quote in the key keeps a longer name with the same start from matching.
    const std::string key = "parameter[\"" + name + "\"";
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return false;
    const std::size_t comma = text.find(',', at + key.size());
    return comma != std::string::npos && model::readPrjNumber(text.substr(comma + 1), value);
}

bool near(double a, double b) {
    // The margin is relative to b, but absolute below 1: 500000 may be off by 0.5, 0 by 0.000001.
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
}

} // namespace

bool PrjUtmZone(const std::string& layerPath, long& zone, bool& south) {
    // The reader's text is module state that a coordinate-system read may still want: it is kept.
    const std::string kept = model::PrjText;
    const bool read = model::ReadPrjFile(layerPath);
    std::string text = model::PrjText;
    model::PrjText = kept;
    if (!read) return false;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
               text.end());
    double scale = 0, easting = 0, northing = 0, meridian = 0;
    if (text.find("projection[\"transverse_mercator\"]") == std::string::npos ||
        !parameter(text, "scale_factor", scale) || !parameter(text, "false_easting", easting) ||
        !parameter(text, "central_meridian", meridian))
        return false;
    // Only the false northing may be missing; it then counts as 0, the northern hemisphere.
    if (!parameter(text, "false_northing", northing)) northing = 0;
    // Meridian 3 gives 186 / 6 = 31; meridian 4 gives 31.17, which rounds to 31 but lies too far
    // from it to pass.
    const double z = (meridian + 183) / 6;
    const long whole = std::lround(z);
    if (!near(scale, 0.9996) || !near(easting, 500000) || !near(z, static_cast<double>(whole)) || whole < 1 ||
        whole > 60 || !(near(northing, 0) || near(northing, 10000000)))
        return false;
    zone = whole;
    south = near(northing, 10000000);
    return true;
}

} // namespace coords
