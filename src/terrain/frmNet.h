#pragma once
// "Shortest Path NetWork": the network layer and its label field, the start and end points picked on
// the map (From and To arm the canvas's network pick, which hands each pick to InstNet), Run that
// searches the shortest route and shows its length and one line per walked feature, and Terminate.
// Stands on the tool-window frame: cmdptn(3) "Run" is the frame's action button and cmdptn(4)
// "Terminate" its Terminate. A close gives the canvas its map tool back and frees the node table.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

#include <array>

class QCloseEvent;

namespace terrain {

class frmNet : public analysis::ToolWindowFrame {
public:
    explicit frmNet(QWidget* owner);
    ~frmNet() override;

    QComboBox* cmbLyr = nullptr;
    QComboBox* cmbFld = nullptr;
    std::array<QLabel*, 4> Lbl{};         // 0 "Layer", 1 "Length", 2 "Route", 3 "Fields"
    std::array<QLabel*, 3> LblFld{};      // 1..2
    std::array<QLineEdit*, 3> TxtFld{};   // 1..2
    std::array<QLabel*, 3> LblX{};        // 1..2
    std::array<QLineEdit*, 3> TxtX{};     // 1..2
    std::array<QLabel*, 3> LblY{};        // 1..2
    std::array<QLineEdit*, 3> TxtY{};     // 1..2
    std::array<QLineEdit*, 2> TxtRoute{}; // 0..1; the route length goes to TxtRoute(1)
    QPlainTextEdit* ListPath = nullptr;
    std::array<QPushButton*, 5> cmdptn{}; // 1 From, 2 To, 3 Run, 4 Terminate

    // Takes the canvas's last network pick (PickResult) as the route point NetPickIndex names.
    void InstNet();
    void cmbLyr_Click();
    void cmbFld_Click();
    void cmdptn_Click(int index);
    // From and To need a loaded layer; Run also both route points.
    void ApplyEnablingRule() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void armPick(int index);
    void run();
    void ShowRoute(long layer);
    // The trimmed value of field in record's table row of layer, as shown text.
    QString fieldText(long layer, long record, long field) const;
    void clearPoints();
    bool layerUsable(long layer) const;
};

} // namespace terrain
