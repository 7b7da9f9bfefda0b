// The Fields page of the layer properties window: the fields grid fldPan (one row per field, the
// grid routines of the table modules drive it with the overlay editors fldTxt, fldCmb and fldDtp),
// the row commands and "Modify Structure", which rebuilds the layer's table with the grid's
// structure. Everything before "Modify Structure" changes only the grid.
#include "layerprops/frmLyrPro.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/controls/flex_grid_view.h"
#include "platform/controls/vb_keys.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "tables/cell_editors_qt.h"
#include "tables/grid_helpers.h"
#include "tables/table_structure.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/progress_panel_qt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace layerprops {

namespace {

constexpr int FldInsert = 0;
constexpr int FldDelete = 1;
constexpr int FldUp = 2;
constexpr int FldDown = 3;
constexpr int FldModify = 4;
constexpr int FldAppend = 5;

// A run-time failure of one step skips that step only.
template <typename F> void step(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

} // namespace

void frmLyrPro::wireFieldsPage() {
    fldTxt_ = std::make_unique<tables::TextEditorControl>(fldTxt);
    fldCmb_ = std::make_unique<tables::ComboEditorControl>(fldCmb);
    fldDtp_ = std::make_unique<tables::DateEditorControl>(fldDtp);
    progress_ = std::make_unique<view::ProgressPanelControls>(ProgBar, txtFunc);
    for (QWidget* editor :
         {static_cast<QWidget*>(fldTxt), static_cast<QWidget*>(fldCmb), static_cast<QWidget*>(fldDtp)}) {
        editor->raise();
        editor->installEventFilter(this);
    }
    fldGrid_.LeaveCell = [this] { fldPan_LeaveCell(); };
    fldGrid_.SelChange = [this] { fldPan_SelChange(); };
    fldGrid_.Scroll = [this] { fldPan_Scroll(); };
    fldPan->GotFocus = [this] { fldPan_GotFocus(); };
    fldPan->KeyPress = [this](int& k) { fldPan_KeyPress(k); };
    fldPan->DblClick = [this] { fldPan_DblClick(); };
    for (int i = 0; i < 6; ++i)
        connect(FldCmd[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { FldCmd_Click(i); });
}

int frmLyrPro::fieldHeadCode(int headRow, int col) const {
    if (col < 0 || col >= fldGrid_.Cols() || headRow >= fldGrid_.FixedRows()) return 0;
    return static_cast<int>(platform::ParseLocaleNumberLenient(fldGrid_.TextMatrix(headRow, col)));
}

void frmLyrPro::commitFieldCell() {
    const int col = fldGrid_.Col();
    step([&] {
        tables::LyrProGridCommitCellEdit(fldGrid_, *fldTxt_, *fldCmb_, *fldDtp_, fieldHeadCode(1, col),
                                         fieldHeadCode(2, col), fldGrid_.TextMatrix(4, col));
    });
}

void frmLyrPro::showFieldEditor(int keyCode) {
    if (fldGrid_.Row() < fldGrid_.FixedRows() || fldGrid_.Col() < fldGrid_.FixedCols()) return;
    // The editors sit on the page over the grid's cells: the grid's place in twips of the page.
    const QPoint at = fldPan->viewport()->mapTo(fldPan->parentWidget(), QPoint(0, 0));
    fldGrid_.Left = std::lround(at.x() * fldGrid_.TwipsPerPixelX);
    fldGrid_.Top = std::lround(at.y() * fldGrid_.TwipsPerPixelY);
    const int col = fldGrid_.Col();
    step([&] {
        tables::GridShowCellEditor(fldGrid_, *fldTxt_, *fldCmb_, *fldDtp_, keyCode, fieldHeadCode(1, col),
                                   fieldHeadCode(2, col), fldGrid_.TextMatrix(4, col));
    });
}

// ---- Grid events ----

void frmLyrPro::fldPan_GotFocus() {
    commitFieldCell();
}

void frmLyrPro::fldPan_LeaveCell() {
    commitFieldCell();
}

void frmLyrPro::fldPan_Scroll() {
    commitFieldCell();
}

void frmLyrPro::fldPan_DblClick() {
    showFieldEditor(32);
}

void frmLyrPro::fldPan_KeyPress(int& keyAscii) {
    if (keyAscii <= 26) return;
    if (fieldHeadCode(1, fldGrid_.Col()) == tables::TypeCodeNumeric && !model::IsNumberKey(keyAscii))
        keyAscii = 0;
    showFieldEditor(keyAscii);
}

void frmLyrPro::fldPan_SelChange() {
    // One cell at a time: the block never grows beyond the current cell.
    if (fldGrid_.RowSel() != fldGrid_.Row()) fldGrid_.SetRowSel(fldGrid_.Row());
    if (fldGrid_.ColSel() != fldGrid_.Col()) fldGrid_.SetColSel(fldGrid_.Col());
}

// ---- Editors ----

void frmLyrPro::fldTxt_KeyDown(int keyCode, int shift) {
    tables::GridTxtEditorKeyDown(fldGrid_, *fldTxt_, keyCode, shift);
}

void frmLyrPro::fldTxt_KeyPress(int& keyAscii) {
    // A field name has no blanks; a number cell takes digits and "." only.
    if (keyAscii == ' ' || keyAscii == 13) {
        keyAscii = 0;
        return;
    }
    if (fieldHeadCode(1, fldGrid_.Col()) == tables::TypeCodeNumeric) {
        const bool digit = keyAscii >= '0' && keyAscii <= '9';
        if (!digit && keyAscii != '.' && keyAscii != 8) keyAscii = 0;
    }
}

void frmLyrPro::fldCmb_KeyDown(int keyCode, int shift) {
    tables::GridCmbEditorKeyDown(fldGrid_, *fldCmb_, keyCode, shift);
}

bool frmLyrPro::eventFilter(QObject* watched, QEvent* e) {
    if (watched == VBScriptSRC && e->type() == QEvent::FocusOut) {
        VBScriptSRC_Validate();
        return QWidget::eventFilter(watched, e);
    }
    if ((watched == fldTxt || watched == fldCmb || watched == fldDtp) && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        const int code = platform::vbKeyCode(key->key()), shift = platform::vbShiftMask(key->modifiers());
        if (watched == fldTxt) {
            if (code != 0) fldTxt_KeyDown(code, shift);
            // Enter and Esc hid the editor: nothing more of the key reaches it.
            if (!fldTxt->isVisible()) return true;
            int ascii = platform::vbKeyAscii(*key);
            if (ascii > 26 || ascii == 13) {
                fldTxt_KeyPress(ascii);
                if (ascii == 0) return true;
            }
        } else if (watched == fldCmb) {
            if (code != 0) fldCmb_KeyDown(code, shift);
            if (!fldCmb->isVisible()) return true;
        } else {
            if (code != 0) tables::GridDtpEditorKeyDown(fldGrid_, *fldDtp_, code, shift);
            if (!fldDtp->isVisible()) return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- Commands ----

void frmLyrPro::FldCmd_Click(int index) {
    if (index < 0 || index > FldAppend) return;
    QPushButton* pressed = FldCmd[static_cast<std::size_t>(index)];
    step([&] { DisableLyrProUI(); });
    step([&] { fldGrid_.SetRedraw(false); });
    step([&] { pressed->setEnabled(false); });
    commitFieldCell();
    switch (index) {
    case FldInsert:
        tables::GridInsertRow(fldGrid_);
        break;
    case FldDelete:
        tables::GridDeleteRow(fldGrid_);
        break;
    case FldUp:
        tables::GridMoveRowUp(fldGrid_);
        break;
    case FldDown:
        tables::GridMoveRowDown(fldGrid_);
        break;
    case FldModify:
        step([&] { modifyStructure(); });
        break;
    case FldAppend:
        tables::GridAppendRow(fldGrid_);
        break;
    default:
        break;
    }
    step([&] { pressed->setEnabled(true); });
    step([&] { fldGrid_.SetRedraw(true); });
    step([&] { EnableLyrProUI(); });
    step([&] { fldPan->setFocus(Qt::OtherFocusReason); });
}

void frmLyrPro::modifyStructure() {
    const long layer = LyrProLayer;
    if (!model::IsLayerSlot(layer) || layer < 1) return;
    if (model::CheckLayerBusy(layer)) return;
    model::SetLayerStop(layer, false);
    view::LockLayerList();
    const std::string open = view::MainForm().OpenLayerToolWindowNames();
    if (!open.empty()) {
        // The grid keeps the user's edits; the table is not touched.
        platform::dialogs().messageBox("Please close " + open + "menu(s) before Modifying Fields Structure ",
                                       "", platform::MessageButtons::Ok);
    } else if (model::LayerTable[layer].Table.TableModified) {
        // The new structure is written from the rows on disk at once: unsaved cell edits would go
        // into the file with it. The grid keeps the user's edits.
        platform::dialogs().messageBox(tables::UnsavedTableEditsText(layer), "",
                                       platform::MessageButtons::Ok);
    } else {
        step([&] { tables::ValidateFieldGrid(fldGrid_, layer); });
        step([&] { tables::ModifyLayerStructure(fldGrid_, layer, progress_.get()); });
        step([&] { view::MainForm().RefTableNo(layer); });
        step([&] { view::MainForm().ReloadEditFeatureWindow(layer); });
        step([&] { view::MainForm().RefIdentifyIfShown(layer); });
        for (QComboBox* cmb : {CFName, LFName, NfactorField, HFName, HtFName})
            step([&] { AdjustCmbField(cmb); });
    }
    view::UnlockLayerList();
}

} // namespace layerprops
