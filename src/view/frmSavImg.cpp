/*
 * Edits the shared SaveImageSettings record for saving the map as an image: paper or custom size,
 * orientation, JPG quality, edge coordinates and scale. Form_Load fills the controls from the
 * record and keeps a copy of four settings. The change handlers then write straight into the
 * record and refresh the size text, while the scale is read when OK is pressed. The Cancel button
 * puts the four kept values back. Callers learn the outcome from Cancelled, which starts true and
 * is cleared by OK.
 */
#include "view/frmSavImg.h"

#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/tool_window_flags.h"

#include "platform/controls/named_control.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace view {

namespace {

using platform::named;

// A sheet of paper with a few lines of text, upright or lying.
QPixmap pagePicture(bool landscape) {
    // The sheet is centred in 48 by 48 pixels: upright it is 32 by 44 and starts at 8, 2; lying it
    // is 44 by 32 and starts at 2, 8.
    const int w = landscape ? 44 : 32, h = landscape ? 32 : 44;
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const int x = (48 - w) / 2, y = (48 - h) / 2;
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // A one-pixel outline reaches one pixel beyond the given size, hence the minus one.
    p.drawRect(x, y, w - 1, h - 1);
    // Upright, y is 2 and h is 44, so text lines fall on rows 8, 13 and so on to 38, seven in
    // number; lying gives five, from 14 to 34.
    for (int line = y + 6; line < y + h - 4; line += 5)
        p.drawLine(x + 4, line, x + w - 5, line);
    return pixmap;
}

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

frmSavImg::frmSavImg(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSavImg");
    setWindowTitle("Save Images Setup");
    setModal(true);
    // The places match the orientation values 1 and 2, which also number the option buttons.
    OrientImageList[1] = pagePicture(false);
    OrientImageList[2] = pagePicture(true);

    auto* layout = new QGridLayout(this);

    Frame1 = named(new QGroupBox("Paper Size", this), "Frame1");
    cmdSize = named(new QComboBox(Frame1), "cmdSize");
    // The position in this list is stored as PaperSize, A0 being 0 and A4 being 4, so reordering
    // the items would change what a stored value means.
    for (const char* item : {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "Custom"})
        cmdSize->addItem(item);
    (new QVBoxLayout(Frame1))->addWidget(cmdSize);
    // The activated signal reports the user's choice, not setCurrentIndex, so filling the form
    // does not trigger it.
    connect(cmdSize, &QComboBox::activated, this, [this] { cmdSize_Click(); });
    layout->addWidget(Frame1, 0, 0);

    OrientFrame = named(new QGroupBox("Orientation", this), "OrientFrame");
    auto* orientLayout = new QHBoxLayout(OrientFrame);
    auto* options = new QVBoxLayout;
    const char* orientCaptions[] = {"", "Portrait", "Landscape"};
    for (int i = 1; i <= 2; ++i) {
        cmdOrient[i] =
            named(new QRadioButton(orientCaptions[i], OrientFrame), QString("cmdOrient(%1)").arg(i));
        options->addWidget(cmdOrient[i]);
        connect(cmdOrient[i], &QRadioButton::clicked, this, [this, i] { cmdOrient_Click(i); });
    }
    orientLayout->addLayout(options);
    OrienImage = named(new QLabel(OrientFrame), "OrienImage");
    orientLayout->addWidget(OrienImage);
    layout->addWidget(OrientFrame, 1, 0);

    CustomFrame = named(new QGroupBox("Custom", this), "CustomFrame");
    auto* custom = new QGridLayout(CustomFrame);
    CustW = named(new QLineEdit(CustomFrame), "CustW");
    CustH = named(new QLineEdit(CustomFrame), "CustH");
    custom->addWidget(new QLabel("Width", CustomFrame), 0, 0);
    custom->addWidget(CustW, 0, 1);
    custom->addWidget(new QLabel("Pixels", CustomFrame), 0, 2);
    custom->addWidget(new QLabel("Height", CustomFrame), 1, 0);
    custom->addWidget(CustH, 1, 1);
    custom->addWidget(new QLabel("Pixels", CustomFrame), 1, 2);
    // Unlike activated and clicked, textChanged also fires on setText, which is why these handlers
    // look at filling_.
    connect(CustW, &QLineEdit::textChanged, this, [this] { CustW_Change(); });
    connect(CustH, &QLineEdit::textChanged, this, [this] { CustH_Change(); });
    layout->addWidget(CustomFrame, 2, 0);

    Frame3 = named(new QGroupBox("Paper Dimensions", this), "Frame3");
    lblSetting = named(new QLabel(Frame3), "lblSetting");
    (new QVBoxLayout(Frame3))->addWidget(lblSetting);
    layout->addWidget(Frame3, 0, 1);

    Frame4 = named(new QGroupBox("Scale", this), "Frame4");
    SavImgScaleText = named(new QLineEdit(Frame4), "SavImgScaleText");
    (new QVBoxLayout(Frame4))->addWidget(SavImgScaleText);
    layout->addWidget(Frame4, 1, 1);

    auto* quality = new QHBoxLayout;
    Label7 = named(new QLabel("JPG Quality ", this), "Label7");
    JpgQuality = named(new QLineEdit(this), "JpgQuality");
    quality->addWidget(Label7);
    quality->addWidget(JpgQuality);
    connect(JpgQuality, &QLineEdit::textChanged, this, [this] { JpgQuality_Change(); });
    layout->addLayout(quality, 2, 1);

    cmdPrnCrd = named(new QCheckBox("Edges Coordinates", this), "cmdPrnCrd");
    connect(cmdPrnCrd, &QCheckBox::clicked, this, [this] { cmdPrnCrd_Click(); });
    layout->addWidget(cmdPrnCrd, 3, 1);

    Label5 = named(new QLabel("Note : ", this), "Label5");
    Label6 = named(new QLabel("Save Images is producing Rectified and Geo-Refrenced Images", this), "Label6");
    auto* note = new QHBoxLayout;
    note->addWidget(Label5);
    note->addWidget(Label6, 1);
    layout->addLayout(note, 4, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"OK", "Cancel"};
    for (int i = 0; i < 2; ++i) {
        cmdOK[i] = named(new QPushButton(captions[i], this), QString("cmdOK(%1)").arg(i));
        buttons->addWidget(cmdOK[i]);
        connect(cmdOK[i], &QPushButton::clicked, this, [this, i] { cmdOK_Click(i); });
    }
    layout->addLayout(buttons, 5, 0, 1, 2);

    // Cleaning waits until Enter is pressed or the box loses focus, so it does not interfere while
    // a number is being typed.
    for (QLineEdit* box : {SavImgScaleText, CustW, CustH})
        connect(box, &QLineEdit::editingFinished, this, [this, box] { validateNumberBox(box); });
}

void frmSavImg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event from the window system, such as restoring from minimised, must not reload the
    // form over the user's edits.
    if (!event->spontaneous()) Form_Load();
}

