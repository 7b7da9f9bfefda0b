/*
 * Builds the table through which scripts reach their built-in functions and constants, and fills
 * in its core group: conversions, type tests, arrays, random numbers, dialogs and Eval. The table
 * is keyed by lower-case name and built once, on the first lookup. A function entry carries its
 * argument limits and a handler that takes the Runtime and the call's Arguments, then returns a
 * Variant or raises a script error. Rnd and randomize share the generator state kept in the
 * Runtime, so their results depend on the order of earlier calls in the same run.
 */
#include "platform/vbscript/builtins.h"

#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/errors.h"
#include "platform/vbscript/number_text.h"
#include "platform/vbscript/run_limits.h"
#include "platform/vbscript/script_ui.h"

#include <chrono>
#include <cstring>

namespace platform::vbscript {

void addBuiltin(BuiltinTable& table, std::string name, int minArgs, int maxArgs, BuiltinFunction fn) {
    // The key is made before the name is moved into the entry, which keeps the spelling as
    // written. Adding a name that differs only in case replaces the earlier entry.
    std::string lower = toLowerAscii(name);
    table[lower] = Builtin{std::move(name), minArgs, maxArgs, fn, {}};
}

void addConstant(BuiltinTable& table, std::string name, Variant value) {
    std::string lower = toLowerAscii(name);
    // A constant is an entry with no handler and no arguments; the null function is what sets it
    // apart, so it must be tested before a call.
    table[lower] = Builtin{std::move(name), 0, 0, nullptr, std::move(value)};
}

const BuiltinTable& builtinTable() {
    // A local static is initialised once even when several threads arrive together, and it is
    // const afterwards. The groups are added in this order, so on a shared name the later group
    // wins.
    static const BuiltinTable table = [] {
        BuiltinTable t;
        addCoreBuiltins(t);
        addTextBuiltins(t);
        addMathBuiltins(t);
        addDateBuiltins(t);
        return t;
    }();
    return table;
}

// The name must already be in lower case, since the lookup is exact. The result is null for an
// unknown name; otherwise it points into the table, which does not change once built, so callers
// may keep the pointer.
const Builtin* findBuiltin(const std::string& lowerName) {
    const auto& table = builtinTable();
    auto it = table.find(lowerName);
    return it == table.end() ? nullptr : &it->second;
}

namespace {

// Rnd: the runtime's 24-bit linear congruential generator.
void nextRnd(Runtime& rt) {
    // The mask keeps the state to 24 bits, and dividing by 16777216 (2^24) puts the result in the
    // range from 0 up to but not including 1. From seed 0 the next state is 0xC39EC3 = 12820163,
    // which gives about 0.76414. A 24-bit state over a power of two fits a Single exactly, so Rnd
    // loses nothing in its cast.
    rt.rndSeed = (rt.rndSeed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    rt.lastRnd = static_cast<double>(rt.rndSeed) / 16777216.0;
}

// The reference points into the array held by the argument, so it must not outlive the call's
// Arguments.
const ArrayData& arrayArg(Arguments& a, std::size_t i) {
    const Variant& v = a.at(i);
    if (!v.isArray()) raise(err::TypeMismatch);
    return *v.arr;
}

// Turns the script's dimension number, counted from 1 and 1 when left out, into an index into
// counts. The test for less than 1 comes first, because a negative number cast to size_t would
// turn into a huge one.
std::size_t dimensionArg(Arguments& a, const ArrayData& data) {
    std::int32_t dim = a.getLong(1, 1);
    if (dim < 1 || static_cast<std::size_t>(dim) > data.dims()) raise(err::SubscriptOutOfRange);
    return static_cast<std::size_t>(dim - 1);
}

// Lets a conversion refuse Null with its own error before the converter sees the value.
Variant notNull(const Variant& v) {
    if (v.isNull()) raise(err::InvalidUseOfNull);
    return v;
}

// IsNumeric: Empty counts as a number, a Date does not.
bool isNumericValue(const Variant& v, char sep) {
    if (v.type == VType::String) {
        double d;
        // Only Ok counts, so a text whose number is too large is not numeric either. The parsed
        // value itself is dropped.
        return parseScriptNumber(v.s, sep, d) == NumberParse::Ok;
    }
    return v.type == VType::Empty || (v.isNumeric() && v.type != VType::Date);
}

// Handlers call this before they touch rt.ui: permission alone is not enough, there must also be a
// dialog object to call.
void requireUi(Runtime& rt) {
    if (!rt.allowUi || !rt.ui) raise(err::PermissionDenied);
}

} // namespace

void randomize(Runtime& rt, const Variant* seed, char sep) {
    std::uint64_t bits;
    if (seed) {
        double d = toDouble(*seed, sep);
        std::memcpy(&bits, &d, sizeof bits);
    } else {
        // Without a seed the time since midnight UTC is used, in seconds with a microsecond
        // fraction: the remainder by 86400000000 drops the whole days.
        auto now = std::chrono::system_clock::now().time_since_epoch();
        double timer =
            static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() %
                                86400000000LL) /
            1e6;
        std::memcpy(&bits, &timer, sizeof bits);
    }
    // Mixes the high word of the Double into the middle bits of the seed, keeping its low byte.
    std::uint32_t hi = static_cast<std::uint32_t>(bits >> 32);
    // The two halves of the high word are XORed and moved up one byte. A seed of 1 has the high
    // word 0x3FF00000, which gives 0x3FF0 and then 0x3FF000. As the old low byte stays, the same
    // seed repeats a sequence only if that byte was also the same; calling Rnd with a fixed
    // negative number first ensures this.
    std::uint32_t mixed = ((hi ^ (hi >> 16)) & 0xFFFFu) << 8;
    rt.rndSeed = (rt.rndSeed & 0xFFu) | mixed;
}

void addCoreBuiltins(BuiltinTable& t) {
    // Conversions.
    addBuiltin(t, "CStr", 1, 1,
               [](Runtime&, Arguments& a) { return Variant::string(toText(a.at(0), a.decimalSeparator())); });
    // CInt, CLng, CByte and CBool check for Null here, while the other conversions pass their
    // argument straight to the converter.
    addBuiltin(t, "CInt", 1, 1, [](Runtime&, Arguments& a) {
        return Variant::integer(toInteger(notNull(a.at(0)), a.decimalSeparator()));
    });
    addBuiltin(t, "CLng", 1, 1, [](Runtime&, Arguments& a) {
        return Variant::longValue(toLong(notNull(a.at(0)), a.decimalSeparator()));
    });
    addBuiltin(t, "CByte", 1, 1, [](Runtime&, Arguments& a) {
        return Variant::byte(toByte(notNull(a.at(0)), a.decimalSeparator()));
    });
    addBuiltin(t, "CDbl", 1, 1,
               [](Runtime&, Arguments& a) { return Variant::dbl(toDouble(a.at(0), a.decimalSeparator())); });
    addBuiltin(t, "CSng", 1, 1, [](Runtime&, Arguments& a) {
        return Variant::single(toSingle(a.at(0), a.decimalSeparator()));
    });
    addBuiltin(t, "CCur", 1, 1, [](Runtime&, Arguments& a) {
        return Variant::currency(toCurrency(a.at(0), a.decimalSeparator()));
    });
    addBuiltin(t, "CDate", 1, 1,
               [](Runtime&, Arguments& a) { return Variant::date(toDate(a.at(0), a.decimalSeparator())); });
    addBuiltin(t, "CBool", 1, 1, [](Runtime&, Arguments& a) {
        return Variant::boolean(toBool(notNull(a.at(0)), a.decimalSeparator()));
    });

    // Type tests.
    addBuiltin(t, "IsEmpty", 1, 1,
               [](Runtime&, Arguments& a) { return Variant::boolean(a.at(0).isEmpty()); });
    addBuiltin(t, "IsNull", 1, 1, [](Runtime&, Arguments& a) { return Variant::boolean(a.at(0).isNull()); });
    addBuiltin(t, "IsArray", 1, 1,
               [](Runtime&, Arguments& a) { return Variant::boolean(a.at(0).isArray()); });
    addBuiltin(t, "IsObject", 1, 1,
               [](Runtime&, Arguments& a) { return Variant::boolean(a.at(0).isObject()); });
    addBuiltin(t, "IsNumeric", 1, 1, [](Runtime&, Arguments& a) {
        return Variant::boolean(isNumericValue(a.at(0), a.decimalSeparator()));
    });
    // A text is a date when TryParseDateText accepts it; the serial it yields is not used. Numbers
    // give False, even though they could serve as serials.
    addBuiltin(t, "IsDate", 1, 1, [](Runtime&, Arguments& a) {
        const Variant& v = a.at(0);
        double d;
        return Variant::boolean(v.type == VType::Date || (v.isString() && TryParseDateText(v.s, d)));
    });
    addBuiltin(t, "TypeName", 1, 1,
               [](Runtime&, Arguments& a) { return Variant::string(typeName(a.at(0))); });
    addBuiltin(t, "VarType", 1, 1, [](Runtime&, Arguments& a) {
        return Variant::integer(static_cast<std::int16_t>(varType(a.at(0))));
    });

    // Arrays.
    addBuiltin(t, "Array", 0, 1 << 16, [](Runtime&, Arguments& a) {
        // The element count is reported before anything is allocated or moved.
        reserveArray(a.count());
        auto data = std::make_shared<ArrayData>();
        // counts holds lengths, not upper bounds. Array() with no arguments stores 0, so its
        // UBound is -1.
        data->counts.push_back(static_cast<std::int32_t>(a.count()));
        // The arguments are the call's own values: a text is moved into its element rather than
        // copied, and the stop check runs between slices of a long list or of long texts.
        WorkMeter meter;
        for (std::size_t k = 0; k < a.count(); ++k) {
            // A gap in the list, as in Array(1, , 3), is an error rather than an Empty element.
            if (a.isMissing(k)) raise(err::TypeMismatch);
            Variant& v = a.mutableAt(k);
            meter.elements();
            // The size has to be read before the next line, which may move the text away.
            meter.bytes(v.isString() ? v.s.size() : 0);
            data->items.push_back(v.isString() ? std::move(v) : copyValue(v));
        }
        return Variant::array(std::move(data));
    });
    addBuiltin(t, "UBound", 1, 2, [](Runtime&, Arguments& a) {
        const ArrayData& data = arrayArg(a, 0);
        // The length less one: Array(7, 8, 9) has the count 3 and the upper bound 2.
        return Variant::longValue(data.counts[dimensionArg(a, data)] - 1);
    });
    addBuiltin(t, "LBound", 1, 2, [](Runtime&, Arguments& a) {
        const ArrayData& data = arrayArg(a, 0);
        // Called only for its check, so that LBound with a dimension the array lacks raises an
        // error instead of giving 0.
        dimensionArg(a, data);
        return Variant::longValue(0);
    });

    // Random numbers.
    addBuiltin(t, "Rnd", 0, 1, [](Runtime& rt, Arguments& a) {
        if (!a.isMissing(0)) {
            float n = toSingle(a.at(0), a.decimalSeparator());
            // Zero repeats the last number and leaves the generator where it is.
            if (n == 0) return Variant::single(static_cast<float>(rt.lastRnd));
            if (n < 0) {
                std::uint32_t bits;
                std::memcpy(&bits, &n, sizeof bits);
                // A negative argument replaces the whole state with one made from its own bits, so
                // the same argument gives the same number and sequence. For -1 the bits are
                // 0xBF800000; adding the top byte 0xBF and masking gives 0x8000BF. Control then
                // falls through to nextRnd, as it does for a positive or omitted argument.
                rt.rndSeed = (bits + (bits >> 24)) & 0xFFFFFFu;
            }
        }
        nextRnd(rt);
        return Variant::single(static_cast<float>(rt.lastRnd));
    });

    // Dialogs, only when the host allows UI.
    addBuiltin(t, "MsgBox", 1, 5, [](Runtime& rt, Arguments& a) {
        // The check comes before the arguments are read, so a run without UI gets the permission
        // error whatever was passed.
        requireUi(rt);
        std::string prompt = a.getString(0);
        int buttons = a.getLong(1, 0);
        std::string title = a.getString(2);
        return Variant::integer(static_cast<std::int16_t>(rt.ui->msgBox(prompt, buttons, title)));
    });
    addBuiltin(t, "InputBox", 1, 7, [](Runtime& rt, Arguments& a) {
        requireUi(rt);
        std::string answer;
        // Cancel gives Empty, as VBScript's InputBox does, so a script can tell it from "".
        if (!rt.ui->inputBox(a.getString(0), a.getString(1), a.getString(2), answer)) return Variant();
        return Variant::string(std::move(answer));
    });

    // Eval(text): the value of an expression, evaluated at global scope.
    addBuiltin(t, "Eval", 1, 1, [](Runtime& rt, Arguments& a) {
        std::string text = a.getString(0);
        // Eval works only where the Runtime carries an evaluator; otherwise the call is invalid.
        if (!rt.eval) raise(err::InvalidCall);
        return rt.eval(text);
    });

    // The sandbox: scripts cannot create or reach outside objects.
    addBuiltin(t, "CreateObject", 1, 2,
               [](Runtime&, Arguments&) -> Variant { raise(err::CannotCreateObject); });
    // The return type is spelled out because a body that only raises would be deduced as void and
    // would not fit the handler type.
    addBuiltin(t, "GetObject", 0, 2, [](Runtime&, Arguments&) -> Variant { raise(err::CannotCreateObject); });

    // Constants.
    addConstant(t, "vbCr", Variant::string("\r"));
    addConstant(t, "vbLf", Variant::string("\n"));
    addConstant(t, "vbCrLf", Variant::string("\r\n"));
    addConstant(t, "vbNewLine", Variant::string("\r\n"));
    addConstant(t, "vbTab", Variant::string("\t"));
    addConstant(t, "vbFormFeed", Variant::string("\f"));
    addConstant(t, "vbVerticalTab", Variant::string("\v"));
    addConstant(t, "vbNullString", Variant::string(""));
    // Built with a length, because a "\0" literal would be read as an empty C string.
    addConstant(t, "vbNullChar", Variant::string(std::string(1, '\0')));
    // The button, icon and default-button values are meant to be added up in MsgBox's second
    // argument: vbYesNo + vbQuestion + vbDefaultButton2 is 4 + 32 + 256 = 292. vbObjectError needs
    // its cast because 0x80040000 is beyond the signed 32-bit range; as a Long it is -2147221504.
    const std::pair<const char*, std::int32_t> numbers[] = {
        {"vbOKOnly", 0},
        {"vbOKCancel", 1},
        {"vbAbortRetryIgnore", 2},
        {"vbYesNoCancel", 3},
        {"vbYesNo", 4},
        {"vbRetryCancel", 5},
        {"vbCritical", 16},
        {"vbQuestion", 32},
        {"vbExclamation", 48},
        {"vbInformation", 64},
        {"vbDefaultButton1", 0},
        {"vbDefaultButton2", 256},
        {"vbDefaultButton3", 512},
        {"vbDefaultButton4", 768},
        {"vbApplicationModal", 0},
        {"vbSystemModal", 4096},
        {"vbOK", 1},
        {"vbCancel", 2},
        {"vbAbort", 3},
        {"vbRetry", 4},
        {"vbIgnore", 5},
        {"vbYes", 6},
        {"vbNo", 7},
        {"vbEmpty", 0},
        {"vbNull", 1},
        {"vbInteger", 2},
        {"vbLong", 3},
        {"vbSingle", 4},
        {"vbDouble", 5},
        {"vbCurrency", 6},
        {"vbDate", 7},
        {"vbString", 8},
        {"vbObject", 9},
        {"vbError", 10},
        {"vbBoolean", 11},
        {"vbVariant", 12},
        {"vbDataObject", 13},
        {"vbDecimal", 14},
        {"vbByte", 17},
        {"vbArray", 8192},
        {"vbBinaryCompare", 0},
        {"vbTextCompare", 1},
        {"vbUpperCase", 1},
        {"vbLowerCase", 2},
        {"vbProperCase", 3},
        {"vbUseDefault", -2},
        {"vbTrue", -1},
        {"vbFalse", 0},
        {"vbObjectError", static_cast<std::int32_t>(0x80040000)},
    };
    // Each of these becomes a Long, including vbTrue and vbFalse, which are therefore -1 and 0 and
    // not Booleans.
    for (const auto& [name, value] : numbers)
        addConstant(t, name, Variant::longValue(value));
}

} // namespace platform::vbscript
