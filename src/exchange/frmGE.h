#pragma once
// "Download from Google Earth 4.3 or later": the tool window of the Google Earth link. It connects
// to Google Earth, reads its position, flies to typed coordinates, pans its view and imports the view
// as a rectified image layer. It runs no long function: a close unloads it at once, and closing it
// leaves the link as it is. The main window creates it at start-up; while it lives it is GEForm.
#include "analysis/tool_window_frame_qt.h"
#include "exchange/google_earth_link.h"
#include "platform/controls/widget_classes.h"

class QShowEvent;

namespace exchange {

class frmGE : public analysis::ToolWindowFrame, public GoogleEarthWindow {
public:
    explicit frmGE(QWidget* owner);
    ~frmGE() override;

    // The window's two heights (twips 4800 and 9600 at 15 twips a pixel).
    static constexpr int ShortHeight = 320;
    static constexpr int TallHeight = 640;

    QLineEdit* LatTxt = nullptr; // LatTxt(0)
    QLineEdit* LngTxt = nullptr; // LngTxt(0)
    QLineEdit* AltTxt = nullptr; // AltTxt(0)
    QPushButton* LoginCmd = nullptr;
    QPushButton* GotoCmd = nullptr;
    QPushButton* RefreshCoordsCmd = nullptr;
    QPushButton* UpCmd = nullptr;
    QPushButton* DownCmd = nullptr;
    QPushButton* LeftCmd = nullptr;
    QPushButton* RightCmd = nullptr;
    QPushButton* SaveScreenShotCmd = nullptr;
    QCheckBox* ShiftMapChk = nullptr;
    QLineEdit* ShiftMaps = nullptr;
    QPushButton* cmdHelpDownloadBtn = nullptr;
    QPushButton* cmdHelpSetting = nullptr;
    QFrame* DownloadFrame = nullptr;
    QFrame* SettingFram = nullptr;

    void CheckConn() override;
    void ShowCamera(double lat, double lon, double altitude) override;

    void LoginCmd_Click();
    void GotoCmd_Click();
    void RefreshCoordsCmd_Click();
    void ShiftMapChk_Click();
    void UpCmd_Click();
    void DownCmd_Click();
    void LeftCmd_Click();
    void RightCmd_Click();
    void SaveScreenShotCmd_Click();
    void cmdHelpDownloadBtn_Click();
    void cmdHelpSetting_Click();

protected:
    // The window counts as loaded again whenever it is shown: the main window's start-up clears the
    // open flag of the window it has just made.
    void showEvent(QShowEvent* event) override;

private:
    // The pan buttons: the view moved by a share of its own height (north) or width (east).
    void pan(int north, int east);
    // The shift factor s of the saved image: the number in ShiftMaps when ticked, else 1.
    double shiftFactor() const;
    void dropConnection();
    void setHeight(bool tall);
    bool downloadHelpShown_ = false;
    bool settingHelpShown_ = false;
};

} // namespace exchange
