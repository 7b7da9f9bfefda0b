/*
 * Converts between an image's edges in map units and the pixel size and top-left pixel centre that
 * a world file holds. Writing orders the edges, derives the six lines and hands them to a
 * BinaryWriter, which is either committed or abandoned. Reading reverses the arithmetic and
 * assigns the results only after every check has passed.
 */
#include "model/world_file.h"

#include "model/binary_io.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/side_file.h"
#include "model/text_file.h"
#include "platform/vb_runtime.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace model {

namespace {

// "0.0000000000000" with "." as the decimal separator whatever the locale.
std::string worldNumber(double v) {
    // The largest double has 309 digits before the point, so with sign, point and 13 decimals it
    // needs 324 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 13);
    if (result.ec != std::errc()) return "0.0000000000000";
    std::string text(buffer, result.ptr);
    // A tiny negative value rounds to zero but keeps its sign, which is dropped here.
    if (text == "-0.0000000000000") text.erase(0, 1);
    return text;
}

// A world file is a handful of short lines; anything far larger is not one.
constexpr std::size_t MaxWorldFileBytes = 64 * 1024;

} // namespace

bool WriteWorldFile(const std::string& imagePath, double x1, double y1, double x2, double y2, long widthPx,
                    double heightPx) {
    // Written as a negated comparison so that a NaN height is refused too.
    if (widthPx <= 0 || !(heightPx > 0)) return false;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 > y1) std::swap(y1, y2);
    // x1 is the left and y1 the top edge now.
    const double a = (x2 - x1) / static_cast<double>(widthPx);
    const double e = (y1 - y2) / heightPx;
    // Edges 100 to 200 over 50 pixels give a = 2 and a first pixel centre at 101.
    const double c = x1 + a / 2;
    const double f = y1 - e / 2;
    const std::string text = worldNumber(a) + "\r\n0\r\n0\r\n" + worldNumber(-e) + "\r\n" + worldNumber(c) +
                             "\r\n" + worldNumber(f) + "\r\n";
    model::BinaryWriter out;
    if (!out.open(model::GetWorldFilePath(imagePath))) return false;
    out.bytes(text);
    if (out.failed()) {
        out.abandon();
        return false;
    }
    return out.commit();
}

void ReadWorldFile(const std::string& imagePath, double& left, double& top, double& right, double& bottom,
                   long widthPx, double heightPx, bool& found) {
    std::string text;
    // Every early return leaves found as the caller set it, so it must be false before the call.
    if (model::ReadSideFile(model::findWorldFile(imagePath), MaxWorldFileBytes, text) !=
        model::SideFileRead::Read)
        return;
    const std::vector<std::string> lines = model::SplitTextLines(text, 6);
    if (lines.size() < 6) return;
    // The sign is dropped because the height is stored negative; the edges below need plain sizes.
    const double a = std::fabs(platform::ParseLocaleNumberLenient(lines[0]));
    const double e = std::fabs(platform::ParseLocaleNumberLenient(lines[3]));
    const double c = platform::ParseLocaleNumberLenient(lines[4]);
    const double f = platform::ParseLocaleNumberLenient(lines[5]);
    if (!(a > 0) || !(e > 0) || !std::isfinite(a) || !std::isfinite(e) || !std::isfinite(c) ||
        !std::isfinite(f))
        return;
    // C and F are the centre of the top-left pixel.
    left = c - a / 2;
    top = f + e / 2;
    right = left + static_cast<double>(widthPx) * a;
    bottom = top - e * heightPx;
    found = true;
}

} // namespace model
