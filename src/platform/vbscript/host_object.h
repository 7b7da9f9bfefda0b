#pragma once
// Objects that the host gives to scripts (AddObject). A host object exposes members by name
// (case-insensitive); each member takes its arguments by value, trailing ones optional, and reads
// them with COM-style coercion through Arguments. A member reports a failure by throwing
// ScriptError; the engine turns it into a run-time error of the script line that called it.
#include "platform/vbscript/variant.h"

#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::vbscript {

// The arguments of one member call. Coercion follows COM's rules: Double to Long and Integer
// rounds half to even, a String is read as a number in the locale, Boolean is -1/0, Empty is 0 or
// "", Null gives "Invalid use of Null", a value outside the target's range "Overflow", anything
// else that is not a number "Type mismatch". An omitted argument (also one left out in the middle,
// `f 1, , 3`) takes the default.
class Arguments {
public:
    Arguments(std::span<Variant> values, char decimalSeparator) : values_(values), sep_(decimalSeparator) {}

    std::size_t count() const { return values_.size(); }
    bool isMissing(std::size_t i) const { return i >= values_.size() || values_[i].isMissing(); }
    // The value as passed; Empty for a missing argument.
    const Variant& at(std::size_t i) const;
    Variant& mutableAt(std::size_t i) { return values_[i]; }
    char decimalSeparator() const { return sep_; }

    std::int32_t getLong(std::size_t i, std::int32_t fallback = 0) const;
    std::int16_t getInteger(std::size_t i, std::int16_t fallback = 0) const;
    double getDouble(std::size_t i, double fallback = 0) const;
    bool getBool(std::size_t i, bool fallback = false) const;
    std::string getString(std::size_t i, const std::string& fallback = {}) const;

private:
    std::span<Variant> values_;
    char sep_;
};

class HostObject : public std::enable_shared_from_this<HostObject> {
public:
    using Method = std::function<Variant(Arguments&)>;
    using Setter = std::function<void(Arguments&, const Variant&)>;

    virtual ~HostObject() = default;

    // Member number for a name (any case), or -1.
    virtual int findMember(std::string_view name) const;
    // Calls a member; raises "Wrong number of arguments or invalid property assignment" when the
    // count is outside the member's range.
    virtual Variant invoke(int member, Arguments& args);
    // Assigns to a property; members without a setter raise "Object doesn't support this property
    // or method".
    virtual void assign(int member, Arguments& args, const Variant& value);
    // The member a plain reference to the object reads (as Err gives Err.Number), or -1.
    virtual int defaultMember() const { return defaultMember_; }
    virtual std::string typeName() const { return "Object"; }
    // Names of all members, for AddObject with addMembers.
    std::vector<std::string> memberNames() const;

protected:
    // Registers a member taking minArgs..maxArgs arguments; returns its number.
    int addMember(std::string name, int minArgs, int maxArgs, Method method, Setter setter = {});
    void setDefaultMember(int member) { defaultMember_ = member; }

private:
    struct Member {
        std::string name;
        int minArgs, maxArgs;
        Method method;
        Setter setter;
    };
    std::vector<Member> members_;
    std::unordered_map<std::string, int> index_; // lower-case name -> member
    int defaultMember_ = -1;
};

} // namespace platform::vbscript
