#pragma once
// "Convert (ASTER & SRTM) DEM to Tin Shape file": the tile path, its corner, samples per row and
// spacing, an optional clip window with its point count, and the conversion run on the tool-window
// frame. The conversion works in a temporary slot, so Terminate and a close during the run stop that
// slot; the point shapefile is written beside the tile and not added to the map.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

#include <array>

class QCloseEvent;

namespace terrain {

class FrmHGT : public analysis::ToolWindowFrame {
public:
    explicit FrmHGT(QWidget* owner);

    QLineEdit* HgtFile = nullptr;
    QLineEdit* LonTxt = nullptr;
    QLineEdit* LatTxt = nullptr;
    QLineEdit* IntervalTxt = nullptr;
    QLineEdit* PointsTxt = nullptr;
    QCheckBox* ClipChk = nullptr;
    // (0) left longitude, top latitude; (1) right longitude, bottom latitude.
    std::array<QLineEdit*, 2> clpLonTxt{};
    std::array<QLineEdit*, 2> clpLatTxt{};
    QLabel* ClpPoints = nullptr;
    // Where tiles can be obtained (display text only).
    std::array<QLineEdit*, 4> Text{};

    // The clip boxes editable (ShowClip) or greyed (HideClip); AdjustClip follows ClipChk.
    void ShowClip();
    void HideClip();
    void AdjustClip();
    // Lon, Lat, Interval, Points and ClipChk editable or greyed, then the clip boxes.
    void ShowAllTxt();
    void HideAllTxt();
    // The boxes the last tile kind allows: all for ".hgt", only the clip window for a GeoTIFF.
    void ShowTxt();

    void HgtFile_Change();
    // Browse, Convert, Terminate.
    void Cmd_Click(int index);
    void ClipChk_Click();
    void IntervalTxt_Change();
    // Leaving a box: its text keeps its number characters; the interval, points and clip boxes then
    // recompute the clip count.
    void LonTxt_Validate();
    void LatTxt_Validate();
    void IntervalTxt_Validate();
    void PointsTxt_Validate();
    void clpLonTxt_Validate(int index);
    void clpLatTxt_Validate(int index);
    void ApplyEnablingRule() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void browse();
    // The open dialog and, for a chosen file, its header into the boxes.
    void chooseTile();
    void convert();
    void terminate();
    // ClpPoints from the interval and clip boxes; unchanged when one of them is not a number.
    void recomputeClipCount();
};

} // namespace terrain
