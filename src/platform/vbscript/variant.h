#pragma once
// The script engine's value: a Variant of VBScript's subtypes. Arrays are values (an assignment
// copies them); objects are shared references. Conversions raise the engine's run-time errors.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::vbscript {

class HostObject;
struct ArrayData;

// The longest text a script may build ("Out of string space" beyond), and the most elements an
// array may hold ("Out of memory" beyond): a runaway script fails instead of exhausting memory.
constexpr std::size_t kMaxStringLength = std::size_t{1} << 26;
constexpr std::size_t kMaxArrayElements = std::size_t{1} << 21;

// VarType numbers.
enum class VType : std::uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10, // only as the marker of an omitted argument
    Boolean = 11,
    Byte = 17,
    Array = 8204, // vbArray + vbVariant
};

class Variant {
public:
    Variant() : i64(0) {}
    static Variant null();
    static Variant boolean(bool v);
    static Variant byte(std::uint8_t v);
    static Variant integer(std::int16_t v);
    static Variant longValue(std::int32_t v);
    static Variant single(float v);
    static Variant dbl(double v);
    static Variant currency(std::int64_t scaled); // ten-thousandths
    static Variant date(double serial);
    static Variant string(std::string v);
    static Variant object(std::shared_ptr<HostObject> v); // a null pointer is Nothing
    static Variant nothing() { return object(nullptr); }
    static Variant array(std::shared_ptr<ArrayData> v);
    static Variant missing(); // an omitted optional argument

    VType type = VType::Empty;
    union {
        bool b;
        std::uint8_t by;
        std::int16_t i;
        std::int32_t l;
        float f;
        double d;         // Double and Date
        std::int64_t i64; // Currency (scaled by 10000)
    };
    std::string s;
    std::shared_ptr<ArrayData> arr;
    std::shared_ptr<HostObject> obj;

    bool isEmpty() const { return type == VType::Empty; }
    bool isNull() const { return type == VType::Null; }
    bool isObject() const { return type == VType::Object; }
    bool isArray() const { return type == VType::Array; }
    bool isString() const { return type == VType::String; }
    bool isMissing() const { return type == VType::Error; }
    bool isNumeric() const; // Byte .. Double, Currency, Date, Boolean
};

// A VBScript array: lower bounds are always 0. Elements are laid out with the first index varying
// fastest, so that ReDim Preserve of the last dimension keeps every element in place.
struct ArrayData {
    std::vector<std::int32_t> counts; // elements per dimension; empty for an unallocated array
    std::vector<Variant> items;
    bool fixed = false; // declared with bounds by Dim: ReDim is refused, Erase clears elements only

    std::size_t dims() const { return counts.size(); }
    // Index of an element; raises "Subscript out of range" for a wrong count or an index outside.
    std::size_t offset(const std::vector<std::int32_t>& index) const;
};

// Deep copy of an array value (array assignment copies in VBScript).
Variant copyValue(const Variant& v);

// Conversions with the engine's rules and errors ("Type mismatch", "Overflow", "Invalid use of
// Null"). Strings are read and written with the given decimal separator.
double toDouble(const Variant& v, char decimalSeparator);
std::int32_t toLong(const Variant& v, char decimalSeparator);
std::int16_t toInteger(const Variant& v, char decimalSeparator);
std::uint8_t toByte(const Variant& v, char decimalSeparator);
float toSingle(const Variant& v, char decimalSeparator);
std::int64_t toCurrency(const Variant& v, char decimalSeparator);
double toDate(const Variant& v, char decimalSeparator);
bool toBool(const Variant& v, char decimalSeparator);
std::string toText(const Variant& v, char decimalSeparator);

// The "Long" rounding of a Double: half to even, error 6 outside the Long range.
std::int32_t doubleToLong(double d);

std::string typeName(const Variant& v);
int varType(const Variant& v);

std::string toLowerAscii(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace platform::vbscript
