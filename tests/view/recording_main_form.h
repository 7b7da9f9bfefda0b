/*
 * Takes the place of the real main window behind view::MainFormServices, so that a test can run
 * view code and then compare plain strings and numbers. Overrides that stand for an action turn
 * their arguments into text and append it to calls through record, which keeps the order across
 * different services. The status bar, undo, redo, zoom and rectify setters store only the latest
 * value, so their place among the calls is not known afterwards. SetDropMode does both.
 */
#pragma once
// A main window for tests: records every call as "Name(args)" in order and keeps the state of the
// controls it was told to set.
#include "model/command_tokeniser.h"
#include "view/main_form_services.h"

#include <string>
#include <vector>

namespace view_testing {

class RecordingMainForm : public view::MainFormServices {
public:
    std::vector<std::string> calls;
    // The words of ArgList at each ArgStrExecute, joined by "|".
    std::vector<std::string> executed;
    std::string statusBarText;
    int dropMode = -1;
    // Kept as int because a bool has no room for "never set"; the setters' bool arguments arrive
    // here as 0 or 1.
    int undoEnabled = -1, redoEnabled = -1, previousEnabled = -1, nextEnabled = -1; // -1 never set
    int rectifyChecked = -1, unRectifyChecked = -1;

    void record(const std::string& call) { calls.push_back(call); }

    void MapRefresh() override { record("MapRefresh()"); }
    void Show() override { record("Show()"); }
    void mnuSave_Click() override { record("mnuSave_Click()"); }
    void ArgStrExecute() override {
        std::string words;
        for (std::size_t i = 0; i < model::ArgList.size(); ++i)
            words += (i ? "|" : "") + model::ArgList[i];
        // Pushed even when ArgList is empty, so entry k belongs to the k-th "ArgStrExecute()" in
        // calls. The words {"a", "b"} give "a|b", with no leading bar because the first index is
        // 0.
        executed.push_back(words);
        record("ArgStrExecute()");
    }
    void RefAllTableData() override { record("RefAllTableData()"); }
    void RefTableDataNo(long layer) override { record("RefTableDataNo(" + std::to_string(layer) + ")"); }
    void RefEditFeatureWindow(long layer) override {
        record("RefEditFeatureWindow(" + std::to_string(layer) + ")");
    }
    void RefIdentifyIfShown(long layer) override {
        record("RefIdentifyIfShown(" + std::to_string(layer) + ")");
    }
    void OpenAttributeTable(long layer, int mode) override {
        record("OpenAttributeTable(" + std::to_string(layer) + "," + std::to_string(mode) + ")");
    }
    void LayerProrperties(long layer, int tab, bool preselect) override {
        // Arguments are joined without blanks and bools are spelled out, so an expected text reads
        // "LayerProrperties(2,1,True)".
        record("LayerProrperties(" + std::to_string(layer) + "," + std::to_string(tab) + "," +
               (preselect ? "True" : "False") + ")");
    }
    void AddShape(const std::string& path, bool notEditable) override {
        record("AddShape(" + path + "," + (notEditable ? "True" : "False") + ")");
    }
    void BlkTable(long layer) override { record("BlkTable(" + std::to_string(layer) + ")"); }
    void UnBlkTable(long layer) override { record("UnBlkTable(" + std::to_string(layer) + ")"); }
    void SetStatusBarText(const std::string& text) override { statusBarText = text; }
    void SetDropMode(int mode) override {
        dropMode = mode;
        record("SetDropMode(" + std::to_string(mode) + ")");
    }
    void SetUndoEnabled(bool e) override { undoEnabled = e; }
    void SetRedoEnabled(bool e) override { redoEnabled = e; }
    void SetZoomPreviousEnabled(bool e) override { previousEnabled = e; }
    void SetZoomNextEnabled(bool e) override { nextEnabled = e; }
    void SetRectifyMenuChecks(bool rectify, bool unRectify) override {
        rectifyChecked = rectify;
        unRectifyChecked = unRectify;
    }
};

} // namespace view_testing
