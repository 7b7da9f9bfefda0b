#include "model/prj_reader.h"

#include "model/path_services.h"

#include "model/combo_list.h"
#include "model/current_dir.h"
#include "model/model_host.h"
#include "model/spheroid_table.h"
#include "platform/vb_runtime.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace model {

namespace {

// WKT definitions are a few hundred bytes; a file far beyond that is not a projection file, and is
// not pulled into memory.
constexpr std::uintmax_t MaxPrjFileSize = 1 << 20;

// The first text of the projection list of the open editor: its WGS 84 position invites a new system.
constexpr const char* ConfigureNewProjectionText = "Configure New Projection System";

constexpr auto npos = std::string::npos;

// The characters strictly between positions open and close; false unless both were found and at
// least one character lies between them.
bool takeBetween(const std::string& text, std::size_t open, std::size_t close, std::string& out) {
    if (open == npos || close == npos || close <= open + 1) return false;
    out = text.substr(open + 1, close - open - 1);
    return true;
}

// The first c after position pos (npos when pos itself is npos).
std::size_t findAfter(const std::string& text, char c, std::size_t pos) {
    return pos == npos ? npos : text.find(c, pos + 1);
}

// Value of a PARAMETER keyword: from the first comma after the keyword to the next "]".
bool parameterText(const std::string& upper, const std::string& keyword, std::string& out) {
    const std::size_t at = upper.find(keyword);
    if (at == npos) return false;
    const std::size_t comma = upper.find(',', at + keyword.size());
    return takeBetween(PrjText, comma, findAfter(upper, ']', comma), out);
}

// A parameter whose value text holds no number is taken as missing, so the field keeps its default.
void readParameter(const std::string& upper, const std::string& keyword, double& field) {
    std::string text;
    double value = 0;
    if (parameterText(upper, keyword, text) && readPrjNumber(text, value)) field = value;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

void ClearPrjReader() {
    PrjText.clear();
    PrjIsTransverseMercator = false;
}

bool readPrjNumber(const std::string& text, double& value) {
    value = 0;
    // Gather the number's characters, skipping blanks wherever they stand.
    std::string number;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && isBlank(text[i]))
            ++i;
    };
    auto digits = [&] {
        bool any = false;
        for (skip(); i < text.size() && text[i] >= '0' && text[i] <= '9'; skip()) {
            number += text[i++];
            any = true;
        }
        return any;
    };
    skip();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    bool any = digits();
    skip();
    if (i < text.size() && text[i] == '.') {
        number += '.';
        ++i;
        any = digits() || any;
    }
    if (!any) return false;
    // An exponent counts only with at least one digit after the letter and its sign.
    skip();
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        const std::size_t mark = i;
        const std::size_t length = number.size();
        ++i;
        skip();
        std::string exponent = "e";
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) exponent += text[i++];
        number += exponent;
        if (!digits()) {
            number.resize(length);
            i = mark;
        }
    }
    const std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), value);
    // A result beyond the Double range: no number the file could mean.
    if (r.ec != std::errc()) {
        value = 0;
        return false;
    }
    return true;
}

double parsePrjNumber(const std::string& text) {
    double value = 0;
    readPrjNumber(text, value);
    return value;
}

