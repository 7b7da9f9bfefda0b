#pragma once
// "GPS Settings": the control panel of the GPS link. It chooses the serial port, connects and
// disconnects, switches the position box on the map on and off with its colour and size, chooses
// the coordinate system the position is shown in, sets up point recording (file, manual point,
// automatic interval) and shows the status and the latest fix. It keeps no state of its own:
// everything lives in the GPS module (gps_settings.h, view/gps_state.h), and the link and the
// recording go on when the window is closed.
//
// One instance is made at start-up; it loads when first shown (and again after a close), so that
// making it probes no port.
#include "analysis/tool_window_frame_qt.h"
#include "coords/gps_settings.h"
#include "platform/controls/widget_classes.h"

#include <array>

namespace coords {

class frmGPS : public analysis::ToolWindowFrame, public GpsWindowLink {
    Q_OBJECT
public:
    explicit frmGPS(QWidget* owner);
    ~frmGPS() override;

    void Form_Load();
    bool Loaded() const { return loaded_; }

    void ShowStat() override;
    void ShowFix(const GpsFixTexts& texts) override;

    void TraceOnOff_Click(int index);
    void ColorCMD_Click();
    void GPSWidth_Change();
    void PortScan_Click();
    void Portcmb_Click();
    void SaveToFile_Click();
    void WriteFiletxt_Change();
    void BrowseWF_Click();
    void AddPointMN_Click();
    void AddPointAuto_Click();
    void IntervalTxt_Change();
    void Connect_Click();
    void Diconnect_Click();
    void Coordcmb_Click();

    QGroupBox *Frame1 = nullptr, *ConnFrame = nullptr, *Frame3 = nullptr, *Frame4 = nullptr,
              *CoordFrame = nullptr, *Frame5 = nullptr;
    QLabel *TraceOnOfflbl = nullptr, *TraceColorlbl = nullptr, *TraceWidthlbl = nullptr;
    std::array<QRadioButton*, 2> TraceOnOff{}; // 0 "Off", 1 "On"
    QPushButton* ColorCMD = nullptr;
    QSlider* GPSWidth = nullptr;
    QLabel* ConnectToPortlbl = nullptr;
    QComboBox* Portcmb = nullptr;
    QPushButton* PortScan = nullptr;
    QCheckBox* SaveToFile = nullptr;
    QLineEdit* WriteFiletxt = nullptr;
    QPushButton *BrowseWF = nullptr, *AddPointMN = nullptr;
    QCheckBox* AddPointAuto = nullptr;
    QLineEdit* IntervalTxt = nullptr;
    QLabel* IntervalUnitLbl = nullptr;
    QPushButton *Connect = nullptr, *Diconnect = nullptr;
    QLabel* Coordlbl = nullptr;
    QComboBox* Coordcmb = nullptr;
    QLabel *LblStat = nullptr, *lblLat = nullptr, *lblLong = nullptr, *lblAlt = nullptr, *lblUTC = nullptr,
           *lblDate = nullptr, *lblSpeed = nullptr;
    QLineEdit *txtStat = nullptr, *txtLat = nullptr, *txtLong = nullptr, *txtAlt = nullptr, *txtUTC = nullptr,
              *txtDate = nullptr, *txtSpeed = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetGpsCtrlsPortChosen();
    void SetGpsCtrlsReady();
    void SetGpsCtrlsLinked();
    void SetGpsCtrlsNoPort();
    void showTraceColor();
    bool loaded_ = false;
};

} // namespace coords
