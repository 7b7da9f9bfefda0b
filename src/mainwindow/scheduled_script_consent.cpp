#include "mainwindow/scheduled_script_consent.h"

#include "model/layer_table.h"
#include "model/project_file.h"
#include "model/text_file.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "view/message_log.h"

#include <limits>
#include <string>
#include <vector>

namespace mainwindow {

namespace {

std::string layerDescription(const model::LayerRecord& r) {
    std::string text = "Layer " + r.Name + " (" + r.Path + "), every " + std::to_string(r.ScriptPeriod) +
                       (r.ScriptPeriod == 1 ? " minute" : " minutes") + ":\r\n";
    // The whole script, every line: harmless first lines must not hide what follows them. A long
    // question scrolls in the box.
    const std::vector<std::string> lines =
        model::SplitTextLines(r.RecordScript, std::numeric_limits<std::size_t>::max());
    for (const std::string& line : lines)
        text += "    " + line + "\r\n";
    if (lines.empty()) text += "    (no record script)\r\n";
    const std::string address = platform::TrimBlanks(r.StartScriptUrl);
    if (!address.empty()) text += "    Start script: " + address + "\r\n";
    return text;
}

} // namespace

void ConfirmProjectSchedules() {
    std::vector<long> waiting;
    for (long i = 1; i <= model::LayerCount; ++i) {
        model::LayerRecord& r = model::LayerTable[i];
        if (r.Origin.ScheduleAwaitingConsent && r.ScriptPeriod != 0) waiting.push_back(i);
        r.Origin.ScheduleAwaitingConsent = false;
    }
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
