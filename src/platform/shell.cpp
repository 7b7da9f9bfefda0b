#include "platform/shell.h"

#include "platform/shell_qt.h"

namespace platform {

namespace {
Shell* installed = nullptr;
} // namespace

Shell& shell() {
    return installed ? *installed : qtShell();
}

Shell* setShell(Shell* service) {
    Shell* previous = installed;
    installed = service;
    return previous;
}

bool RecordingShell::openDocument(const std::string& target) {
    calls_.push_back({Kind::OpenDocument, target, {}});
    return result_;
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