void frmSavImg::Form_Load() {
    SaveImageSettingsRecord& s = SaveImageSettings;
    SavImgFormOpen = true;
    s.Cancelled = true;
    // These copies have to be taken before the user can change anything, because the handlers
    // write into the live record.
    keptQuality_ = s.Quality;
    keptOrientation_ = s.Orientation;
    keptPaper_ = s.PaperSize;
    keptEdges_ = s.EdgeCoordinates;

    // Filling the boxes must not run their change handlers over the settings being shown.
    filling_ = true;
    JpgQuality->setText(qs(platform::GeneralNumberText(s.Quality)));
    JpgQuality->selectAll();
    // With another value no button is checked and the picture stays empty, which keeps the array
    // index within 1 and 2.
    if (s.Orientation == 1 || s.Orientation == 2) {
        OrienImage->setPixmap(OrientImageList[s.Orientation]);
        cmdOrient[s.Orientation]->setChecked(true);
    }
    cmdSize->setCurrentIndex(s.PaperSize);
    SavImgScaleText->setText(qs(platform::GeneralNumberText(MapViewState.MapScale)));
    SavImgScaleText->selectAll();
    CustW->setText(qs(platform::GeneralNumberText(s.CustomWidth)));
    CustH->setText(qs(platform::GeneralNumberText(s.CustomHeight)));
    CustW->selectAll();
    CustH->selectAll();
    cmdPrnCrd->setChecked(s.EdgeCoordinates != 0);
    filling_ = false;
    // The handlers were held back or not triggered during filling, so the enabled frames and the
    // size text are brought up to date here.
    offerFrames();
    showSize();
}

