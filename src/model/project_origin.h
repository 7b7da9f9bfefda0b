#pragma once
// What a project file chose for a layer that can run something without the user's choice: its
// hyperlink program and its script schedule. A project names its layers by any path and any
// program, so the first start of such a program and the first scheduled run ask the user
// (analysis::OpenFeatureHyperlink, mainwindow::ConfirmProjectSchedules).
//
// Kept in the layer record itself (LayerRecord::Origin), never by path: two layers of one file may
// name different programs, and Save Layer As gives a layer a new path. The marks go wherever the
// record goes (reordering, Save Layer As, every copy of the record); a layer the user adds starts
// without them (InitLayerDefaults). Not saved: a project written again names its programs again.
namespace model {

struct ProjectOrigin {
    // The hyperlink program was named by a project file. Cleared only when the user sets the
    // program in the layer's properties.
    bool HyperlinkProgram = false;
    // The script schedule was set by a project file and the user has not answered for it yet.
    bool ScheduleAwaitingConsent = false;
};

} // namespace model
