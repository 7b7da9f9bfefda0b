#include "mainwindow/scheduled_script_consent.h"

#include "model/layer_table.h"
#include "model/project_file.h"
#include "model/text_file.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "platform/visible_text.h"
#include "view/message_log.h"

#include <limits>
#include <string>
#include <vector>

namespace mainwindow {

namespace {

// A layer name in the question is cut to this many characters (it is shown on one line).
constexpr std::size_t ShownNameLength = 80;

std::vector<std::string> scriptLines(const model::LayerRecord& r) {
    return model::SplitTextLines(r.RecordScript, std::numeric_limits<std::size_t>::max());
}

// The facts of one layer on one line: its file, its period, how many lines its script has and
// the address of its start script.
std::string layerFacts(const model::LayerRecord& r) {
    const std::size_t lines = scriptLines(r).size();
    std::string text =
        "Layer file: " + platform::visibleText(r.Path) + ", every " + std::to_string(r.ScriptPeriod) +
        (r.ScriptPeriod == 1 ? " minute, " : " minutes, ") +
        (lines == 0 ? std::string("no record script")
                    : std::to_string(lines) + (lines == 1 ? " line" : " lines") + " of script");
    const std::string address = platform::TrimBlanks(r.StartScriptUrl);
    if (!address.empty()) text += ", start script " + platform::visibleText(address);
    return text + "\r\n";
}

// The whole script, every line: harmless first lines must not hide what follows them. A long
// question scrolls in the box.
std::string layerScript(const model::LayerRecord& r) {
    std::string text = "Script of layer " + platform::visibleText(r.Name, ShownNameLength) + " (" +
                       platform::visibleText(r.Path) + "):\r\n";
    const std::vector<std::string> lines = scriptLines(r);
    for (const std::string& line : lines)
        text += "    " + platform::visibleText(line) + "\r\n";
    if (lines.empty()) text += "    (no record script)\r\n";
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
    // The facts of every layer come first and the scripts after the question: a script's lines
    // cannot push the facts away or imitate them above them.
    std::string question;
    for (long i : waiting)
        question += layerFacts(model::LayerTable[i]);
    question += "\r\nThe project " + platform::visibleText(model::GetProjectPath()) +
                " runs these scripts on a schedule, without any action of yours. Run them on their "
                "schedule? With No they stay off until you set their period again in the layer's "
                "properties.\r\n\r\n";
    for (long i : waiting)
        question += layerScript(model::LayerTable[i]) + "\r\n";
    const bool yes =
        platform::dialogs().messageBox(question, "Scheduled Scripts", platform::MessageButtons::YesNo,
                                       platform::MessageIcon::Warning) == platform::MessageResult::Yes;
    if (yes) return;
    for (long i : waiting) {
        model::LayerRecord& r = model::LayerTable[i];
        r.ScriptPeriod = 0;
        view::LogMessage("Scheduled script of layer " + platform::visibleText(r.Name) + " is off");
    }
}

} // namespace mainwindow
