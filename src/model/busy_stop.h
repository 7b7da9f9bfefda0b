#pragma once
// The per-layer busy and stop words that keep long functions apart. Long functions run on the one
// user-interface thread and yield to the event loop after each item, so other commands can run
// meanwhile. A long function on layer i:
//   1. refuses when CheckLayerBusy(i) (logging its own " *** ... has been canceled *** " notice);
//   2. SetLayerStop(i, false);
//   3. marks the layer busy with its name (LayerBusyGuard, which clears the mark on every way out);
//   4. after each item yields and leaves the loop when CheckLayerStop(i) answers true.
// No counters and no nesting: a second SetLayerBusy on a busy layer overwrites the name.
//
// Every operation takes a LayerTable index, temporary slots (0 .. -100) included. An index beyond
// LayerCount (a layer removed meanwhile) or below the temporary slots names no record.
#include <string>

namespace model {

// Sets or clears the busy word and the function name; while the map is drawn on the screen, also
// blocks or unblocks the layer's table windows.
void SetLayerBusy(long i, bool busy, const std::string& functionName);
// True (after logging the busy notice) when the layer is busy.
bool CheckLayerBusy(long i);
// The busy word, without a message; false for an index beyond LayerCount.
bool IsLayerBusy(long i);
// CheckLayerBusy over the user layers: true at the first busy one (which logs its notice).
bool AnyLayerBusy();
// IsLayerBusy over every slot, temporary ones included.
bool AnyLayerBusyQuiet();
// Clears the busy word of every user layer, yielding after each.
void ClearAllLayerBusy();
void SetLayerStop(long i, bool stop);
// Sets the stop request of every slot, yielding after each (used when the main window closes).
void StopAllLayerFunctions();
// True with a notice when the layer was closed meanwhile (index beyond LayerCount) or a stop was
// asked for. Clears neither word.
bool CheckLayerStop(long i);
// The same test without a message.
bool IsLayerStopRequested(long i);
bool AnyLayerStopRequested();

// What a LayerBusyGuard leaves when it ends: Clear (a function that checked the layer was free
// before it started), or Restore: the busy word and function name the layer had at the start are
// put back. A function that marks a layer without checking it first uses Restore, so that running
// inside another function on the same layer (a script's per-feature search during the script run)
// does not free the layer under the outer function.
enum class BusyEnd { Clear, Restore };

// Marks layer i busy with functionName for its lifetime and ends the mark as BusyEnd says, also
// when the function leaves early or throws.
class LayerBusyGuard {
public:
    LayerBusyGuard(long layer, const std::string& functionName, BusyEnd end = BusyEnd::Clear);
    ~LayerBusyGuard();
    LayerBusyGuard(const LayerBusyGuard&) = delete;
    LayerBusyGuard& operator=(const LayerBusyGuard&) = delete;
    // Ends the mark now (once).
    void release();
    long layer() const { return layer_; }
    // Guards alive now: functions still running (the main window waits for 0 before it shuts down).
    static long alive() { return alive_; }

private:
    long layer_;
    bool held_ = true;
    bool restore_ = false;
    bool previousBusy_ = false;
    std::string previousFunction_;
    inline static long alive_ = 0;
};

} // namespace model
