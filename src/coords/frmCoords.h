#pragma once
// "Convert Vector and Raster Layer Coordinates System": the user picks a layer, sees whether it is
// geographic or projected and which UTM zones it covers, and converts it as a whole to UTM (">>")
// or back to geographic ("<<"). A tool window of the common frame: open flag CoordsFormOpen, the
// layer combo, the busy refusal, "Terminate" and the hidden unload while a conversion runs.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

#include <array>

namespace coords {

class frmCoords : public analysis::ToolWindowFrame {
    Q_OBJECT
public:
    explicit frmCoords(QWidget* owner);

    // True while a conversion started here runs; the main window refuses the coordinate-system
    // editor meanwhile.
    bool CoordsBusy() const { return FunctionRunning; }

    void cmbLyr_Click();
    // 0 "<<" UTM to geographic, 1 ">>" geographic to UTM, 2 "Terminate".
    void Cmd_Click(int index);
    void ZoneTxt_Validate(int index);
    void ApplyEnablingRule() override;

    QGroupBox* Frame3 = nullptr;
    QComboBox* cmbLyr = nullptr;
    QGroupBox* GeoFrame = nullptr;
    QGroupBox* GeoFrame2 = nullptr;
    QGroupBox* UtmFrame = nullptr;
    QGroupBox* UtmFrame2 = nullptr;
    QComboBox* Coordcmb = nullptr;
    std::array<QLineEdit*, 2> ZoneTxt{};       // 0 UTM side, 1 geographic side
    std::array<QRadioButton*, 4> Hemisphere{}; // 0 N, 1 S of the UTM side; 2 N, 3 S of the geographic side
    std::array<QLabel*, 2> zoneErr{};
    std::array<QLabel*, 2> ZoneLbl{};

private:
    void drawFrame(QGroupBox* frame, bool border);
    void convert(bool toUtm);
};

} // namespace coords