bool ParsePrjText() {
    SpheroidScratch = SpheroidRecord{};
    SpheroidScratch.ScaleFactor = 1;
    const std::string upper = platform::upperAscii(PrjText);

    std::string text;
    const std::string projcs = "PROJCS[";
    if (std::size_t at = upper.find(projcs); at != npos) {
        const std::size_t q1 = upper.find('"', at + projcs.size());
        if (takeBetween(PrjText, q1, findAfter(upper, '"', q1), text)) SpheroidScratch.Name = text;
    }

    // SPHEROID["name",a,invf...]: the name between quotes, a between the first two commas after it,
    // the inverse flattening from the second comma to the next "]" (an AUTHORITY clause that follows
    // it in the same bracket ends the number). Both numbers must lie before that "]": a clause that
    // lacks one does not borrow a number from the clauses after it.
    bool haveA = false, haveInvF = false;
    double a = 0, invf = 0;
    const std::string spheroid = "SPHEROID";
    if (std::size_t at = upper.find(spheroid); at != npos) {
        const std::size_t q1 = upper.find('"', at + spheroid.size());
        const std::size_t q2 = findAfter(upper, '"', q1);
        if (takeBetween(PrjText, q1, q2, text)) SpheroidScratch.Code = text;
        const std::size_t end = findAfter(upper, ']', q2);
        if (end != npos) {
            const std::size_t c1 = findAfter(upper, ',', q2);
            const std::size_t c2 = findAfter(upper, ',', c1);
            if (c2 != npos && c2 < end) {
                haveA = takeBetween(PrjText, c1, c2, text) && readPrjNumber(text, a);
                haveInvF = takeBetween(PrjText, c2, end, text) && readPrjNumber(text, invf);
            }
        }
    }

    PrjIsTransverseMercator = upper.find("TRANSVERSE_MERCATOR") != npos;
    readParameter(upper, "FALSE_EASTING", SpheroidScratch.FalseEasting);
    readParameter(upper, "FALSE_NORTHING", SpheroidScratch.FalseNorthing);
    SpheroidScratch.FalseNorthingSouth = SpheroidScratch.FalseNorthing;
    readParameter(upper, "CENTRAL_MERIDIAN", SpheroidScratch.CentralMeridian);
    readParameter(upper, "SCALE_FACTOR", SpheroidScratch.ScaleFactor);
    readParameter(upper, "LATITUDE_OF_ORIGIN", SpheroidScratch.LatitudeOfOrigin);

    if (!haveA || !haveInvF) return false;
    SpheroidScratch.SemiMajor = a;
    SpheroidScratch.InvFlattening = invf;
    // WKT writes a sphere with an inverse flattening of 0: its semi-minor axis is a itself.
    SpheroidScratch.SemiMinor = invf == 0 ? a : CalcSemiMinorAxis(a, invf);
    const double b = SpheroidScratch.SemiMinor;
    return std::isfinite(a) && std::isfinite(b) && a > 0 && b > 0 && b <= a;
}

bool ReadPrjFile(const std::string& path) {
    // The .prj beside the layer, also when its letter case differs (ROADS.SHP, roads.prj).
    const std::string prjPath = findSiblingFile(path, "prj");
    PrjText.clear();

    std::error_code ec;
    if (!std::filesystem::exists(prjPath, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(prjPath, ec);
    if (ec || size > MaxPrjFileSize) return false;
    std::ifstream in(prjPath, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    // Lines are joined without a separator: a line break inside a number or a name loses nothing.
    for (char c : bytes)
        if (c != '\r' && c != '\n') PrjText += c;
    return true;
}

void LoadPrjProjection(const std::string& path) {
    CurrentDir = GetFileDir(path);
    if (!ReadPrjFile(path)) return;

    const bool ellipsoidStated = ParsePrjText();
    if (PrjIsTransverseMercator && ellipsoidStated) {
        const SpheroidRecord& s = SpheroidScratch;
        AddSpheroidRecord(s.Name, s.Code, s.SemiMajor, s.SemiMinor, s.InvFlattening, s.FalseEasting,
                          s.FalseNorthing, s.FalseNorthingSouth, s.CentralMeridian, s.ScaleFactor,
                          s.LatitudeOfOrigin, 0, 0, 0, 0, 0, 0, 0);
    }

    if (DatumFormOpen) {
        if (ComboList* combo = windowHooks().datumProjectionCombo()) {
            FillSpheroidCombo(*combo, WGS84System);
            combo->setListText(0, ConfigureNewProjectionText);
            combo->setListIndex(combo->listCount() - 1);
        }
    }
}

} // namespace model
