#include "mainwindow/scheduled_script_consent.h"

#include "model/layer_table.h"
#include "model/project_file.h"
#include "model/project_origin.h"
#include "model/text_file.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "view/message_log.h"

#include <string>
#include <vector>

namespace mainwindow {

namespace {

// Lines of a record script shown in the question.
constexpr std::size_t ShownScriptLines = 4;

std::string layerDescription(const model::LayerRecord& r) {
    std::string text = "Layer " + r.Name + " (" + r.Path + "), every " + std::to_string(r.ScriptPeriod) +
                       (r.ScriptPeriod == 1 ? " minute" : " minutes") + ":\r\n";
    const std::vector<std::string> lines = model::SplitTextLines(r.RecordScript, ShownScriptLines + 1);
    for (std::size_t k = 0; k < lines.size() && k < ShownScriptLines; ++k)
        text += "    " + lines[k] + "\r\n";
    if (lines.size() > ShownScriptLines) text += "    ...\r\n";
    if (lines.empty()) text += "    (no record script)\r\n";
    const std::string address = platform::TrimBlanks(r.StartScriptUrl);
    if (!address.empty()) text += "    Start script: " + address + "\r\n";
    return text;
}

} // namespace

void ConfirmProjectSchedules() {
    auto& awaiting = model::ProjectSchedulesAwaitingConsent;
    if (awaiting.empty()) return;
    std::vector<long> waiting;
    for (long i = 1; i <= model::LayerCount; ++i) {
        const model::LayerRecord& r = model::LayerTable[i];
        if (awaiting.count(r.Path) && r.ScriptPeriod != 0) waiting.push_back(i);
    }
    awaiting.clear();
    if (waiting.empty()) return;
    std::string question = "The project " + model::GetProjectPath() +
                           " runs scripts on a schedule, without any action of yours:\r\n\r\n";
    for (long i : waiting)
        question += layerDescription(model::LayerTable[i]) + "\r\n";
    question += "Run these scripts on their schedule? With No they stay off until you set their period again "
                "in the layer's properties.";
    const bool yes =
        platform::dialogs().messageBox(question, "Scheduled Scripts", platform::MessageButtons::YesNo,
                                       platform::MessageIcon::Warning) == platform::MessageResult::Yes;
    if (yes) return;
    for (long i : waiting) {
        model::LayerRecord& r = model::LayerTable[i];
        r.ScriptPeriod = 0;
        view::LogMessage("Scheduled script of layer " + r.Name + " is off");
    }
}

} // namespace mainwindow
