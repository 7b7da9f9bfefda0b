#pragma once
// The "Unique Values" window: lists the distinct values of the requested field of the requested
// layer (UniqueRequest), leaving out the values the caller already holds (UniqueValues), and hands
// back the values the user picks. Shown modally by its caller. The list is filled on the first
// activation under the layer's busy mark; while it fills, "Terminate" can stop it, and closing the
// window stops it too and hides the window until the fill has returned (the UnloadTimer then
// unloads it).
#include "analysis/find_by_data.h"
#include "platform/controls/widget_classes.h"
#include "view/progress_panel_qt.h"

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

namespace tables {

class frmUnique : public QDialog {
public:
    explicit frmUnique(QWidget* parent = nullptr);
    ~frmUnique() override;

    // Handlers.
    void Form_Activate();
    void Cmd_Click(int index);
    void UnloadTimer_Timer();

    QTreeWidget* LstUnq = nullptr;     // column 0 the sort key (hidden), column 1 the value
    std::array<QPushButton*, 3> Cmd{}; // "Add", "Cancel", "Terminate"
    QProgressBar* ProgBar = nullptr;
    QLabel* txtFunc = nullptr;
    QLabel* lblUnique = nullptr;
    QTimer* UnloadTimer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetUniqueCondition();
    void FillUniqueList();

    bool busy_ = false;
    bool unloadRequested_ = false;
    bool fillPending_ = true;
    std::vector<analysis::QueryCondition> conditions_;
    std::unique_ptr<view::ProgressPanelControls> panel_;
};

} // namespace tables
