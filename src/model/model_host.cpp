#include "model/model_host.h"

#include "platform/do_events.h"

namespace model {

void ModelHost::doEvents() { platform::DoEvents(); }

namespace {
ModelHost defaultHost;
ModelHost* currentHost = &defaultHost;
} // namespace

ModelHost& modelHost() { return *currentHost; }

ModelHost* setModelHost(ModelHost* host) {
    ModelHost* previous = currentHost == &defaultHost ? nullptr : currentHost;
    currentHost = host ? host : &defaultHost;
    return previous;
}

} // namespace model
