/*
 * Implements argument reading and member dispatch for host objects. A name is turned into a member
 * number through a lower-cased index, and that number then picks the entry in members_ whose
 * method or setter runs. Registration appends and nothing removes entries, so a number stays valid
 * for the object's life.
 */
#include "platform/vbscript/host_object.h"

#include "platform/vbscript/errors.h"

namespace platform::vbscript {

namespace {
// One shared static serves for missing arguments, so that at() can return a reference that
// outlives the call.
const Variant& emptyVariant() {
    static const Variant empty;
    return empty;
}
} // namespace

const Variant& Arguments::at(std::size_t i) const {
    return isMissing(i) ? emptyVariant() : values_[i];
}

std::int32_t Arguments::getLong(std::size_t i, std::int32_t fallback) const {
    return isMissing(i) ? fallback : toLong(values_[i], sep_);
}

std::int16_t Arguments::getInteger(std::size_t i, std::int16_t fallback) const {
    return isMissing(i) ? fallback : toInteger(values_[i], sep_);
}

double Arguments::getDouble(std::size_t i, double fallback) const {
    return isMissing(i) ? fallback : toDouble(values_[i], sep_);
}

bool Arguments::getBool(std::size_t i, bool fallback) const {
    return isMissing(i) ? fallback : toBool(values_[i], sep_);
}

std::string Arguments::getString(std::size_t i, const std::string& fallback) const {
    return isMissing(i) ? fallback : toText(values_[i], sep_);
}

int HostObject::findMember(std::string_view name) const {
    auto it = index_.find(toLowerAscii(name));
    return it == index_.end() ? -1 : it->second;
}

Variant HostObject::invoke(int member, Arguments& args) {
    // The number may be the -1 of a failed findMember, so it is range-checked before it indexes
    // members_.
    if (member < 0 || member >= static_cast<int>(members_.size())) raise(err::NoSuchMember);
    const Member& m = members_[static_cast<std::size_t>(member)];
    int n = static_cast<int>(args.count());
    // Trailing omitted arguments do not count against the minimum only when they are optional.
    if (n > m.maxArgs) raise(err::WrongArgumentCount);
    // Checks each required position, not just the count: `f , 2` fails with minArgs 1 though two
    // arguments were passed.
    for (int k = 0; k < m.minArgs; ++k)
        if (args.isMissing(static_cast<std::size_t>(k))) raise(err::WrongArgumentCount);
    return m.method(args);
}

void HostObject::assign(int member, Arguments& args, const Variant& value) {
    if (member < 0 || member >= static_cast<int>(members_.size())) raise(err::NoSuchMember);
    const Member& m = members_[static_cast<std::size_t>(member)];
    if (!m.setter) raise(err::NoSuchMember);
    m.setter(args, value);
}

std::vector<std::string> HostObject::memberNames() const {
    std::vector<std::string> names;
    for (const auto& m : members_)
        names.push_back(m.name);
    return names;
}

int HostObject::addMember(std::string name, int minArgs, int maxArgs, Method method, Setter setter) {
    int id = static_cast<int>(members_.size());
    // If a name is registered twice, in whatever case, the index points at the newer member; the
    // older one keeps its number.
    index_[toLowerAscii(name)] = id;
    members_.push_back({std::move(name), minArgs, maxArgs, std::move(method), std::move(setter)});
    return id;
}

} // namespace platform::vbscript
