/*
 * Builds the About window and opens the quick start document when its picture is clicked. The
 * constructor lays out a picture and three lines of text and installs the window as the picture's
 * event filter. A left release on the picture passes through eventFilter to ZeloVexil_Click. On
 * closing, the main window is shown again and, if layers are loaded, the canvas gets the focus.
 */
#include "mainwindow/frmAbout.h"

#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "view/map_view_state.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace mainwindow {

namespace {

// The program's mark: a map sheet with a compass needle.
QPixmap programPicture() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGreen, 2));
    p.setBrush(QColor(220, 240, 220));
    // The sheet leaves a 6 pixel margin on both sides: 6 + 52 + 6 = 64.
    p.drawRect(6, 6, 52, 52);
    p.setPen(QPen(Qt::darkBlue, 3));
    p.drawLine(32, 14, 32, 50);
    p.drawLine(32, 14, 26, 24);
    p.drawLine(32, 14, 38, 24);
    return pixmap;
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle(QString("About ") + ProgramCaption);
    // Qt deletes the window once it has closed, so it must be created with new, and a raw pointer
    // kept to it is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    auto* frame = new QVBoxLayout(Frame1);
    ZeloVexil = new QLabel(Frame1);
    ZeloVexil->setObjectName("ZeloVexil");
    ZeloVexil->setPixmap(programPicture());
    // The picture is a link: the pointer says so.
    ZeloVexil->setCursor(Qt::PointingHandCursor);
    ZeloVexil->installEventFilter(this);
    frame->addWidget(ZeloVexil, 0, Qt::AlignHCenter);
    lblCompanyProduct = new QLabel(ProgramCaption, Frame1);
    lblCompanyProduct->setObjectName("lblCompanyProduct");
    lblCompanyProduct2 = new QLabel("A desktop GIS and map editor", Frame1);
    lblCompanyProduct2->setObjectName("lblCompanyProduct2");
    lblVersion = new QLabel(QString("Version ") + ProgramVersion, Frame1);
    lblVersion->setObjectName("lblVersion");
    for (QLabel* label : {lblCompanyProduct, lblCompanyProduct2, lblVersion})
        frame->addWidget(label, 0, Qt::AlignHCenter);
    layout->addWidget(Frame1);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    // QLabel has no click signal, so the release is caught here. Returning true ends the event;
    // other buttons and events go on to QDialog.
    if (watched == ZeloVexil && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ZeloVexil_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::ZeloVexil_Click() {
    OpenHelpDocument(HelpQuickStart);
}

void frmAbout::closeEvent(QCloseEvent* event) {
    view::MainForm().Show();
    if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
    QDialog::closeEvent(event);
}

} // namespace mainwindow
