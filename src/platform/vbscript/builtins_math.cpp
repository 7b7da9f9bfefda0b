// Math functions, Hex/Oct, QBColor, RGB and the conversions CDec and CVar. Functions that keep their
// argument's type (Abs, Int, Fix, Round) do so for the whole-number types and widen on overflow, as
// VBScript does; Null passes through as Null except where VBScript refuses it.
#include "platform/vb_runtime.h"
#include "platform/vbscript/builtin_support.h"
#include "platform/vbscript/builtins.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::vbscript {

namespace {

double checked(double r) {
    if (std::isnan(r)) raise(err::InvalidCall);
    if (std::isinf(r)) raise(err::Overflow);
    return r;
}

// A function of one Double giving a Double; Null gives Null.
template <typename F> Variant realFunction(Arguments& a, F f) {
    const Variant& v = a.at(0);
    if (v.isNull()) return Variant::null();
    return Variant::dbl(checked(f(toDouble(v, a.decimalSeparator()))));
}

// Applies a whole-number operation keeping the argument's numeric type where the result fits.
template <typename F> Variant keepType(const Variant& v, char sep, F f) {
    switch (v.type) {
    case VType::Null:
        return Variant::null();
    case VType::Empty:
        return Variant::integer(0);
    case VType::Boolean:
        return Variant::integer(static_cast<std::int16_t>(f(v.b ? -1.0 : 0.0)));
    case VType::Byte:
    case VType::Integer:
    case VType::Long: {
        double r = f(toDouble(v, sep));
        if (v.type == VType::Byte && r >= 0 && r <= 255) return Variant::byte(static_cast<std::uint8_t>(r));
        if (v.type != VType::Long && r >= -32768 && r <= 32767)
            return Variant::integer(static_cast<std::int16_t>(r));
        if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
            return Variant::longValue(static_cast<std::int32_t>(r));
        return Variant::dbl(r);
    }
    case VType::Single:
        return Variant::single(static_cast<float>(f(v.f)));
    case VType::Currency:
        return Variant::currency(
            static_cast<std::int64_t>(f(static_cast<double>(v.i64) / 10000.0) * 10000.0));
    case VType::Date:
        return Variant::date(f(v.d));
    default:
        return Variant::dbl(f(toDouble(v, sep)));
    }
}

// Rounds to `places` decimals, halves to even. The scaled value is judged at 15 significant
// digits, so that 2.675 (binary 2.67499999...) counts as the half it is written as.
double roundTo(double x, int places) {
    if (places == 0 || !std::isfinite(x)) return RoundHalfEven(x);
    double scale = std::pow(10.0, places);
    double s = x * scale;
    if (!std::isfinite(s)) return x;
    double reread = std::strtod(GeneralNumberTextDot(s).c_str(), nullptr);
    return RoundHalfEven(reread) / scale;
}

std::string radixText(const Arguments& a, unsigned radix) {
    const Variant& v = a.at(0);
    std::uint32_t bits;
    if (v.type == VType::Integer || v.type == VType::Byte || v.type == VType::Boolean || v.isEmpty())
        bits = static_cast<std::uint16_t>(toInteger(v, a.decimalSeparator()));
    else
        bits = static_cast<std::uint32_t>(toLong(v, a.decimalSeparator()));
    std::string out;
    do {
        out.insert(out.begin(), "0123456789ABCDEF"[bits % radix]);
        bits /= radix;
    } while (bits != 0);
    return out;
}

} // namespace

