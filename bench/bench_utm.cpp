// One million latitude/longitude points to UTM and back on WGS 84, and the same points through PROJ's
// cs2cs (forward, then inverse) for comparison. The points are seeded and lie in zone 31 north, so
// that one cs2cs run per direction takes them all. cs2cs reads and writes text; its time includes
// that, as it does for any user of the tool.
#include "model/spheroid_table.h"
#include "model/utm.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t PointCount = 1000000;
// The longitudes drawn below, 0 to 6 degrees, are exactly the span of this zone, so the two must
// change together.
constexpr long Zone = 31;

struct LatLon {
    double lat, lon;
};

const std::vector<LatLon>& points() {
    // Built on the first call and kept, so both benchmarks convert the same points. Each calls
    // points() before its timed loop, which keeps the generation out of the times.
    static const std::vector<LatLon> pts = [] {
        std::mt19937_64 rng(20261214);
        std::uniform_real_distribution<double> lat(0, 84), lon(0, 6);
        std::vector<LatLon> v(PointCount);
        // A braced list is evaluated left to right, so each point draws its latitude first and the
        // seed gives the same points on every run.
        for (auto& p : v)
            p = {lat(rng), lon(rng)};
        return v;
    }();
    return pts;
}

// Seconds of one pass of our conversions, for the ratio that the cs2cs benchmark reports.
double vexilSecondsPerPass = 0;

// The sum of all results is returned so that the caller can keep the work from being optimised
// away. The inverse gives longitude in x and latitude in y, hence the crossed comparison. A null
// worst skips the error tracking, as the timed passes do.
double roundTrip(const std::vector<LatLon>& pts, double* worst) {
    double sum = 0;
    for (const LatLon& p : pts) {
        const model::UTMPair utm = model::LatLonToUTM(p.lat, p.lon, Zone, false, model::WGS84System);
        const model::UTMPair back = model::UTMToLatLon(utm.x, utm.y, Zone, false, model::WGS84System);
        sum += back.x + back.y;
        if (worst) *worst = std::max({*worst, std::fabs(back.x - p.lon), std::fabs(back.y - p.lat)});
    }
    return sum;
}

void BM_LatLonToUtmAndBack(benchmark::State& state) {
    model::InitSpheroidTable();
    const auto& pts = points();
    double worst = 0;
    roundTrip(pts, &worst);
    // 1e-9 degrees is about 0.1 mm on the ground.
    if (worst > 1e-9) {
        state.SkipWithError("round trip off by more than 1e-9 degrees");
        return;
    }
    // Timed by hand besides the library's own timing, because the cs2cs benchmark needs the mean
    // seconds of a pass. When the library calls this function again with more iterations, the last
    // call's mean stays.
    double seconds = 0;
    std::size_t passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(roundTrip(pts, nullptr));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++passes;
    }
    vexilSecondsPerPass = seconds / static_cast<double>(passes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pts.size()));
}
BENCHMARK(BM_LatLonToUtmAndBack)->Unit(benchmark::kMillisecond);

// 17 significant digits bring any double back exactly from its text. The longest such text has 24
// characters, so the buffer suffices.
std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

void BM_Cs2csSamePoints(benchmark::State& state) {
    // A filter may run this benchmark alone, so it fills the table itself before reading the WGS
    // 84 axes from it.
    model::InitSpheroidTable();
    const auto folder =
        std::filesystem::temp_directory_path() / ("vexil-bench-utm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.txt").string(), utm = (folder / "utm.txt").string(),
                      back = (folder / "back.txt").string();
    {
        // The stream lives only in this block, so the file is flushed and closed before cs2cs
        // opens it.
        std::ofstream out(in);
        for (const LatLon& p : points())
            out << num(p.lon) << ' ' << num(p.lat) << '\n';
    }
    const model::SpheroidRecord& wgs = model::SpheroidTable[model::WGS84System];
    const std::string geo =
        "+proj=longlat +a=" + num(wgs.SemiMajor) + " +b=" + num(wgs.SemiMinor) + " +no_defs";
    const std::string proj = "+proj=utm +zone=" + std::to_string(Zone) + " +a=" + num(wgs.SemiMajor) +
                             " +b=" + num(wgs.SemiMinor) + " +no_defs";
    // The && starts the inverse only after a successful forward run, so one exit status covers
    // both. The forward output keeps six decimals of a metre, the inverse twelve of a degree.
    const std::string command = "cs2cs -f %.6f " + geo + " +to " + proj + " < '" + in + "' > '" + utm +
                                "' && cs2cs -f %.12f " + proj + " +to " + geo + " < '" + utm + "' > '" +
                                back + "'";
    double seconds = 0;
    std::size_t passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cs2cs failed (is proj-bin installed?)");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++passes;
    }
    // Check once that cs2cs answered every point and gave the first one back.
    std::ifstream result(back);
    std::size_t lines = 0;
    double lon0 = 0, lat0 = 0;
    for (std::string line; std::getline(result, line); ++lines)
        if (lines == 0) std::sscanf(line.c_str(), "%lf %lf", &lon0, &lat0);
    // Removed before the returns below, so a failed run leaves no folder behind either.
    std::filesystem::remove_all(folder);
    if (passes == 0) return;
    if (lines != PointCount || std::fabs(lon0 - points()[0].lon) > 1e-6) {
        state.SkipWithError("cs2cs did not give the points back");
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(passes * PointCount));
    // Zero means that the first benchmark has not run in this process, and the ratio is left out.
    // With 3 s here and 0.5 s there it is 6.
    if (vexilSecondsPerPass > 0)
        state.counters["cs2cs_over_vexil"] = seconds / static_cast<double>(passes) / vexilSecondsPerPass;
}
// The work happens in child processes, whose CPU time is not charged to this one, so wall time is
// measured.
BENCHMARK(BM_Cs2csSamePoints)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
