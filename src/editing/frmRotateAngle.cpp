/*
 * Builds the rotate and scale window in code, fills its boxes from RotateScaleState on loading,
 * and turns clicks into calls of the rotate and scale functions. The handlers hold no geometry:
 * they parse the box texts leniently, add the state of the check box for rotating and scaling, and
 * pass the numbers on. Form_Load and Form_Unload bracket the time in which RotateFormOpen is true
 * and RefRotateHook is set, so the caption can be refreshed from outside through the hook. Values
 * come back through the three setters, which change only the texts.
 */
#include "editing/frmRotateAngle.h"

#include "editing/rotate_scale.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/number_box_qt.h"

#include "platform/controls/named_control.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace editing {

namespace {

using platform::named;

// The picture of the values the canvas writes: up to nine decimals.
constexpr const char* CanvasPicture = "0.#########";

// The text stays unparsed here; the handlers parse it on the click, so what counts is what the box
// shows at that moment.
std::string number(const QLineEdit* box) {
    return box->text().toStdString();
}

} // namespace

// The widgets are created under this window or one of its group boxes, so Qt's parent ownership
// deletes them and the raw pointers need no delete. The numbers given to the boxes here are
// placeholders that Form_Load replaces from the stored state.
frmRotateAngle::frmRotateAngle(QWidget* parent) : Form(parent, Qt::Window) {
    setObjectName("frmRotateAngle");
    setWindowTitle("Rotate-Scale Feature");
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;

    Frame1 = named(new QGroupBox(this), "Frame1");
    auto* angle = new QHBoxLayout(Frame1);
    Albl = named(new QLabel("Angle", Frame1), "Albl");
    AngleText = named(new QLineEdit("0", Frame1), "AngleText");
    AngleNote = named(new QLabel("( 1 - 360 )", Frame1), "AngleNote");
    angle->addWidget(Albl);
    angle->addWidget(AngleText);
    angle->addWidget(AngleNote);
    left->addWidget(Frame1);

    Frame2 = named(new QGroupBox(this), "Frame2");
    auto* pivot = new QGridLayout(Frame2);
    Xlbl = named(new QLabel("Lon or X =", Frame2), "Xlbl");
    XPivotText = named(new QLineEdit("0", Frame2), "XPivotText");
    Ylbl = named(new QLabel("Lat or Y =", Frame2), "Ylbl");
    YPivotText = named(new QLineEdit("0", Frame2), "YPivotText");
    pivot->addWidget(Xlbl, 0, 0);
    pivot->addWidget(XPivotText, 0, 1);
    pivot->addWidget(Ylbl, 1, 0);
    pivot->addWidget(YPivotText, 1, 1);
    left->addWidget(Frame2);

    Frame3 = named(new QGroupBox(this), "Frame3");
    auto* scale = new QGridLayout(Frame3);
    Xslbl = named(new QLabel("X-Scale ", Frame3), "Xslbl");
    XScaleText = named(new QLineEdit("100", Frame3), "XScaleText");
    Xcent = named(new QLabel("%", Frame3), "Xcent");
    Yslbl = named(new QLabel("Y-Scale", Frame3), "Yslbl");
    YScaleText = named(new QLineEdit("100", Frame3), "YScaleText");
    Label1 = named(new QLabel("%", Frame3), "Label1");
    scale->addWidget(Xslbl, 0, 0);
    scale->addWidget(XScaleText, 0, 1);
    scale->addWidget(Xcent, 0, 2);
    scale->addWidget(Yslbl, 1, 0);
    scale->addWidget(YScaleText, 1, 1);
    scale->addWidget(Label1, 1, 2);
    left->addWidget(Frame3);

    ApplymoveSettings =
        named(new QCheckBox("Apply Move Settings on Rotate-Scale movement", this), "ApplymoveSettings");
    QFont bold = ApplymoveSettings->font();
    bold.setBold(true);
    ApplymoveSettings->setFont(bold);
    left->addWidget(ApplymoveSettings);
    lbl[0] = named(new QLabel("Note : ", this), "lbl(0)");
    lbl[1] =
        named(new QLabel("Rotate-Scale are very powerfull tools, So please use them carefully. To undo these "
                         "Movements, Do not Save Changes and Reload layer from layers menu",
                         this),
              "lbl(1)");
    lbl[1]->setWordWrap(true);
    auto* note = new QHBoxLayout;
    note->addWidget(lbl[0], 0, Qt::AlignTop);
    note->addWidget(lbl[1], 1);
    left->addLayout(note);
    layout->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    cmd1 = named(new QPushButton("Rotate", this), "cmd1");
    cmd2 = named(new QPushButton("Scale", this), "cmd2");
    cmd3 = named(new QPushButton("Set Pivot Point", this), "cmd3");
    Cmd4 = named(new QPushButton("Move Settings", this), "Cmd4");
    Cmd5 = named(new QPushButton("Cancel", this), "Cmd5");
    for (QPushButton* b : {cmd1, cmd2, cmd3, Cmd4, Cmd5})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(cmd1, &QPushButton::clicked, this, [this] { cmd1_Click(); });
    connect(cmd2, &QPushButton::clicked, this, [this] { cmd2_Click(); });
    connect(cmd3, &QPushButton::clicked, this, [this] { cmd3_Click(); });
    connect(Cmd4, &QPushButton::clicked, this, [this] { Cmd4_Click(); });
    connect(Cmd5, &QPushButton::clicked, this, [this] { Cmd5_Click(); });

    // The boxes are cleaned when they lose the focus; Enter runs none of the buttons here.
    boxes_ = new view::NumberBoxes(this, nullptr);
    for (QLineEdit* box : {AngleText, XPivotText, YPivotText, XScaleText, YScaleText})
        boxes_->watchBox(box);
}

