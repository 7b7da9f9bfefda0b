#pragma once
// What the last project file opened set up that can run something without the user's choice: the
// hyperlink programs and the script schedules of its layers. A project names its layers by any path
// and any program, so the first start of such a program and the first scheduled run ask the user
// (analysis::OpenFeatureHyperlink, mainwindow::ConfirmProjectSchedules). Kept by layer path, so that
// moving layers in the list keeps it; not saved.
#include <map>
#include <set>
#include <string>

namespace model {

// Layer path -> the hyperlink program (trimmed) the project named for the layer.
inline std::map<std::string, std::string> ProjectHyperlinkPrograms;
// Paths of layers whose script schedule the project set and the user has not answered for yet.
inline std::set<std::string> ProjectSchedulesAwaitingConsent;

// Forgets both (a project open starts afresh; tests call it in SetUp).
inline void ClearProjectOrigins() {
    ProjectHyperlinkPrograms.clear();
    ProjectSchedulesAwaitingConsent.clear();
}

} // namespace model