void addMathBuiltins(BuiltinTable& t) {
    addBuiltin(t, "Abs", 1, 1, [](Runtime&, Arguments& a) {
        return keepType(a.at(0), a.decimalSeparator(), [](double x) { return std::fabs(x); });
    });
    addBuiltin(t, "Int", 1, 1, [](Runtime&, Arguments& a) {
        return keepType(a.at(0), a.decimalSeparator(), [](double x) { return std::floor(x); });
    });
    addBuiltin(t, "Fix", 1, 1, [](Runtime&, Arguments& a) {
        return keepType(a.at(0), a.decimalSeparator(), [](double x) { return std::trunc(x); });
    });
    addBuiltin(t, "Round", 1, 2, [](Runtime&, Arguments& a) {
        std::int32_t places = longArg(a, 1);
        if (places < 0) raise(err::InvalidCall);
        return keepType(a.at(0), a.decimalSeparator(), [places](double x) { return roundTo(x, places); });
    });
    addBuiltin(t, "Sgn", 1, 1, [](Runtime&, Arguments& a) {
        double x = toDouble(a.at(0), a.decimalSeparator());
        return Variant::integer(static_cast<std::int16_t>(x > 0 ? 1 : x < 0 ? -1 : 0));
    });
    addBuiltin(t, "Atn", 1, 1,
               [](Runtime&, Arguments& a) { return realFunction(a, [](double x) { return std::atan(x); }); });
    addBuiltin(t, "Cos", 1, 1,
               [](Runtime&, Arguments& a) { return realFunction(a, [](double x) { return std::cos(x); }); });
    addBuiltin(t, "Sin", 1, 1,
               [](Runtime&, Arguments& a) { return realFunction(a, [](double x) { return std::sin(x); }); });
    addBuiltin(t, "Tan", 1, 1,
               [](Runtime&, Arguments& a) { return realFunction(a, [](double x) { return std::tan(x); }); });
    addBuiltin(t, "Exp", 1, 1,
               [](Runtime&, Arguments& a) { return realFunction(a, [](double x) { return std::exp(x); }); });
    addBuiltin(t, "Log", 1, 1, [](Runtime&, Arguments& a) {
        return realFunction(a, [](double x) {
            if (!(x > 0)) raise(err::InvalidCall);
            return std::log(x);
        });
    });
    addBuiltin(t, "Sqr", 1, 1, [](Runtime&, Arguments& a) {
        return realFunction(a, [](double x) {
            if (x < 0) raise(err::InvalidCall);
            return std::sqrt(x);
        });
    });
    addBuiltin(t, "Hex", 1, 1, [](Runtime&, Arguments& a) {
        if (a.at(0).isNull()) return Variant::null();
        return Variant::string(radixText(a, 16));
    });
    addBuiltin(t, "Oct", 1, 1, [](Runtime&, Arguments& a) {
        if (a.at(0).isNull()) return Variant::null();
        return Variant::string(radixText(a, 8));
    });
    // QBColor(n): the RGB value (red in the low byte) of the 16 colours of the old console palette.
    addBuiltin(t, "QBColor", 1, 1, [](Runtime&, Arguments& a) {
        static constexpr std::int32_t colours[16] = {
            0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        std::int32_t n = longArg(a, 0);
        if (n < 0 || n > 15) raise(err::InvalidCall);
        return Variant::longValue(colours[n]);
    });
    // RGB(red, green, blue): the colour as a Long, red in the low byte; a part above 255 counts as
    // 255, a negative one is refused.
    addBuiltin(t, "RGB", 3, 3, [](Runtime&, Arguments& a) {
        std::int32_t rgb = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            if (a.at(k).isNull()) raise(err::InvalidUseOfNull);
            const std::int32_t part = longArg(a, k);
            if (part < 0) raise(err::InvalidCall);
            rgb |= std::min(part, 255) << (8 * k);
        }
        return Variant::longValue(rgb);
    });
    // CDec has no Decimal subtype here: it converts to a Double. CVar returns its argument.
    addBuiltin(t, "CDec", 1, 1, [](Runtime&, Arguments& a) {
        if (a.at(0).isNull()) raise(err::InvalidUseOfNull);
        return Variant::dbl(toDouble(a.at(0), a.decimalSeparator()));
    });
    addBuiltin(t, "CVar", 1, 1, [](Runtime&, Arguments& a) { return copyValue(a.at(0)); });
}

} // namespace platform::vbscript