// RotateTarget has to be taken from EditMenuTarget before RefRotateAngle runs, since the caption
// is made from RotateTarget. The flag and the hook are set together here and cleared together in
// Form_Unload.
void frmRotateAngle::Form_Load() {
    RotateFormOpen = true;
    RefRotateHook = [this] { RefRotateAngle(); };
    view::MapViewState.RotateTarget = view::MapViewState.EditMenuTarget;
    RefRotateAngle();
    const RotateScaleStateRecord& s = RotateScaleState;
    // Turns a stored factor into the percentage shown: 1.5 becomes 150 and 0.5 becomes 50. The
    // product is written as text, read back and written again, so the box opens with a text that
    // has already passed through the parser the buttons use.
    auto percent = [](double factor) {
        return platform::GeneralNumberText(
            platform::ParseLocaleNumberLenient(platform::GeneralNumberText(factor * 100)));
    };
    view::setSelectedText(AngleText, platform::GeneralNumberText(s.AngleDegrees));
    view::setSelectedText(XScaleText, percent(s.ScaleX));
    view::setSelectedText(YScaleText, percent(s.ScaleY));
    view::setSelectedText(XPivotText, platform::GeneralNumberText(s.PivotX));
    view::setSelectedText(YPivotText, platform::GeneralNumberText(s.PivotY));
}

// The hook captures this window, so it has to be dropped here: a call after the window is gone
// would use a dead pointer. The map gets the focus only when there is at least one layer.
void frmRotateAngle::Form_Unload() {
    RotateFormOpen = false;
    RefRotateHook = nullptr;
    view::MainForm().Show();
    if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
}

void frmRotateAngle::RefRotateAngle() {
    setWindowTitle(QString::fromStdString(RotateFormCaption()));
}

void frmRotateAngle::cmd1_Click() {
    RotateFormRotate(platform::ParseLocaleNumberLenient(number(AngleText)), ApplymoveSettings->isChecked());
}

// Passes the percentages as typed, so 150 arrives as 150 and not as 1.5. SetScaleTexts, in
// contrast, takes factors.
void frmRotateAngle::cmd2_Click() {
    RotateFormScale(platform::ParseLocaleNumberLenient(number(XScaleText)),
                    platform::ParseLocaleNumberLenient(number(YScaleText)), ApplymoveSettings->isChecked());
}

void frmRotateAngle::cmd3_Click() {
    SetPivotPoint(platform::ParseLocaleNumberLenient(number(XPivotText)),
                  platform::ParseLocaleNumberLenient(number(YPivotText)));
}

void frmRotateAngle::Cmd4_Click() {
    view::MainForm().mnuMoveSettings_Click();
}

void frmRotateAngle::Cmd5_Click() {
    close();
}

void frmRotateAngle::SetAngleText(double degrees) {
    AngleText->setText(QString::fromStdString(platform::FormatNumber(degrees, CanvasPicture)));
}

// Takes factors and shows percentages, so 0.25 is shown as 25. The picture is applied after the
// multiplication, which leaves up to nine decimals of the percentage, not of the factor.
void frmRotateAngle::SetScaleTexts(double sX, double sY) {
    XScaleText->setText(QString::fromStdString(platform::FormatNumber(sX * 100, CanvasPicture)));
    YScaleText->setText(QString::fromStdString(platform::FormatNumber(sY * 100, CanvasPicture)));
}

// The pivot is written in the general form, as in Form_Load, so the nine-decimal limit of
// CanvasPicture does not apply to it.
void frmRotateAngle::SetPivotTexts(double x, double y) {
    XPivotText->setText(QString::fromStdString(platform::GeneralNumberText(x)));
    YPivotText->setText(QString::fromStdString(platform::GeneralNumberText(y)));
}

} // namespace editing
