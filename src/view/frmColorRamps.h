#pragma once
// The window "Color Ramps": the user picks one of the colour ramps 1 to 7 for a layer's value classes,
// or no ramp. It answers through ColorRampsOpen, ColorRampCancel and ColorRampIndex (color_ramps.h);
// the layer properties window opens it modally and reads them after it closed.
#include "platform/controls/widget_classes.h"
#include "view/color_ramps.h"

#include <QDialog>
#include <array>

namespace view {

class frmColorRamps : public QDialog {
    Q_OBJECT
public:
    explicit frmColorRamps(QWidget* parent = nullptr);

    void Form_Load();
    void ColorSetOpt_Click(int index);
    void ColorCMD_Click(int index);
    void done(int result) override;

    std::array<QPushButton*, 2> ColorCMD{};
    QLabel* ColorRampPic = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 8> ColorSetOpt{};
    QLabel* ctrl1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    RampPicture picture_;
};

} // namespace view
