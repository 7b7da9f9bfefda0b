/*
 * Shows one picked record or image pixel as text and keeps IdentifyLink in step with the window's
 * life. InstIdentify registers the window, stores the pick in IdentifyLink and hands records to
 * RefIdentify, which rebuilds caption and listing from IdentifyLink alone and so can be called
 * again when the record changes. Form_Load and Form_Unload are the two ends of the registration;
 * loaded_ lets show, close and destruction reach them repeatedly without harm.
 */
#include "analysis/frmIdentify.h"

#include "model/layer_table.h"
#include "platform/text_codec.h"
#include "view/map_view_state.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace analysis {

frmIdentify::frmIdentify(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("frmIdentify");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Identify Feature");
    FieldList = new QPlainTextEdit(this);
    FieldList->setObjectName("FieldList");
    FieldList->setReadOnly(true);
    FieldList->setLineWrapMode(QPlainTextEdit::NoWrap);
    FieldList->setTabStopDistance(FieldList->fontMetrics().horizontalAdvance(' ') * 8);
    // The layout keeps the text box filling the window with its margins at load.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FieldList);
    resize(320, 360);
}

// Catches a window destroyed without a close event, for instance together with its owner; after a
// close loaded_ is already false and the call does nothing.
frmIdentify::~frmIdentify() {
    Form_Unload();
}

void frmIdentify::Form_Load() {
    if (loaded_) return;
    loaded_ = true;
    IdentifyLink.Window = this;
    IdentifyLink.Open = true;
}

void frmIdentify::showEvent(QShowEvent* event) {
    Form_Load();
    QWidget::showEvent(event);
}

void frmIdentify::Form_Unload() {
    if (!loaded_) return;
    loaded_ = false;
    // Another window may have taken over IdentifyLink since, so only an entry that still points
    // here is cleared.
    if (IdentifyLink.Window == this) {
        IdentifyLink.Window = nullptr;
        IdentifyLink.Open = false;
    }
}

void frmIdentify::setListing(const std::string& text) {
    listing_ = text;
    QString shown = QString::fromStdString(platform::textFromFileBytes(text));
    shown.replace("\r\n", "\n");
    FieldList->setPlainText(shown);
}

void frmIdentify::InstIdentify(long layer, long record, int kind) {
    Form_Load();
    // RefIdentify takes no arguments and reads both values back, so they must be stored first.
    IdentifyLink.Layer = layer;
    IdentifyLink.Record = record;
    setListing({});
    if (kind >= 1 && kind <= 3) {
        RefIdentify();
    } else if (kind == 4) {
        // Guards the index into LayerTable: a bad slot keeps the old caption, yet the pixel is
        // still listed.
        if (model::IsLayerSlot(layer))
            setWindowTitle(
                QString::fromStdString(platform::textFromFileBytes(model::LayerTable[layer].Name)));
        const view::PickHit& pick = view::MapViewState.PickResult;
        setListing(RasterPixelListing(pick.X, pick.Y, RasterPixelValue(pick.X, pick.Y)));
    }
}

void frmIdentify::RefIdentify() {
    setListing({});
    setWindowTitle(QString::fromStdString(
        platform::textFromFileBytes(IdentifyCaption(IdentifyLink.Layer, IdentifyLink.Record))));
    setListing(IdentifyListing(IdentifyLink.Layer, IdentifyLink.Record));
}

void frmIdentify::unloadWindow() {
    close();
}

void frmIdentify::closeEvent(QCloseEvent* event) {
    Form_Unload();
    // Closing never fails: the main window comes forward with its canvas focused.
    try {
        view::MainForm().Show();
        if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
    } catch (...) {
    }
    event->accept();
}

} // namespace analysis
