/*
 * Keeps the busy and stop words in the LayerTable records, through which long functions exclude
 * and end one another cooperatively. A stop is only a request: it takes effect when the running
 * function next asks, and it stays set until SetLayerStop clears it.
 */
#include "model/busy_stop.h"

#include "model/layer_table.h"
#include "model/model_host.h"

namespace model {

void SetLayerBusy(long i, bool busy, const std::string& functionName) {
    if (!IsLayerSlot(i)) return;
    LayerRecord& r = LayerTable[i];
    r.BusyFunction = functionName;
    r.Busy = busy;
    // The table windows are blocked only for the screen; printing and image saving switch the
    // output away and back within one command.
    if (mapStateHooks().outputIsScreen()) windowHooks().blockTable(i, busy);
}

bool CheckLayerBusy(long i) {
    if (!IsLayerSlot(i) || !LayerTable[i].Busy) return false;
    const LayerRecord& r = LayerTable[i];
    LogMessage(" *** Sorry Layer " + r.Name + " is busy with " + r.BusyFunction +
               " function, Please terminate it first, or Please wait *** ");
    return true;
}

bool IsLayerBusy(long i) {
    return IsLayerSlot(i) && LayerTable[i].Busy;
}

bool AnyLayerBusy() {
    // Stops at the first busy layer, so one call logs at most one notice.
    for (long i = 1; i <= LayerCount; ++i)
        if (CheckLayerBusy(i)) return true;
    return false;
}

bool AnyLayerBusyQuiet() {
    for (long i = FirstTempLayer; i <= LayerCount; ++i)
        if (IsLayerBusy(i)) return true;
    return false;
}

void ClearAllLayerBusy() {
    // LayerCount is read again on each pass, since commands run during the yield may change it.
    for (long i = 1; i <= LayerCount; ++i) {
        SetLayerBusy(i, false, std::string());
        YieldToEvents();
    }
}

void SetLayerStop(long i, bool stop) {
    if (!IsLayerSlot(i)) return;
    LayerTable[i].StopRequest = stop;
}

void StopAllLayerFunctions() {
    for (long i = FirstTempLayer; i <= LayerCount; ++i) {
        SetLayerStop(i, true);
        YieldToEvents();
    }
}

bool CheckLayerStop(long i) {
    // An index without a record counts as stopped, so the caller leaves its loop before using the
    // layer again.
    if (!IsLayerSlot(i)) {
        LogMessage(" *** A Function has been terminated in the closed Layer *** ");
        return true;
    }
    const LayerRecord& r = LayerTable[i];
    if (!r.StopRequest) return false;
    LogMessage(" *** Function " + r.BusyFunction + " in Layer " + r.Name + " has been terminated *** ");
    return true;
}

bool IsLayerStopRequested(long i) {
    return !IsLayerSlot(i) || LayerTable[i].StopRequest;
}

bool AnyLayerStopRequested() {
    for (long i = 1; i <= LayerCount; ++i)
        if (IsLayerStopRequested(i)) return true;
    return false;
}

LayerBusyGuard::LayerBusyGuard(long layer, const std::string& functionName, BusyEnd end)
    : layer_(layer), restore_(end == BusyEnd::Restore) {
    ++alive_;
    // Saved before SetLayerBusy overwrites both words. With Restore inside a function "A", true
    // and "A" are kept here and put back by release.
    if (restore_ && IsLayerSlot(layer_)) {
        previousBusy_ = LayerTable[layer_].Busy;
        previousFunction_ = LayerTable[layer_].BusyFunction;
    }
    SetLayerBusy(layer_, true, functionName);
}

LayerBusyGuard::~LayerBusyGuard() {
    release();
    // Dropped here and not in release: a function that ended its mark early still counts as
    // running.
    --alive_;
}

void LayerBusyGuard::release() {
    if (!held_) return;
    // Lowered first, so the destructor after an explicit release cannot clear a mark that another
    // function has set since.
    held_ = false;
    if (restore_ && previousBusy_)
        SetLayerBusy(layer_, true, previousFunction_);
    else
        SetLayerBusy(layer_, false, std::string());
}

} // namespace model
