/*
 * Evaluates VBScript's operators on Variants. binaryOp picks the routine for an operator:
 * concatenation, Is, comparison and the logical operators deal with Null in their own way, and
 * after them one shared test turns a Null operand of an arithmetic operator into a Null result.
 * Arithmetic first brings both operands into a common form tagged with a numeric rank, computes in
 * a type wide enough for the result, then narrows or promotes it. Bad operands and results out of
 * range leave through raise. No state is kept between calls; the decimal separator is passed down
 * for conversions between text and numbers.
 */
#include "platform/vbscript/operators.h"

#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/errors.h"
#include "platform/vbscript/number_text.h"
#include "platform/vbscript/run_limits.h"

#include <cmath>
#include <limits>

namespace platform::vbscript {

namespace {

// Numeric ranks in promotion order.
enum Rank { RByte, RInteger, RLong, RSingle, RDouble, RCurrency, RDate };

// The rank tells which field holds the value; the others stay 0. Code that reads i or cy directly
// must have checked the rank first, and asDouble and asCurrency do so for mixed operands.
struct Num {
    Rank rank;
    std::int64_t i = 0; // integer ranks
    double d = 0;       // Single, Double, Date
    // Currency scaled by 10000, so 1.5 is held as 15000.
    std::int64_t cy = 0;
};

// Objects, arrays and other types without a case end in TypeMismatch. Null raises its own error,
// so callers that want Null to propagate must test for it before coming here.
Num toNum(const Variant& v, char sep) {
    Num n{RInteger};
    switch (v.type) {
    case VType::Empty:
        n.rank = RInteger;
        break;
    case VType::Boolean:
        // True counts as -1, so True + True gives -2.
        n.rank = RInteger, n.i = v.b ? -1 : 0;
        break;
    case VType::Byte:
        n.rank = RByte, n.i = v.by;
        break;
    case VType::Integer:
        n.rank = RInteger, n.i = v.i;
        break;
    case VType::Long:
        n.rank = RLong, n.i = v.l;
        break;
    case VType::Single:
        n.rank = RSingle, n.d = v.f;
        break;
    case VType::Double:
        n.rank = RDouble, n.d = v.d;
        break;
    case VType::Date:
        n.rank = RDate, n.d = v.d;
        break;
    case VType::Currency:
        n.rank = RCurrency, n.cy = v.i64;
        break;
    case VType::String:
        // A String ranks as Double whatever its digits look like: "2" * 3 gives the Double 6, not
        // an Integer.
        n.rank = RDouble, n.d = toDouble(v, sep);
        break;
    case VType::Null:
        raise(err::InvalidUseOfNull);
    default:
        raise(err::TypeMismatch);
    }
    return n;
}

double asDouble(const Num& n) {
    switch (n.rank) {
    case RByte:
    case RInteger:
    case RLong:
        return static_cast<double>(n.i);
    case RCurrency:
        return static_cast<double>(n.cy) / 10000.0;
    default:
        return n.d;
    }
}

// Gives the value in ten-thousandths. A Long times 10000 stays near 2.1e13, far inside 64 bits, so
// the integer ranks need no overflow check.
std::int64_t asCurrency(const Num& n) {
    switch (n.rank) {
    case RByte:
    case RInteger:
    case RLong:
        return n.i * 10000;
    case RCurrency:
        return n.cy;
    default: {
        double r = RoundHalfEven(n.d * 10000.0);
        // Written as a negated "less than" so that NaN, which fails every ordering test, is caught
        // as well. The bound is 2 to the 63rd; casting a double at or beyond it to a 64-bit
        // integer would be undefined.
        if (!(std::fabs(r) < 9.2233720368547758e18)) raise(err::Overflow);
        return static_cast<std::int64_t>(r);
    }
    }
}

// An integer result, in the smallest type from `rank` upwards that holds it; beyond Long a Double.
Variant fitInteger(std::int64_t r, Rank rank) {
    // Bytes 200 + 100 give 300, which misses the Byte range and becomes an Integer; Bytes 5 - 10
    // give the Integer -5. Integers 30000 + 30000 become the Long 60000. A Long rank skips the
    // first two tests, so Long 5 - 4 stays a Long.
    if (rank == RByte && r >= 0 && r <= 255) return Variant::byte(static_cast<std::uint8_t>(r));
    if (rank <= RInteger && r >= -32768 && r <= 32767) return Variant::integer(static_cast<std::int16_t>(r));
    if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
        return Variant::longValue(static_cast<std::int32_t>(r));
    return Variant::dbl(static_cast<double>(r));
}

// Infinity and NaN never reach a script as values from here; both turn into Overflow.
Variant checkedDouble(double d) {
    if (!std::isfinite(d)) raise(err::Overflow);
    return Variant::dbl(d);
}

Variant checkedDate(double d) {
    if (!inDateRange(d)) raise(err::Overflow);
    return Variant::date(d);
}

// Works in two steps: the ranks of the operands settle the rank of the result, then the switch
// computes in that rank. Only Add, Sub and Mul may be passed, since each computation treats
// whatever is not Add or Sub, or not Add or Mul, as the remaining case.
Variant arithmetic(BinOp op, const Variant& a, const Variant& b, char sep) {
    Num x = toNum(a, sep), y = toNum(b, sep);
    Rank rank;
    // A Date plus or minus a number is a Date, but the difference of two Dates is a plain number
    // of days, and so is any product with a Date.
    if (x.rank == RDate || y.rank == RDate) {
        if (op == BinOp::Mul)
            rank = RDouble;
        else if (op == BinOp::Sub && x.rank == RDate && y.rank == RDate)
            rank = RDouble;
        else
            rank = RDate;
    } else if (x.rank == RCurrency || y.rank == RCurrency) {
        // Currency outranks Double in a sum or difference, Double outranks Currency in a product.
        Rank other = x.rank == RCurrency ? y.rank : x.rank;
        rank = op == BinOp::Mul && (other == RSingle || other == RDouble) ? RDouble : RCurrency;
    } else if (x.rank == RDouble || y.rank == RDouble) {
        rank = RDouble;
    } else if (x.rank == RSingle || y.rank == RSingle) {
        Rank other = x.rank == RSingle ? y.rank : x.rank;
        // A Single keeps 24 significant bits, so the Long 16777217 would turn into 16777216.
        // Pairing a Single with a Long therefore computes in Double.
        rank = other == RLong ? RDouble : RSingle;
    } else {
        // Both are integer ranks here, and the larger enum value is the wider type. Reordering
        // Rank would break this and the range tests on ranks elsewhere.
        rank = std::max(x.rank, y.rank);
    }

    switch (rank) {
    case RByte:
    case RInteger:
    case RLong: {
        // The operands have at most 32 bits, so even -2147483648 * -2147483648, which is 2 to the
        // 62nd, fits in 64 bits. fitInteger then picks the type.
        std::int64_t r = op == BinOp::Add ? x.i + y.i : op == BinOp::Sub ? x.i - y.i : x.i * y.i;
        return fitInteger(r, rank);
    }
    case RSingle: {
        float fx = static_cast<float>(asDouble(x)), fy = static_cast<float>(asDouble(y));
        float r = op == BinOp::Add ? fx + fy : op == BinOp::Sub ? fx - fy : fx * fy;
        // A result too large for Single is computed again in Double by falling through: 3e38 +
        // 3e38 comes back as the Double 6e38 instead of an error.
        if (std::isfinite(r)) return Variant::single(r);
        [[fallthrough]];
    }
    case RDouble: {
        double dx = asDouble(x), dy = asDouble(y);
        return checkedDouble(op == BinOp::Add ? dx + dy : op == BinOp::Sub ? dx - dy : dx * dy);
    }
    case RDate: {
        double dx = asDouble(x), dy = asDouble(y);
        return checkedDate(op == BinOp::Add ? dx + dy : dx - dy);
    }
    case RCurrency: {
        std::int64_t cx = asCurrency(x), cy = asCurrency(y), r;
        if (op == BinOp::Mul) {
            // Two values scaled by 10000 multiply to one scaled by 100000000, so one division
            // restores the scale: 1.5 * 2.5 is 15000 * 25000 = 375000000, then 37500, which is
            // 3.75. The raw product can exceed 64 bits, hence the 128-bit type.
            __int128 p = static_cast<__int128>(cx) * cy;
            __int128 q = p / 10000, rem = p % 10000;
            // Half to even on the dropped digits.
            __int128 twice = (rem < 0 ? -rem : rem) * 2;
            // The sign comes from p, because q may be 0 and has none then. 0.0003 * 0.5 is 3 *
            // 5000 = 15000: q is 1 with remainder 5000, an exact half on an odd q, so q becomes 2.
            // For 0.0001 * 0.5, q is 0, which is even, and stays.
            if (twice > 10000 || (twice == 10000 && (q % 2 != 0))) q += p < 0 ? -1 : 1;
            if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
                raise(err::Overflow);
            r = static_cast<std::int64_t>(q);
        } else if (op == BinOp::Add ? __builtin_add_overflow(cx, cy, &r)
                                    : __builtin_sub_overflow(cx, cy, &r)) {
            raise(err::Overflow);
        }
        return Variant::currency(r);
    }
    }
    raise(err::InternalError);
}

// The quotient is a Double even for whole operands: 7 / 2 is 3.5 and 6 / 2 is the Double 3. It is
// a Single when one side is Single and the other is Single, Integer or Byte, unless it overflows
// Single.
Variant divide(const Variant& a, const Variant& b, char sep) {
    Num x = toNum(a, sep), y = toNum(b, sep);
    double dx = asDouble(x), dy = asDouble(y);
    // Zero divided by zero reports Overflow, any other value divided by zero reports
    // DivisionByZero.
    if (dy == 0) raise(dx == 0 ? err::Overflow : err::DivisionByZero);
    auto small = [](Rank r) { return r == RByte || r == RInteger || r == RSingle; };
    if ((x.rank == RSingle || y.rank == RSingle) && small(x.rank) && small(y.rank)) {
        float r = static_cast<float>(dx) / static_cast<float>(dy);
        if (std::isfinite(r)) return Variant::single(r);
    }
    return checkedDouble(dx / dy);
}

// Operands of "\", Mod and the bitwise operators: Byte stays, Boolean/Empty/Integer are Integer,
// everything else is rounded into a Long.
struct IntOperand {
    Rank rank;
    std::int64_t v;
};

IntOperand toIntOperand(const Variant& a, char sep) {
    switch (a.type) {
    case VType::Empty:
        return {RInteger, 0};
    case VType::Boolean:
        return {RInteger, a.b ? -1 : 0};
    case VType::Byte:
        return {RByte, a.by};
    case VType::Integer:
        return {RInteger, a.i};
    case VType::Long:
        return {RLong, a.l};
    case VType::Null:
        raise(err::InvalidUseOfNull);
    default:
        return {RLong, toLong(a, sep)};
    }
}

Variant integerDivide(BinOp op, const Variant& a, const Variant& b, char sep) {
    IntOperand x = toIntOperand(a, sep), y = toIntOperand(b, sep);
    if (y.v == 0) raise(err::DivisionByZero);
    std::int64_t r = op == BinOp::IntDiv ? x.v / y.v : x.v % y.v;
    return fitInteger(r, std::max(x.rank, y.rank));
}

Variant power(const Variant& a, const Variant& b, char sep) {
    double x = toDouble(a, sep), y = toDouble(b, sep);
    // A negative base with a fractional exponent has no real result. This case and zero to a
    // negative power are refused before pow, so that each gets its own error instead of the
    // Overflow that checkedDouble would report.
    if (x < 0 && y != std::trunc(y)) raise(err::InvalidCall);
    if (x == 0 && y < 0) raise(err::DivisionByZero);
    return checkedDouble(std::pow(x, y));
}

// A single Null reads as no text, so "a" & Null is "a"; two Nulls give Null.
Variant concat(const Variant& a, const Variant& b, char sep) {
    if (a.isNull() && b.isNull()) return Variant::null();
    // Strings are appended in place: a script that builds a long text must not pay two copies.
    const std::string* as = a.isString() ? &a.s : nullptr;
    const std::string* bs = b.isString() ? &b.s : nullptr;
    // These hold text for operands that are not Strings. The references below point either at them
    // or into the operands, so both must live until the append is done.
    std::string at = as || a.isNull() ? std::string() : toText(a, sep);
    std::string bt = bs || b.isNull() ? std::string() : toText(b, sep);
    const std::string& x = as ? *as : at;
    const std::string& y = bs ? *bs : bt;
    // Called with the full length before the buffer is allocated.
    reserveText(x.size() + y.size());
    Variant r;
    r.type = VType::String;
    r.s.reserve(x.size() + y.size());
    r.s.append(x).append(y);
    return r;
}

// Anything but a Boolean counts as not true, so Null Imp -1 yields Null.
bool isTrueBits(const Variant& v) {
    return v.type == VType::Boolean ? v.b : false;
}

// Null is settled first, then two Booleans give a Boolean, and every other pair is computed bit by
// bit: 5 And 3 is 1.
Variant logical(BinOp op, const Variant& a, const Variant& b, char sep) {
    if (a.isNull() || b.isNull()) {
        // Three-valued logic: the known side decides where it can.
        const Variant& known = a.isNull() ? b : a;
        if (a.isNull() && b.isNull()) return Variant::null();
        if (op == BinOp::And) {
            // A zero decides And whatever the unknown side is. The known operand itself is
            // returned, so 0 And Null is 0 in the type it came with.
            if (known.type == VType::Boolean ? !known.b : toIntOperand(known, sep).v == 0) return known;
            return Variant::null();
        }
        if (op == BinOp::Or) {
            // Or is decided when all bits are set, which is -1: -1 Or Null is -1, but 5 Or Null is
            // Null.
            if (known.type == VType::Boolean ? known.b : toIntOperand(known, sep).v == -1) return known;
            return Variant::null();
        }
        if (op == BinOp::Imp) {
            if (a.isNull()) return isTrueBits(b) ? b : Variant::null();
            // A false left side makes an implication true whatever follows.
            if (a.type == VType::Boolean ? !a.b : toIntOperand(a, sep).v == 0) return Variant::boolean(true);
            return Variant::null();
        }
        return Variant::null(); // Xor, Eqv
    }
    if (a.type == VType::Boolean && b.type == VType::Boolean) {
        bool x = a.b, y = b.b;
        switch (op) {
        case BinOp::And:
            return Variant::boolean(x && y);
        case BinOp::Or:
            return Variant::boolean(x || y);
        case BinOp::Xor:
            return Variant::boolean(x != y);
        case BinOp::Eqv:
            return Variant::boolean(x == y);
        default:
            return Variant::boolean(!x || y);
        }
    }
    // The words true and false, in any case, stand for -1 and 0 here, so "True" And 3 is 3. Other
    // text has to convert to a number.
    auto operand = [&](const Variant& v) -> IntOperand {
        if (v.type == VType::String && (equalsNoCase(v.s, "true") || equalsNoCase(v.s, "false")))
            return {RInteger, equalsNoCase(v.s, "true") ? -1 : 0};
        return toIntOperand(v, sep);
    };
    IntOperand x = operand(a), y = operand(b);
    std::int64_t r;
    switch (op) {
    case BinOp::And:
        r = x.v & y.v;
        break;
    case BinOp::Or:
        r = x.v | y.v;
        break;
    case BinOp::Xor:
        r = x.v ^ y.v;
        break;
    case BinOp::Eqv:
        r = ~(x.v ^ y.v);
        break;
    default:
        r = ~x.v | y.v;
        break;
    }
    // The wider operand sets the result type, and the casts keep its low bits. For Bytes 1 Eqv 1
    // the complement is -1 in 64 bits, which becomes the Byte 255.
    Rank rank = std::max(x.rank, y.rank);
    if (rank == RByte) return Variant::byte(static_cast<std::uint8_t>(r));
    if (rank == RInteger) return Variant::integer(static_cast<std::int16_t>(r));
    return Variant::longValue(static_cast<std::int32_t>(r));
}

// The result is cut down to -1, 0 or 1 because compareValues uses 2 for Null and multiplies by a
// sign. Order is by byte value, so "B" comes before "a".
int compareBytes(const std::string& a, const std::string& b) {
    int c = a.compare(b); // std::string compares as unsigned char
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Integers, and pairs of Currency values, are compared in 64-bit integers and so exactly; mixed
// ranks meet in Double.
int compareNumbers(const Variant& a, const Variant& b, char sep) {
    Num x = toNum(a, sep), y = toNum(b, sep);
    bool xi = x.rank <= RLong, yi = y.rank <= RLong;
    if (xi && yi) return x.i < y.i ? -1 : x.i > y.i ? 1 : 0;
    if (x.rank == RCurrency && y.rank == RCurrency) return x.cy < y.cy ? -1 : x.cy > y.cy ? 1 : 0;
    double dx = asDouble(x), dy = asDouble(y);
    return dx < dy ? -1 : dx > dy ? 1 : 0;
}

} // namespace

int compareValues(const Variant& a, const Variant& b, char sep, bool aLiteral, bool bLiteral) {
    if (a.isNull() || b.isNull()) return 2;
    // Tested after Null, so Null against an object yields 2 rather than an error.
    if (a.isObject() || b.isObject() || a.isArray() || b.isArray() || a.isMissing() || b.isMissing())
        raise(err::TypeMismatch);
    bool an = a.isNumeric(), bn = b.isNumeric();
    if (a.isEmpty() && b.isEmpty()) return 0;
    // Empty takes the kind of the other side: it acts as text of no length against a String and as
    // 0 against a number.
    if (a.isEmpty())
        return b.isString() ? compareBytes(std::string(), b.s) : compareNumbers(Variant::integer(0), b, sep);
    if (b.isEmpty())
        return a.isString() ? compareBytes(a.s, std::string()) : compareNumbers(a, Variant::integer(0), sep);
    if (a.isString() && b.isString()) return compareBytes(a.s, b.s);
    if (an && bn) return compareNumbers(a, b, sep);
    // One number and one string.
    const Variant& num = an ? a : b;
    const Variant& str = an ? b : a;
    bool numLiteral = an ? aLiteral : bLiteral;
    bool strLiteral = an ? bLiteral : aLiteral;
    // For "10" compared with the literal 9, num is 9 and sign is -1. compareNumbers(9, 10) gives
    // -1, and the product 1 says the left side is greater.
    int sign = an ? 1 : -1; // flips the result when the string is on the left
    // A literal ("hard typed") side converts the other side to its own kind.
    if (numLiteral) {
        double d;
        // Text that is no number falls through to the fixed rule at the end. With two literals the
        // number side wins, as it is tested first.
        if (parseScriptNumber(str.s, sep, d) == NumberParse::Ok)
            return sign * compareNumbers(num, Variant::dbl(d), sep);
    } else if (strLiteral) {
        return sign * compareBytes(toText(num, sep), str.s);
    }
    return -sign; // a number is less than a string
}

Variant compareOp(BinOp op, const Variant& a, const Variant& b, char sep, bool aLiteral, bool bLiteral) {
    int c = compareValues(a, b, sep, aLiteral, bLiteral);
    if (c == 2) return Variant::null();
    switch (op) {
    case BinOp::Eq:
        return Variant::boolean(c == 0);
    case BinOp::Ne:
        return Variant::boolean(c != 0);
    case BinOp::Lt:
        return Variant::boolean(c < 0);
    case BinOp::Gt:
        return Variant::boolean(c > 0);
    case BinOp::Le:
        return Variant::boolean(c <= 0);
    default:
        return Variant::boolean(c >= 0);
    }
}

Variant binaryOp(BinOp op, const Variant& a, const Variant& b, char sep) {
    switch (op) {
    case BinOp::Concat:
        return concat(a, b, sep);
    case BinOp::Is:
        // Is compares identity: two references are equal when they point to the same object.
        if (!a.isObject() || !b.isObject()) raise(err::ObjectRequired);
        return Variant::boolean(a.obj == b.obj);
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge:
        // The literal flags are not known here, so a number never equals a String on this path:
        // "1" = 1 is False. A caller that knows its operands are literals uses compareOp directly.
        return compareOp(op, a, b, sep, false, false);
    case BinOp::And:
    case BinOp::Or:
    case BinOp::Xor:
    case BinOp::Eqv:
    case BinOp::Imp:
        return logical(op, a, b, sep);
    default:
        break;
    }
    if (a.isNull() || b.isNull()) {
        // Null propagates through arithmetic, but a wrong operand on the other side still fails.
        const Variant& other = a.isNull() ? b : a;
        if (other.isObject() || other.isArray()) raise(err::TypeMismatch);
        return Variant::null();
    }
    switch (op) {
    case BinOp::Add:
        // Two Strings are joined, "2" + "3" is "23", while "2" + 3 falls to arithmetic and gives
        // 5.
        if (a.isString() && b.isString()) {
            reserveText(a.s.size() + b.s.size());
            return Variant::string(a.s + b.s);
        }
        // Without these two lines Empty plus a String would reach arithmetic, which converts the
        // text to a number.
        if (a.isEmpty() && b.isString()) return b;
        if (b.isEmpty() && a.isString()) return a;
        return arithmetic(op, a, b, sep);
    case BinOp::Sub:
    case BinOp::Mul:
        return arithmetic(op, a, b, sep);
    case BinOp::Div:
        return divide(a, b, sep);
    case BinOp::IntDiv:
    case BinOp::Mod:
        return integerDivide(op, a, b, sep);
    case BinOp::Pow:
        return power(a, b, sep);
    default:
        raise(err::InternalError);
    }
}

Variant negate(const Variant& a, char sep) {
    switch (a.type) {
    case VType::Null:
        return a;
    case VType::Empty:
        return Variant::integer(0);
    case VType::Boolean:
        // True is -1, so its negation is 1.
        return Variant::integer(a.b ? 1 : 0);
    case VType::Byte:
        return Variant::integer(static_cast<std::int16_t>(-a.by));
    case VType::Integer:
        // Widened before the sign changes, because -32768 has no positive Integer: the result
        // 32768 becomes a Long. Likewise the lowest Long turns into a Double.
        return fitInteger(-static_cast<std::int64_t>(a.i), RInteger);
    case VType::Long:
        return fitInteger(-static_cast<std::int64_t>(a.l), RLong);
    case VType::Single:
        return Variant::single(-a.f);
    case VType::Double:
        return Variant::dbl(-a.d);
    case VType::Date:
        return checkedDate(-a.d);
    case VType::Currency:
        // The lowest 64-bit value has no positive counterpart, and negating it would be undefined.
        if (a.i64 == std::numeric_limits<std::int64_t>::min()) raise(err::Overflow);
        return Variant::currency(-a.i64);
    case VType::String:
        return Variant::dbl(-toDouble(a, sep));
    default:
        raise(err::TypeMismatch);
    }
}

// Flips every bit of a number, so Not 5 is -6 and Not of the Byte 0 is 255; just a Boolean, or
// text that spells one, gives a Boolean.
Variant logicalNot(const Variant& a, char sep) {
    switch (a.type) {
    case VType::Null:
        return a;
    case VType::Boolean:
        return Variant::boolean(!a.b);
    case VType::Empty:
        return Variant::integer(-1);
    case VType::Byte:
        return Variant::byte(static_cast<std::uint8_t>(~a.by));
    case VType::Integer:
        return Variant::integer(static_cast<std::int16_t>(~a.i));
    case VType::String:
        if (equalsNoCase(a.s, "true")) return Variant::boolean(false);
        if (equalsNoCase(a.s, "false")) return Variant::boolean(true);
        return Variant::longValue(~toLong(a, sep));
    default:
        return Variant::longValue(~toLong(a, sep));
    }
}

} // namespace platform::vbscript
