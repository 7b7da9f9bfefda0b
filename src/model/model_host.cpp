#include "model/model_host.h"

#include "platform/do_events.h"
#include "platform/service_slot.h"

namespace model {

void ModelHost::doEvents() {
    platform::DoEvents();
}

namespace {
platform::ServiceSlot<ModelHost> hostSlot;
} // namespace

ModelHost& modelHost() {
    return hostSlot.get();
}

ModelHost* setModelHost(ModelHost* host) {
    return hostSlot.install(host);
}

} // namespace model
