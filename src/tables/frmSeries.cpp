/*
 * Asks for the start, step and stop of a series in a small modal dialog and leaves the answers in
 * the shared SeriesStart, SeriesStep and SeriesStop. The constructor builds the controls and runs
 * Form_Load, which shows the current start and stores the preset step and stop. OK and Enter in a
 * box both end in Command1_Click, which stores the three texts and accepts the dialog.
 */
#include "tables/frmSeries.h"

#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/controls/named_control.h"
#include "platform/text_codec.h"
#include "tables/fill_series.h"
#include "tables/tool_window_flags.h"
#include "view/screen_metrics.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace tables {

namespace {

using platform::named;
using platform::trimmedText;

// Places a control by its designed twips.
void place(QWidget* w, long left, long top, long width, long height) {
    const double x = view::screenMetrics().TwipsPerPixelX(), y = view::screenMetrics().TwipsPerPixelY();
    w->setGeometry(static_cast<int>(std::lround(left / x)), static_cast<int>(std::lround(top / y)),
                   static_cast<int>(std::lround(width / x)), static_cast<int>(std::lround(height / y)));
}

} // namespace

frmSeries::frmSeries(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSeries");
    setModal(true);
    Label1 = named(new QLabel("Start Value", this), "Label1");
    Label2 = named(new QLabel("Step Value", this), "Label2");
    Label3 = named(new QLabel("Stop Value", this), "Label3");
    StartValue = named(new QLineEdit("1", this), "StartValue");
    StepValue = named(new QLineEdit("0", this), "StepValue");
    StopValue = named(new QLineEdit("0", this), "StopValue");
    Command1 = named(new QPushButton("OK", this), "Command1");
    // Enter in a box acts as OK through the box's own key handling, never twice.
    Command1->setAutoDefault(false);
    Command1->setDefault(false);
    long top = 120;
    // The rows stand 435 twips apart, at 120, 555 and 990. That leaves the button at 1425 and
    // makes the dialog 1425 + 555 = 1980 twips high.
    for (auto [label, box] : {std::pair{Label1, StartValue}, {Label2, StepValue}, {Label3, StopValue}}) {
        place(label, 120, top, 1200, 315);
        place(box, 1440, top, 1935, 315);
        box->installEventFilter(this);
        top += 435;
    }
    place(Command1, 1440, top, 1095, 375);
    const double x = view::screenMetrics().TwipsPerPixelX(), y = view::screenMetrics().TwipsPerPixelY();
    setFixedSize(static_cast<int>(std::lround(3600 / x)), static_cast<int>(std::lround((top + 555) / y)));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Form_Load();
}

frmSeries::~frmSeries() {
    Form_Unload();
}

void frmSeries::Form_Load() {
    try {
        SeriesFormOpen = true;
        StartValue->setText(QString::fromStdString(platform::textFromFileBytes(SeriesStart)).trimmed());
        SeriesStep = trimmedText(StepValue);
        SeriesStop = trimmedText(StopValue);
        // The slot is tested before LayerTable is indexed; without a valid one the title has no
        // layer name.
        const std::string name = model::IsLayerSlot(SeriesLayer) ? model::LayerTable[SeriesLayer].Name : "";
        setWindowTitle(QString::fromStdString(platform::textFromFileBytes(name) + " : Fill Series"));
        for (QLineEdit* box : {StartValue, StepValue, StopValue})
            box->selectAll();
    } catch (...) {
    }
}

void frmSeries::Form_Unload() {
    // Runs once per dialog, so a repeated call cannot clear SeriesFormOpen after another dialog
    // has set it.
    if (unloaded_) return;
    unloaded_ = true;
    SeriesFormOpen = false;
}

void frmSeries::Command1_Click() {
    try {
        // The start is stored as file bytes, the reverse of what Form_Load does to show it; step
        // and stop stay plain text.
        SeriesStart = platform::fileBytesFromTypedText(trimmedText(StartValue));
        SeriesStep = trimmedText(StepValue);
        SeriesStop = trimmedText(StopValue);
    } catch (...) {
    }
    accept();
}

void frmSeries::validateBox(QLineEdit* box) {
    box->setText(QString::fromStdString(model::KeepDateChars(box->text().toStdString())));
}

bool frmSeries::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == StartValue || box == StepValue || box == StopValue)) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The focus is still in the box when Enter arrives, so the text has to be filtered
                // here before it is stored.
                validateBox(box);
                Command1_Click();
                // Consumes the key, so the dialog does not act on it a second time.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && isVisible()) {
            // Only while the dialog is visible: the focus a box loses as the dialog closes changes
            // nothing.
            validateBox(box);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tables
