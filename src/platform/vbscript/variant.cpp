#include "platform/vbscript/variant.h"

#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/errors.h"
#include "platform/vbscript/host_object.h"
#include "platform/vbscript/number_text.h"
#include "platform/vbscript/run_limits.h"

#include <cmath>
#include <limits>

namespace platform::vbscript {

namespace {

// A value of the subtype with its member set by set.
template <typename Set> Variant made(VType type, Set set) {
    Variant v;
    v.type = type;
    set(v);
    return v;
}

} // namespace

Variant Variant::null() {
    // Null has no payload; the tag alone is the value.
    return made(VType::Null, [](Variant&) {});
}
Variant Variant::boolean(bool x) {
    return made(VType::Boolean, [&](Variant& v) { v.b = x; });
}
Variant Variant::byte(std::uint8_t x) {
    return made(VType::Byte, [&](Variant& v) { v.by = x; });
}
Variant Variant::integer(std::int16_t x) {
    return made(VType::Integer, [&](Variant& v) { v.i = x; });
}
Variant Variant::longValue(std::int32_t x) {
    return made(VType::Long, [&](Variant& v) { v.l = x; });
}
Variant Variant::single(float x) {
    return made(VType::Single, [&](Variant& v) { v.f = x; });
}
Variant Variant::dbl(double x) {
    return made(VType::Double, [&](Variant& v) { v.d = x; });
}
Variant Variant::currency(std::int64_t scaled) {
    // scaled counts ten-thousandths: 1.5 is passed as 15000.
    return made(VType::Currency, [&](Variant& v) { v.i64 = scaled; });
}
Variant Variant::date(double serial) {
    // A date shares member d with Double, so only the tag tells the two apart.
    return made(VType::Date, [&](Variant& v) { v.d = serial; });
}
Variant Variant::string(std::string x) {
    return made(VType::String, [&](Variant& v) { v.s = std::move(x); });
}
Variant Variant::object(std::shared_ptr<HostObject> x) {
    return made(VType::Object, [&](Variant& v) { v.obj = std::move(x); });
}
Variant Variant::array(std::shared_ptr<ArrayData> x) {
    return made(VType::Array, [&](Variant& v) { v.arr = std::move(x); });
}
Variant Variant::missing() {
    // DISP_E_PARAMNOTFOUND
    return made(VType::Error, [](Variant& v) { v.l = static_cast<std::int32_t>(0x80020004); });
}

bool Variant::isNumeric() const {
    switch (type) {
    case VType::Byte:
    case VType::Integer:
    case VType::Long:
    case VType::Single:
    case VType::Double:
    case VType::Currency:
    case VType::Date:
    case VType::Boolean:
        return true;
    default:
        return false;
    }
}

std::size_t ArrayData::offset(const std::vector<std::int32_t>& index) const {
    // The number of subscripts must equal the number of dimensions.
    if (index.size() != counts.size()) raise(err::SubscriptOutOfRange);
    std::size_t off = 0, stride = 1;
    for (std::size_t k = 0; k < index.size(); ++k) {
        // counts holds sizes, not upper bounds, so a dimension of 3 takes subscripts 0 to 2.
        if (index[k] < 0 || index[k] >= counts[k]) raise(err::SubscriptOutOfRange);
        // The first subscript varies fastest: with counts 3 and 4, index (2, 1) is 2 * 1 + 1 * 3 =
        // 5. Code that fills items directly must keep this order.
        off += static_cast<std::size_t>(index[k]) * stride;
        stride *= static_cast<std::size_t>(counts[k]);
    }
    return off;
}

// Copied an element at a time: the texts of the elements are charged to the run too, and the stop
// check runs between slices of a large array.
Variant copyValue(const Variant& v) {
    if (v.type != VType::Array || !v.arr) return v;
    const ArrayData& from = *v.arr;
    // The array is announced to the run's limits before anything is allocated for it.
    reserveArray(from.items.size());
    auto copy = std::make_shared<ArrayData>();
    copy->counts = from.counts;
    copy->items.reserve(from.items.size());
    WorkMeter meter;
    for (const Variant& item : from.items) {
        if (item.type == VType::Array) {
            // Nested arrays are copied in depth, so the copy shares no element storage with the
            // source. The recursive call charges their texts itself.
            copy->items.push_back(copyValue(item));
        } else {
            if (item.isString()) chargeScriptMemory(item.s.size());
            copy->items.push_back(item);
        }
        meter.elements();
        meter.bytes(item.s.size());
    }
    return Variant::array(std::move(copy));
}

namespace {

double parseOrRaise(const std::string& s, char sep) {
    double d;
    // A number too large for the type is told apart from text that is no number: the first raises
    // Overflow, the second TypeMismatch.
    switch (parseScriptNumber(s, sep, d)) {
    case NumberParse::Ok:
        return d;
    case NumberParse::Overflow:
        raise(err::Overflow);
    default:
        raise(err::TypeMismatch);
    }
}

} // namespace

double toDouble(const Variant& v, char sep) {
    switch (v.type) {
    case VType::Empty:
        return 0;
    case VType::Null:
        // raise must not return: there is no break, and control would fall into the Boolean case.
        raise(err::InvalidUseOfNull);
    case VType::Boolean:
        // True is -1 in VBScript arithmetic, not 1.
        return v.b ? -1 : 0;
    case VType::Byte:
        return v.by;
    case VType::Integer:
        return v.i;
    case VType::Long:
        return v.l;
    case VType::Single:
        return v.f;
    case VType::Double:
    case VType::Date:
        return v.d;
    case VType::Currency:
        return static_cast<double>(v.i64) / 10000.0;
    case VType::String:
        return parseOrRaise(v.s, sep);
    default:
        // Arrays, objects and Error values end here; an object is not asked for a default value.
        raise(err::TypeMismatch);
    }
}

std::int32_t doubleToLong(double d) {
    // Rounding comes before the range test, and halves go to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4, while 2147483647.5 rounds up out of range and raises Overflow.
    double r = RoundHalfEven(d);
    // Written as a negated test so that NaN, which fails both comparisons, raises Overflow and
    // never reaches the cast.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        raise(err::Overflow);
    return static_cast<std::int32_t>(r);
}

std::int32_t toLong(const Variant& v, char sep) {
    // Boolean, Byte, Integer and Long pass through the Double exactly.
    return doubleToLong(toDouble(v, sep));
}

std::int16_t toInteger(const Variant& v, char sep) {
    std::int32_t l = toLong(v, sep);
    if (l < -32768 || l > 32767) raise(err::Overflow);
    return static_cast<std::int16_t>(l);
}

std::uint8_t toByte(const Variant& v, char sep) {
    std::int32_t l = toLong(v, sep);
    // The test sees the rounded value: 255.5 has become 256 and overflows, while -0.5 has become 0
    // and passes.
    if (l < 0 || l > 255) raise(err::Overflow);
    return static_cast<std::uint8_t>(l);
}

float toSingle(const Variant& v, char sep) {
    if (v.type == VType::Single) return v.f;
    double d = toDouble(v, sep);
    // Has to come before the cast, because converting a double outside float's range is undefined
    // in C++.
    if (std::fabs(d) > std::numeric_limits<float>::max()) raise(err::Overflow);
    return static_cast<float>(d);
}

std::int64_t toCurrency(const Variant& v, char sep) {
    // Returned as it is, since a Double cannot hold every 64-bit amount exactly.
    if (v.type == VType::Currency) return v.i64;
    double d = toDouble(v, sep);
    // The bound is the int64 range divided by 10000; the negated form turns NaN away as well.
    if (!(std::fabs(d) < 922337203685477.5808)) raise(err::Overflow);
    // Whole part and ten-thousandths apart: the scaled value of a large amount is not exact in a
    // Double (922337203685477 * 10000 would read back as ...476.9664).
    double whole = std::trunc(d);
    // trunc goes towards zero, so both parts have the same sign: -1.5 gives -1 and -5000, together
    // -15000. 1.23456 gives 1 and 2346, together 12346.
    double fraction = RoundHalfEven((d - whole) * 10000.0);
    std::int64_t scaled = static_cast<std::int64_t>(whole) * 10000 + static_cast<std::int64_t>(fraction);
    return scaled;
}

double toDate(const Variant& v, char sep) {
    double d;
    if (v.type == VType::String) {
        // Text is tried as a date first and only then as a number, which is taken as a date
        // serial.
        if (TryParseDateText(v.s, d)) return d;
        d = parseOrRaise(v.s, sep);
    } else {
        d = toDouble(v, sep);
    }
    if (!inDateRange(d)) raise(err::Overflow);
    return d;
}

bool toBool(const Variant& v, char sep) {
    switch (v.type) {
    case VType::Boolean:
        return v.b;
    case VType::Empty:
        return false;
    case VType::String:
        // The two words are matched before number parsing, which would otherwise have to deal with
        // them. Other text counts by its value: "0" is False, "-3" is True.
        if (equalsNoCase(v.s, "true")) return true;
        if (equalsNoCase(v.s, "false")) return false;
        return parseOrRaise(v.s, sep) != 0;
    default:
        return toDouble(v, sep) != 0;
    }
}

std::string toText(const Variant& v, char sep) {
    switch (v.type) {
    case VType::Empty:
        return {};
    case VType::Null:
        raise(err::InvalidUseOfNull);
    case VType::Boolean:
        // The words are fixed and do not follow the locale; sep affects only Single, Double and
        // Currency.
        return v.b ? "True" : "False";
    case VType::Byte:
        return std::to_string(v.by);
    case VType::Integer:
        return std::to_string(v.i);
    case VType::Long:
        return std::to_string(v.l);
    case VType::Single:
        return singleToText(v.f, sep);
    case VType::Double:
        return GeneralNumberText(v.d, sep);
    case VType::Currency:
        return currencyToText(v.i64, sep);
    case VType::Date:
        return DateTimeText(v.d);
    case VType::String:
        return v.s;
    default:
        raise(err::TypeMismatch);
    }
}

std::string typeName(const Variant& v) {
    switch (v.type) {
    case VType::Empty:
        return "Empty";
    case VType::Null:
        return "Null";
    case VType::Boolean:
        return "Boolean";
    case VType::Byte:
        return "Byte";
    case VType::Integer:
        return "Integer";
    case VType::Long:
        return "Long";
    case VType::Single:
        return "Single";
    case VType::Double:
        return "Double";
    case VType::Currency:
        return "Currency";
    case VType::Date:
        return "Date";
    case VType::String:
        return "String";
    case VType::Object:
        // An object variable without an object is reported as "Nothing"; otherwise the host object
        // names itself.
        return v.obj ? v.obj->typeName() : "Nothing";
    case VType::Error:
        return "Error";
    case VType::Array:
        return "Variant()";
    }
    return "Unknown";
}

int varType(const Variant& v) {
    // Scripts' type codes are the enumerators' own numbers, so renumbering VType would change this
    // result.
    return static_cast<int>(v.type);
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    // Bytes from 0x80 up are left alone, so UTF-8 sequences survive; accented letters keep their
    // case.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Folding ASCII letters never changes the length, so texts of different sizes cannot match.
    // Non-ASCII letters must agree byte for byte.
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace platform::vbscript
