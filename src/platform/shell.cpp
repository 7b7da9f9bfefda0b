#include "platform/shell.h"

#include "platform/service_slot.h"

#include <vector>

namespace platform {

namespace {
ServiceSlot<Shell, NoShell> shellSlot;
} // namespace

Shell& shell() {
    return shellSlot.get();
}

Shell* setShell(Shell* service) {
    return shellSlot.install(service);
}

bool RecordingShell::openDocument(const std::string& target) {
    calls_.push_back({Kind::OpenDocument, target, {}});
    return result_;
}

bool RecordingShell::openDocumentWatched(const std::string& target, EndedAtOnce endedAtOnce) {
    watchedTarget_ = target;
    endedAtOnce_ = std::move(endedAtOnce);
    return openDocument(target);
}

void RecordingShell::endLastAtOnce(const std::string& why) {
    if (endedAtOnce_) endedAtOnce_(watchedTarget_, why);
}

bool RecordingShell::startProgram(const std::string& program, const std::string& argument) {
    calls_.push_back({Kind::StartProgram, program, argument});
    return result_;
}

std::vector<std::string> RecordingShell::openedDocuments() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.kind == Kind::OpenDocument) out.push_back(c.target);
    return out;
}

} // namespace platform
