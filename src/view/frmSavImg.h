#pragma once
// The window "Save Images Setup": the picture size (paper A0..A6 in portrait or landscape, or a
// custom size in pixels), the JPEG quality, the map scale of the image and the edge coordinates for
// File > Save Image. It writes SaveImageSettings (save_image.h) as the user changes the controls;
// OK clears Cancelled and takes the scale, Cancel puts back what the window opened with (the custom
// size keeps what was typed), and closing it any other way leaves Cancelled set.
#include "platform/controls/widget_classes.h"
#include "view/save_image.h"

#include <QDialog>
#include <QPixmap>
#include <array>

namespace view {

class frmSavImg : public QDialog {
    Q_OBJECT
public:
    explicit frmSavImg(QWidget* parent = nullptr);

    void Form_Load();
    void cmdSize_Click();
    void cmdOrient_Click(int index);
    void JpgQuality_Change();
    void CustW_Change();
    void CustH_Change();
    void cmdPrnCrd_Click();
    void cmdOK_Click(int index);
    // Validation of the scale and custom boxes: only number characters stay.
    void validateNumberBox(QLineEdit* box);
    void done(int result) override;

    QLineEdit* JpgQuality = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QCheckBox* cmdPrnCrd = nullptr;
    QGroupBox* CustomFrame = nullptr;
    QLineEdit* CustW = nullptr;
    QLineEdit* CustH = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLineEdit* SavImgScaleText = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* lblSetting = nullptr;
    std::array<QPushButton*, 2> cmdOK{};
    QGroupBox* OrientFrame = nullptr;
    std::array<QRadioButton*, 3> cmdOrient{}; // 1 Portrait, 2 Landscape
    QLabel* OrienImage = nullptr;
    QGroupBox* Frame1 = nullptr;
    QComboBox* cmdSize = nullptr;
    // The pictures of a page in portrait (1) and landscape (2).
    std::array<QPixmap, 3> OrientImageList;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSize();
    void offerFrames();

    // What Cancel puts back.
    double keptQuality_ = 0;
    std::uint8_t keptOrientation_ = 1;
    std::uint8_t keptPaper_ = 4;
    std::uint8_t keptEdges_ = 1;
    bool filling_ = false;
};

} // namespace view
