/*
 * Builds the small dialog that asks for a number of records and leaves the answer in the shared
 * AppendRecordCount. The constructor lays out the controls and runs Form_Load, so AppendLayerNo
 * must be set before the dialog is made. The event filter on the box turns key releases and focus
 * loss into RecNo_KeyUp and RecNo_Validate; Enter and the button both end in Cmd_Click, which
 * stores the count and accepts. AppendFormOpen is true from load to unload.
 */
#include "tables/frmAppend.h"

#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/controls/vb_keys.h"
#include "platform/text_codec.h"
#include "tables/add_records.h"
#include "tables/tool_window_flags.h"
#include "view/screen_metrics.h"

#include "platform/controls/named_control.h"
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace tables {

namespace {

using platform::named;

// Places a control by its designed twips.
void place(QWidget* w, long left, long top, long width, long height) {
    const double x = view::screenMetrics().TwipsPerPixelX(), y = view::screenMetrics().TwipsPerPixelY();
    w->setGeometry(static_cast<int>(std::lround(left / x)), static_cast<int>(std::lround(top / y)),
                   static_cast<int>(std::lround(width / x)), static_cast<int>(std::lround(height / y)));
}

} // namespace

frmAppend::frmAppend(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAppend");
    setModal(true);
    Xlbl = named(new QLabel("Add ", this), "Xlbl");
    RecNo = named(new QLineEdit("0", this), "RecNo");
    Label1 = named(new QLabel("Records", this), "Label1");
    Cmd = named(new QPushButton("OK", this), "Cmd");
    // Enter reaches the box's KeyUp, as every other key does.
    Cmd->setAutoDefault(false);
    Cmd->setDefault(false);
    place(Xlbl, 120, 120, 570, 315);
    place(RecNo, 840, 120, 1095, 315);
    place(Label1, 2280, 120, 840, 315);
    place(Cmd, 3600, 120, 855, 315);
    const double x = view::screenMetrics().TwipsPerPixelX(), y = view::screenMetrics().TwipsPerPixelY();
    setFixedSize(static_cast<int>(std::lround(4600 / x)), static_cast<int>(std::lround(555 / y)));
    RecNo->installEventFilter(this);
    connect(Cmd, &QPushButton::clicked, this, [this] { Cmd_Click(); });
    // Comes last because it reads and selects the text of RecNo.
    Form_Load();
}

frmAppend::~frmAppend() {
    Form_Unload();
}

void frmAppend::Form_Load() {
    AppendFormOpen = true;
    AppendRecordCount = AppendCountFromText(RecNo->text().toStdString(), AppendRecordCount);
    // A number that is no layer slot gives an empty name instead of an index outside LayerTable.
    const std::string name = model::IsLayerSlot(AppendLayerNo) ? model::LayerTable[AppendLayerNo].Name : "";
    setWindowTitle(QString::fromStdString(platform::textFromFileBytes(name) + " : Add Records"));
    // With the 0 selected, the first digit typed replaces it.
    RecNo->setSelection(0, static_cast<int>(RecNo->text().size()));
}

void frmAppend::Form_Unload() {
    // Form_Unload can be called directly and runs again from the destructor; the second run must
    // not clear AppendFormOpen, which a newer dialog may have set.
    if (unloaded_) return;
    unloaded_ = true;
    AppendFormOpen = false;
}

void frmAppend::Cmd_Click() {
    // A count beyond a Long keeps the value stored at load.
    AppendRecordCount = AppendCountFromText(RecNo->text().toStdString(), AppendRecordCount);
    accept();
}

void frmAppend::RecNo_KeyUp(int keyCode, int shift) {
    (void)shift;
    // 13 is the VB key code of Enter.
    if (keyCode == 13) Cmd_Click();
}

void frmAppend::RecNo_Validate() {
    RecNo->setText(QString::fromStdString(model::KeepNumberChars(RecNo->text().toStdString())));
}

bool frmAppend::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RecNo) {
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A key held down also sends repeated releases; only the real one counts.
            if (!key->isAutoRepeat())
                RecNo_KeyUp(platform::vbKeyCode(key->key()), platform::vbShiftMask(key->modifiers()));
        } else if (event->type() == QEvent::FocusOut && isVisible()) {
            RecNo_Validate();
        }
    }
    // The box still gets each event, so typing and focus work as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace tables