void frmSavImg::offerFrames() {
    // Paper sizes use the orientation and a custom size uses the two side boxes, so one frame is
    // enabled while the other is greyed.
    const bool custom = SaveImageSettings.PaperSize == PaperCustom;
    CustomFrame->setEnabled(custom);
    OrientFrame->setEnabled(!custom);
}

void frmSavImg::showSize() {
    lblSetting->setText(qs(SaveImageSizeText()));
}

void frmSavImg::cmdSize_Click() {
    // A combo box without a choice reports -1, which the cast to eight bits would turn into 255.
    if (cmdSize->currentIndex() < 0) return;
    SaveImageSettings.PaperSize = static_cast<std::uint8_t>(cmdSize->currentIndex());
    offerFrames();
    showSize();
}

void frmSavImg::cmdOrient_Click(int index) {
    OrienImage->setPixmap(OrientImageList[index]);
    SaveImageSettings.Orientation = static_cast<std::uint8_t>(index);
    showSize();
}

void frmSavImg::JpgQuality_Change() {
    if (filling_) return;
    // The box keeps what was typed; the setting is held to 10..100.
    SaveImageSettings.Quality = QualityFromText(JpgQuality->text().toStdString());
}

void frmSavImg::CustW_Change() {
    if (filling_) return;
    SaveImageSettings.CustomWidth = CustomSideFromText(CustW->text().toStdString());
    showSize();
}

void frmSavImg::CustH_Change() {
    if (filling_) return;
    SaveImageSettings.CustomHeight = CustomSideFromText(CustH->text().toStdString());
    showSize();
}

void frmSavImg::validateNumberBox(QLineEdit* box) {
    const QString kept = qs(model::KeepNumberChars(box->text().toStdString()));
    // Setting the text fires textChanged, so for the width and height boxes the setting is worked
    // out again from the cleaned text. Unchanged text is left alone.
    if (kept != box->text()) box->setText(kept);
}

void frmSavImg::cmdPrnCrd_Click() {
    SaveImageSettings.EdgeCoordinates = cmdPrnCrd->isChecked() ? 1 : 0;
}

void frmSavImg::cmdOK_Click(int index) {
    SaveImageSettingsRecord& s = SaveImageSettings;
    if (index == 0) {
        s.Cancelled = false;
        // The scale goes into the record here and not while typing, so leaving without OK keeps
        // the earlier ImageMapScale.
        s.ImageMapScale = platform::ParseLocaleNumberLenient(SavImgScaleText->text().toStdString());
        accept();
        return;
    }
    s.Quality = keptQuality_;
    s.Orientation = keptOrientation_;
    s.PaperSize = keptPaper_;
    s.EdgeCoordinates = keptEdges_;
    reject();
}

void frmSavImg::done(int result) {
    // Every way of closing ends here (the buttons, Escape, the title bar); only OK clears Cancelled.
    SavImgFormOpen = false;
    MainForm().Show();
    // The map takes the keyboard focus only when at least one layer exists.
    if (model::LayerCount > 0) MainForm().EditPicSetFocus();
    QDialog::done(result);
}

} // namespace view
