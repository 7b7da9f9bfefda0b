// Speed of the script engine on a per-record field script: a five-line script compiled once and
// run for one million records, the fields read back after each record as the record runner does.
// A second benchmark measures the runner's present way, which compiles the prologue and the script
// text again for every record. The last ones time built-ins busy with a large value or many small
// ones, and the longest gap between two of their stop checks (a stop waits at most that long).
#include "platform/vb_runtime.h"
#include "platform/vbscript/script_control.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <iterator>
#include <random>
#include <stdexcept>

namespace vbs = platform::vbscript;

namespace {

// Field values of a generated table (seeded, so every run sees the same data).
struct Table {
    // Parallel columns: element r - 1 of each belongs to record r, so record 1 is row 0.
    std::vector<double> pop, area;
    std::vector<std::string> name;
    explicit Table(int records) {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<double> popDist(0, 100000), areaDist(1, 5000);
        for (int r = 0; r < records; ++r) {
            pop.push_back(std::floor(popDist(rng)));
            // Cut to two decimals: 12.3456 becomes 1234 and then 12.34. The draw starts at 1, so
            // the script's POP / AREA never divides by zero.
            area.push_back(std::floor(areaDist(rng) * 100) / 100);
            name.push_back("Place " + std::to_string(r + 1));
        }
    }
};

class RecordObject : public vbs::HostObject {
public:
    // The object keeps a reference to the table, which must outlive it, and its member functions
    // capture this, so it must stay at one address; the benchmarks hold it by shared_ptr.
    explicit RecordObject(const Table& table) : table_(table) {
        addMember("GetRecNo", 0, 0, [this](vbs::Arguments&) { return vbs::Variant::longValue(record); });
        addMember("SetLayerNo", 1, 1, [this](vbs::Arguments& a) {
            layer = a.getLong(0);
            return vbs::Variant();
        });
        addMember("SetRecNo", 1, 1, [this](vbs::Arguments& a) {
            record = a.getLong(0);
            return vbs::Variant();
        });
        // Needs record between 1 and the number of records, as the row is record - 1 without a
        // check. Values go out as strings, which is why the script applies CDbl. Names are matched
        // case-sensitively, and an unknown one gives an empty string.
        addMember("GetFieldValue", 1, 3, [this](vbs::Arguments& a) {
            std::string field = a.getString(0);
            std::size_t row = static_cast<std::size_t>(record - 1);
            if (field == "POP")
                return vbs::Variant::string(std::to_string(static_cast<long>(table_.pop[row])));
            if (field == "AREA")
                return vbs::Variant::string(platform::GeneralNumberText(table_.area[row], '.'));
            if (field == "NAME") return vbs::Variant::string(table_.name[row]);
            return vbs::Variant::string("");
        });
    }
    // The compiled-once benchmark sets record directly from C++; the recompiling one sets it
    // through SetRecNo in the script text.
    std::int32_t layer = 0, record = 0;

private:
    const Table& table_;
};

// With POP 1000 and AREA 16, DENS is 62.5, KIND is "dense" and the label of record 1 is "Place 1
// (62)", since CLng rounds a half to the even number.
const char* kFieldScript = "POP = CDbl(GetFieldValue(\"POP\"))\r\n"
                           "AREA = CDbl(GetFieldValue(\"AREA\"))\r\n"
                           "DENS = POP / AREA\r\n"
                           "If DENS > 50 Then KIND = \"dense\" Else KIND = \"sparse\"\r\n"
                           "LABEL = GetFieldValue(\"NAME\") & \" (\" & CStr(CLng(DENS)) & \")\"";

// Computes the label in C++ from the same row, with the same rounding to even as CLng, so it
// checks the engine independently. Here row counts from 0.
std::string expectedLabel(const Table& t, std::size_t row) {
    double dens = t.pop[row] / t.area[row];
    return t.name[row] + " (" + std::to_string(static_cast<long>(platform::RoundHalfEven(dens))) + ")";
}

void BM_FieldScriptCompiledOnce(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    Table table(records);
    vbs::ScriptControl control;
    auto object = std::make_shared<RecordObject>(table);
    // Adding the members globally (the true) lets the script call GetFieldValue without naming the
    // object.
    control.AddObject("QVXVBS", object, true);
    auto script = control.Compile(kFieldScript);
    auto kind = control.CompileExpression("KIND");
    auto label = control.CompileExpression("LABEL");
    if (!script || !kind || !label) throw std::runtime_error("compile failed");

    // Check the result once before timing.
    object->record = 1;
    vbs::Variant v;
    // The label is evaluated only if the script ran, since it reads a variable that the script
    // sets.
    if (!control.Run(*script) || !control.Evaluate(*label, v) || v.s != expectedLabel(table, 0))
        throw std::runtime_error("wrong result: " + v.s);

    for (auto _ : state) {
        for (int r = 1; r <= records; ++r) {
            // Moving to the next record is just this assignment. The script sets each variable
            // before reading it, so values left from the previous record cannot show through.
            object->record = r;
            if (!control.Run(*script)) throw std::runtime_error(control.Error().Description);
            control.Evaluate(*kind, v);
            control.Evaluate(*label, v);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * records);
    // This kind of counter is multiplied by the iterations and divided by the time: 1,000,000
    // records in one iteration of 2 s give 500,000 per second.
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FieldScriptCompiledOnce)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The runner's present way: per record, one text with the prologue (SetLayerNo, SetRecNo, a Dim and
// an assignment per field) and the script, compiled and run by ExecuteStatement, then one Eval per
// field.
void BM_FieldScriptRecompiledPerRecord(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    Table table(records);
    vbs::ScriptControl control;
    auto object = std::make_shared<RecordObject>(table);
    control.AddObject("QVXVBS", object, true);
    // There are no GetFieldValue calls here, because the prologue assigns POP, AREA and NAME as
    // literals.
    const std::string script = "DENS = POP / AREA\r\n"
                               "If DENS > 50 Then KIND = \"dense\" Else KIND = \"sparse\"\r\n"
                               "LABEL = NAME & \" (\" & CStr(CLng(DENS)) & \")\"\r\n";
    // Builds the whole text for record r; r = 2 takes row 1 and sets NAME = "Place 2". The
    // generated names contain no quotes, so they go between quotes without doubling any.
    auto recordText = [&](int r) {
        std::size_t row = static_cast<std::size_t>(r - 1);
        return "SetLayerNo 1\r\nSetRecNo " + std::to_string(r) +
               "\r\nDim POP\r\nPOP = " + platform::GeneralNumberText(table.pop[row], '.') +
               "\r\nDim AREA\r\nAREA = " + platform::GeneralNumberText(table.area[row], '.') +
               "\r\nDim NAME\r\nNAME = \"" + table.name[row] +
               "\"\r\nDim KIND\r\nKIND = \"\"\r\nDim LABEL\r\nLABEL = \"\"\r\n\r\n" + script + "\r\n";
    };
    vbs::Variant v;
    // Checked against the same expected label as the compiled-once way, so both are known to
    // compute the same thing before they are timed.
    if (!control.ExecuteStatement(recordText(1)) || !control.Eval("LABEL", v) ||
        v.s != expectedLabel(table, 0))
        throw std::runtime_error("wrong result: " + v.s + " " + control.Error().Description);

    // Five values are read back per record, against two in the compiled-once benchmark, so the two
    // rates differ by more than the compiling.
    const char* fields[] = {"POP", "AREA", "NAME", "KIND", "LABEL"};
    for (auto _ : state) {
        for (int r = 1; r <= records; ++r) {
            if (!control.ExecuteStatement(recordText(r)))
                throw std::runtime_error(control.Error().Description);
            for (const char* f : fields)
                control.Eval(f, v);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}
// A tenth of the other benchmark's records, so compare records_per_second, not the total times.
BENCHMARK(BM_FieldScriptRecompiledPerRecord)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The setup runs once, untimed, and leaves a large value in s or a; the call is what is timed and
// puts its result in r.
struct BusyCall {
    const char* setup;
    const char* call;
};

// Splitting 2,000,000 commas gives 2,000,001 empty elements. Filter with False keeps those without
// "x", here all of them, and Trim has 32,000,000 blanks to pass on either side of the "x".
const BusyCall kBusyCalls[] = {
    {"s = Space(64000000) & \"x\"", "r = Mid(s, 3, 5)"},
    {"s = Space(64000000) & \"x\"", "r = Left(s, 63999999)"},
    {"s = String(32000000, ChrW(233))", "r = Right(s, 5)"},
    {"s = Space(32000000) & \"x\" & Space(32000000)", "r = Trim(s)"},
    {"s = Space(64000000)", "r = s & \"x\""},
    {"s = String(2000000, \",\")", "r = Split(s, \",\")"},
    {"a = Split(String(2000000, \",\"), \",\")", "r = Filter(a, \"x\", False)"},
    {"a = Split(String(2000000, \",\"), \",\")", "r = Join(a, \"ab\")"},
    {"a = Split(String(2000000, \",\"), \",\")", "r = a"},
};

void BM_BusyBuiltin(benchmark::State& state) {
    const BusyCall& c = kBusyCalls[state.range(0)];
    state.SetLabel(c.call);
    vbs::ScriptControl control;
    if (!control.ExecuteStatement(c.setup)) throw std::runtime_error(control.Error().Description);
    using Clock = std::chrono::steady_clock;
    Clock::time_point last;
    Clock::duration gap{};
    // The engine calls this at its stop checks, and returning false lets the script go on. It is
    // installed after the setup, so the setup's gaps are not counted.
    control.setAbortCheck([&] {
        const auto now = Clock::now();
        gap = std::max(gap, now - last);
        last = now;
        return false;
    });
    for (auto _ : state) {
        // Restarted for each call, so the wait before the first check counts from the start of the
        // call.
        last = Clock::now();
        if (!control.ExecuteStatement(c.call)) throw std::runtime_error(control.Error().Description);
        // Counts the stretch after the last check too; otherwise a call without a check would show
        // no gap. Checks at 3 and 10 ms in a call of 12 ms give gaps of 3, 7 and 2, so 7 is kept.
        gap = std::max(gap, Clock::now() - last);
        state.PauseTiming();
        // Drops the large result while the clock is paused, so the next call does not pay for
        // releasing it.
        control.ExecuteStatement("r = Empty");
        state.ResumeTiming();
    }
    // The largest gap over all iterations, not a mean.
    state.counters["longest_stop_gap_ms"] = std::chrono::duration<double, std::milli>(gap).count();
}
// DenseRange includes both ends, hence the size minus 1; an entry added to the table is measured
// without a change here.
BENCHMARK(BM_BusyBuiltin)
    ->DenseRange(0, static_cast<int>(std::size(kBusyCalls)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
