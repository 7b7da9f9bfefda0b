#pragma once
// What one run of a script may take of the machine besides time: native stack and memory. A host
// that runs strangers' scripts must survive any text, so both are measured, not counted:
//  - the stack: the interpreter walks the script's tree recursively (calls, nested blocks, nested
//    expressions), so before each step it checks how much of the thread's own stack is left, and
//    a script that would leave less than a reserve fails with "Out of stack space";
//  - memory: every value a built-in, an operator or a declaration builds is charged before it is
//    built, and the run fails with "Out of memory" once the process's allocator holds more than the
//    run's budget beyond what it held when the run began. The allocator is asked only once a run
//    has charged something large or a megabyte in all (asking walks its free lists, which cost a
//    short run more than its statements); its zero is then what the allocator holds less what the
//    run has charged so far.
// Large values also give the host its stop check (poll), so a script busy with huge texts is
// stopped as promptly as one running many small statements: a built-in that scans or builds one
// large value calls workSlice() after every slice of that work (kWorkSliceBytes of text or
// kWorkSliceElements array elements), and the stop check runs there as it does between statements.
//
// A host that runs one script many times over (once for every record of a table) holds one budget
// for all of those runs (hold/release): what a run keeps in the script's variables then counts
// against the runs after it.
#include <cstddef>
#include <functional>

namespace platform::vbscript {

// The work between two stop checks of a built-in busy with one large value: bytes of text scanned
// or built, elements of an array made or freed (each costs about as much as the few thousand
// statements between two checks of the interpreter).
inline constexpr std::size_t kWorkSliceBytes = std::size_t{256} << 10;
inline constexpr std::size_t kWorkSliceElements = std::size_t{16} << 10;

// The memory a run may add to the process, by default.
inline constexpr std::size_t kDefaultScriptMemory = std::size_t{512} << 20;

// Bytes the process's allocator holds now (the sanitizer's allocator under AddressSanitizer).
std::size_t allocatedBytes();

// True when the calling thread has less stack left below the caller than the engine keeps in
// reserve for the host, the built-ins and the sanitizers.
bool nativeStackNearlyFull();

class RunLimits {
public:
    std::size_t memoryLimit = kDefaultScriptMemory;
    // Called for every large value, and by the interpreter between statements; with true after a
    // slice of a built-in's work on one large value, when the stop check is due at once.
    std::function<void(bool slice)> poll;

    // Starts a run: the memory held now is the run's zero (measured when first needed). Nothing
    // while a budget is held.
    void begin();
    // Holds one budget over the runs until the matching release(): its zero is the memory held
    // now, and runs in between take no zero of their own. Holds nest.
    void hold();
    void release();
    bool held() const { return holds_ > 0; }
    // Before building a value of that many bytes: "Out of memory" (7) when the run would pass its
    // budget. Small charges are added up and measured once they come to a megabyte.
    void charge(std::size_t bytes);
    // Measures what the run holds now.
    void check() { charge(0); }

private:
    std::size_t base_ = 0;
    bool baseKnown_ = false;
    std::size_t small_ = 0;
    std::size_t charged_ = 0; // since begin(), until the zero is known
    int holds_ = 0;
};

// The limits of the run on this thread (set by the interpreter while a script runs); null when none.
RunLimits* activeRunLimits();
// Installs limits for the current thread for the lifetime of the scope (nested runs keep the outer).
class ActiveRunLimits {
public:
    explicit ActiveRunLimits(RunLimits& limits);
    ~ActiveRunLimits();
    ActiveRunLimits(const ActiveRunLimits&) = delete;
    ActiveRunLimits& operator=(const ActiveRunLimits&) = delete;

private:
    RunLimits* previous_;
};

// Charges the active run for a value of that many bytes (nothing outside a run).
void chargeScriptMemory(std::size_t bytes);
// A built-in finished one slice of its work on a large value: the active run's stop check runs
// (nothing outside a run). May raise "User interrupt occurred".
void workSlice();
// The work of a built-in busy with many small pieces (the elements of an array, the pieces of a
// text), counted so that the stop check runs after every slice of it as after a slice of work on
// one large value.
class WorkMeter {
public:
    void bytes(std::size_t n) { add(n); }
    void elements(std::size_t n = 1) { add(n * (kWorkSliceBytes / kWorkSliceElements)); }

private:
    void add(std::size_t work) {
        done_ += work;
        if (done_ < kWorkSliceBytes) return;
        done_ = 0;
        workSlice();
    }
    std::size_t done_ = 0;
};

// A text of that many bytes is about to be built: "Out of string space" (14) beyond the longest
// text a script may hold, else charged to the run.
void reserveText(std::size_t bytes);
// An array of that many elements is about to be built: "Out of memory" beyond the most elements an
// array may hold, else charged to the run.
void reserveArray(std::size_t elements);

} // namespace platform::vbscript
