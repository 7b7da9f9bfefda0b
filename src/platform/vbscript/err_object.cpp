/*
 * Gives scripts a live view of the run's error state: the constructor registers members whose
 * closures read and write the shared ErrState directly, while Raise leaves that state alone and
 * throws a ScriptError for the code above to handle.
 */
#include "platform/vbscript/err_object.h"

#include "platform/vbscript/errors.h"
#include "platform/vbscript/interpreter.h"

namespace platform::vbscript {

// The state is held by reference and the closures capture this, so the ErrState must outlive the
// object and the object must stay at its address.
ErrObject::ErrObject(ErrState& state) : state_(state) {
    int number = addMember(
        "Number", 0, 0, [this](Arguments&) { return Variant::longValue(state_.number); },
        [this](Arguments& a, const Variant& v) { state_.number = toLong(v, a.decimalSeparator()); });
    setDefaultMember(number);
    addMember(
        "Description", 0, 0, [this](Arguments&) { return Variant::string(state_.description); },
        [this](Arguments& a, const Variant& v) { state_.description = toText(v, a.decimalSeparator()); });
    addMember(
        "Source", 0, 0, [this](Arguments&) { return Variant::string(state_.source); },
        [this](Arguments& a, const Variant& v) { state_.source = toText(v, a.decimalSeparator()); });
    addMember("HelpFile", 0, 0, [](Arguments&) { return Variant::string(""); });
    addMember("HelpContext", 0, 0, [](Arguments&) { return Variant::longValue(0); });
    addMember("Clear", 0, 0, [this](Arguments&) {
        state_ = {};
        return Variant();
    });
    // Raise number, [source], [description]: the description defaults to the engine's own text.
    addMember("Raise", 1, 5, [](Arguments& a) -> Variant {
        std::int32_t n = a.getLong(0);
        if (n == 0) raise(err::InvalidCall);
        ScriptError e(n, a.isMissing(2) ? errorText(n) : a.getString(2));
        // Without a source argument the error keeps the one its constructor set.
        if (!a.isMissing(1)) e.source = a.getString(1);
        throw e;
    });
}

} // namespace platform::vbscript
