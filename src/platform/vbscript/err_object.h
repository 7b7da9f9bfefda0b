#pragma once
// The script's Err object: Number (its default member), Description, Source, Clear and Raise.
#include "platform/vbscript/host_object.h"

namespace platform::vbscript {

struct ErrState;

class ErrObject : public HostObject {
public:
    explicit ErrObject(ErrState& state);
    std::string typeName() const override { return "ErrObject"; }

private:
    ErrState& state_;
};

} // namespace platform::vbscript
