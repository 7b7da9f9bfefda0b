/*
 * Lets the user choose one of seven drawn colour ramps or none, and leaves the answer in shared
 * variables instead of returning it. Showing the window runs Form_Load, which presets a cancelled
 * answer and paints the ramps as icons on the option buttons. A click on an option records its
 * index, and OK or Cancel sets the cancel flag before closing through done. The caller must
 * therefore look at ColorRampCancel before using ColorRampIndex.
 */
#include "view/frmColorRamps.h"

#include "platform/gdi/gdi_qt.h"
#include "view/dialog_opener_qt.h"
#include "view/map_view_state.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace view {

frmColorRamps::frmColorRamps(QWidget* parent) : QDialog(parent) {
    setObjectName("frmColorRamps");
    setWindowTitle("Color Ramps");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    ctrl1 = new QLabel("Apply Color Ramp on all Thematic Added Values", this);
    ctrl1->setObjectName("ctrl1");
    layout->addWidget(ctrl1);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    auto* options = new QVBoxLayout(Frame1);
    for (int i = 0; i < 8; ++i) {
        ColorSetOpt[static_cast<std::size_t>(i)] = new QRadioButton(Frame1);
        QRadioButton* option = ColorSetOpt[static_cast<std::size_t>(i)];
        option->setObjectName(QString("ColorSetOpt(%1)").arg(i));
        options->addWidget(option);
        // The clicked signal comes from the user and not from setChecked, so the preset in
        // Form_Load does not run this handler.
        connect(option, &QRadioButton::clicked, this, [this, i] { ColorSetOpt_Click(i); });
    }
    ColorSetOpt[0]->setText("Apply No Color Ramp");
    layout->addWidget(Frame1);

    // The drawing surface of the ramp pictures; it is not shown itself.
    ColorRampPic = new QLabel(this);
    ColorRampPic->setObjectName("ColorRampPic");
    ColorRampPic->hide();

    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"OK", "Cancel"};
    for (int i = 0; i < 2; ++i) {
        ColorCMD[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        ColorCMD[static_cast<std::size_t>(i)]->setObjectName(QString("ColorCMD(%1)").arg(i));
        buttons->addWidget(ColorCMD[static_cast<std::size_t>(i)]);
        connect(ColorCMD[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { ColorCMD_Click(i); });
    }
    layout->addLayout(buttons);
}

void frmColorRamps::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; reloading then would throw away the choice made so far.
    if (!event->spontaneous()) Form_Load();
}

void frmColorRamps::Form_Load() {
    ColorRampsOpen = true;
    ColorRampCancel = true;
    ColorRampIndex = 0;
    ColorSetOpt[0]->setChecked(true);
    PrepareRampPicture(picture_, 160, 30);
    for (int r = 1; r <= 7; ++r) {
        DrawColorRamps(r, picture_);
        // Without an image the option simply stays without an icon.
        const QImage* image = platform::imageOfDC(picture_.hdc);
        if (!image) continue;
        QRadioButton* option = ColorSetOpt[static_cast<std::size_t>(r)];
        const QSize size(picture_.ScaleWidth, picture_.ScaleHeight);
        // The next turn draws over the same picture_, so the icon is made from its own copy.
        option->setIcon(QIcon(QPixmap::fromImage(image->copy())));
        option->setIconSize(size);
        option->setMinimumSize(size);
        ColorRampPic->setPixmap(QPixmap::fromImage(*image));
    }
}

void frmColorRamps::ColorSetOpt_Click(int index) {
    ColorRampIndex = index;
}

void frmColorRamps::ColorCMD_Click(int index) {
    ColorRampCancel = index != 0;
    if (index == 0)
        accept();
    else
        reject();
}

void frmColorRamps::done(int result) {
    // Every way of closing ends here (the buttons, Escape, the title bar); only OK clears the cancel flag.
    ColorRampsOpen = false;
    QDialog::done(result);
    ReturnToOpener(*this);
}

} // namespace view
