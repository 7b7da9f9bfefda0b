// The small editors of the layer properties window's pages (field combo boxes, option emphasis, the
// reference-scale box, the label font and the hyperlink program) and the value-class commands of
// the Color page with the colour buttons.
#include "layerprops/frmLyrPro.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/dbf_fields.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "platform/dialogs.h"
#include "platform/text_codec.h"
#include "platform/vb_runtime.h"
#include "tables/frmUnique.h"
#include "tables/unique_request.h"
#include "view/color_ramps.h"
#include "view/frmColorRamps.h"
#include "view/message_log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

namespace layerprops {

namespace {

// The clicked option of a pair is emphasised (bold), the other one not.
void emphasise(std::array<QRadioButton*, 2>& pair, int index) {
    // Each button's own font is copied, changed in weight only and set back, so its family and
    // size stay. Index 1 makes button 0 plain and button 1 bold.
    for (int i = 0; i < 2; ++i) {
        QFont f = pair[static_cast<std::size_t>(i)]->font();
        f.setBold(i == index);
        pair[static_cast<std::size_t>(i)]->setFont(f);
    }
}

// The items are file bytes and are decoded for display; their order is kept, so combo row i is
// item i. Qt makes the first item added to an empty combo current, so callers set the row they
// want after filling.
void fillFieldCombo(QComboBox* cmb, const std::vector<std::string>& items) {
    cmb->clear();
    for (std::size_t i = 0; i < items.size(); ++i)
        cmb->addItem(QString::fromStdString(platform::textFromFileBytes(items[i])),
                     static_cast<qlonglong>(i));
}

// Empties the unique values whatever way a class command ends.
struct UniqueValuesGuard {
    ~UniqueValuesGuard() { tables::UniqueValues.clear(); }
};

} // namespace

// ---- Field combo boxes ----

void frmLyrPro::InstCmbField(QComboBox* cmb, long CmbMax) {
    const std::vector<std::string> items = FieldComboItems(LyrProLayer);
    fillFieldCombo(cmb, items);
    cmb->setCurrentIndex(FieldComboIndex(static_cast<int>(items.size()), CmbMax));
}

// Rebuilds the list while keeping the user's choice. Row and text are read first because the
// refill clears both; the text is then compared with decoded items, since the combo holds decoded
// text and not the file's bytes.
void frmLyrPro::AdjustCmbField(QComboBox* cmb) {
    const int k = cmb->currentIndex();
    const std::string t = k >= 0 ? cmb->itemText(k).toStdString() : std::string();
    std::vector<std::string> items = FieldComboItems(LyrProLayer);
    std::vector<std::string> shownItems;
    for (const std::string& item : items)
        shownItems.push_back(platform::textFromFileBytes(item));
    fillFieldCombo(cmb, items);
    cmb->setCurrentIndex(AdjustedFieldComboIndex(shownItems, k, t));
}

// ---- Options, number boxes, font, program ----

void frmLyrPro::DScale_Click(int index) {
    emphasise(DScale, index);
}

void frmLyrPro::LScale_Click(int index) {
    emphasise(LScale, index);
}

void frmLyrPro::HswUse_Click(int index) {
    emphasise(HswUse, index);
}

// Flips the box's enabled state without reading the check box, so the code that loads the controls
// has to set the two in step.
void frmLyrPro::LSetRefereMapScale_Click() {
    LRefereMapScale->setEnabled(!LRefereMapScale->isEnabled());
}

void frmLyrPro::LFontcmd_Click() {
    platform::FontChoice initial;
    initial.name = LfontName->text().trimmed().toStdString();
    initial.bold = LFontBold->isChecked();
    initial.italic = LFontItalic->isChecked();
    initial.size =
        static_cast<float>(platform::ParseLocaleNumberLenient(LFontSize->text().trimmed().toStdString()));
    const platform::FontDialogResult result = platform::dialogs().chooseFont(initial);
    // A cancelled dialog writes the starting values back, so the name still loses its outer blanks
    // and the size is rewritten from its parsed number.
    const platform::FontChoice& f = result.accepted ? result.font : initial;
    LfontName->setText(QString::fromStdString(f.name));
    LFontBold->setChecked(f.bold);
    LFontItalic->setChecked(f.italic);
    LFontSize->setText(QString::fromStdString(platform::GeneralNumberText(f.size)));
}

void frmLyrPro::BrowseRsw_Click() {
    platform::FileDialogRequest request;
    request.title = "Open Software File";
    // Built, not assigned from the literal: GCC 12 warns falsely (-Wrestrict) on that assignment.
    request.defaultExt = std::string(1, '*');
    request.filter = "All files (*.*)|*.*";
    request.filterIndex = 1;
    request.initialFolder = model::CurrentDir;
    request.fileName = "*.*";
    request.fileMustExist = true;
    const platform::FileDialogResult result = platform::dialogs().openFile(request);
    // An accepted dialog without a name counts as cancelled; the program box and the current
    // folder stay as they were.
    if (!result.accepted || result.fileName().empty()) {
        view::LogMessage(" *** Open Software File has been canceled *** ");
        return;
    }
    const std::string path = result.fileName();
    if (!model::FileExists(path)) return;
    // The chosen folder becomes the shared current folder, where the next browse starts. The text
    // below joins folder and title without adding a separator.
    model::CurrentDir = model::GetFileDir(path);
    HswName->setText(
        QString::fromStdString(platform::textFromFileBytes(model::CurrentDir + model::GetFileTitle(path))));
}

// ---- Colour buttons ----

void frmLyrPro::chooseButtonColor(QPushButton* button) {
    platform::ColorDialogRequest request;
    request.color = buttonColor(button);
    // A cancelled dialog hands back the colour it was given.
    setButtonColor(button, platform::dialogs().chooseColor(request).color);
}

void frmLyrPro::CColorcmd_Click(int index) {
    // Slots 0 and 1 hold no button, so they are turned away along with anything past the array's
    // end.
    if (index < 2 || index > 8) return;
    chooseButtonColor(CColorcmd[static_cast<std::size_t>(index)]);
}

// The button's back colour is where the chosen colour is kept. The list's selection goes into the
// table before the edit, because editSelected works on the table's own marks; every selected class
// gets the colour.
void frmLyrPro::ForeColorcmd_Click() {
    chooseButtonColor(ForeColorcmd);
    takeClassSelection();
    const long c = buttonColor(ForeColorcmd);
    LyrProClassTable.editSelected([c](ClassStyle& s) { s.ForeColor = c; });
}

void frmLyrPro::FillColorcmd_Click() {
    chooseButtonColor(FillColorcmd);
    takeClassSelection();
    const long c = buttonColor(FillColorcmd);
    LyrProClassTable.editSelected([c](ClassStyle& s) { s.FillColor = c; });
}

// ---- Value classes ----

void frmLyrPro::showClassList() {
    // Clearing, filling and selecting would otherwise signal, and a handler could run on a
    // half-filled list.
    const QSignalBlocker quiet(CFieldValues);
    CFieldValues->clear();
    // Class 0 is the window's own caption; the others are values of the table, in its page.
    const platform::CodePage page = model::TableCodePage(LyrProLayer);
    // Row i is class i, which takeClassSelection and CFieldValues_Click rely on. last() is the
    // highest index, not a count: with 3 the list gets four rows, 0 to 3.
    for (long i = 0; i <= LyrProClassTable.last(); ++i) {
        const std::string& text = LyrProClassTable.text(i);
        CFieldValues->addItem(QString::fromStdString(i == 0 ? platform::textFromFileBytes(text)
                                                            : platform::decodeCodePage(page, text)));
        CFieldValues->item(static_cast<int>(i))->setSelected(LyrProClassTable.selected(i));
    }
    for (long i = 0; i <= LyrProClassTable.last(); ++i)
        if (LyrProClassTable.selected(i)) {
            // The first selected class becomes the current row. The Current flag alone neither
            // selects nor clears, so a multiple selection restored above survives.
            CFieldValues->setCurrentRow(static_cast<int>(i), QItemSelectionModel::Current);
            break;
        }
}

// The list is where the user selects, so its state overwrites the table's marks. A class without a
// row counts as not selected.
void frmLyrPro::takeClassSelection() {
    for (long i = 0; i <= LyrProClassTable.last(); ++i) {
        const QListWidgetItem* item = CFieldValues->item(static_cast<int>(i));
        LyrProClassTable.setSelected(i, item && item->isSelected());
    }
}

void frmLyrPro::CFieldValues_Click() {
    const int k = CFieldValues->currentRow();
    if (k < 0 || k > LyrProClassTable.last()) return;
    const ClassStyle& s = LyrProClassTable.style(k);
    // Showing a class edits nothing.
    const QSignalBlocker quiet(CDrawWidth);
    setButtonColor(ForeColorcmd, s.ForeColor);
    setButtonColor(FillColorcmd, s.FillColor);
    // A stored number outside the combo's rows shows as no choice: with 3 rows, 5 gives -1. The
    // click handlers skip -1, so the stored number is not overwritten.
    CDrawMode->setCurrentIndex(s.DrawMode >= 0 && s.DrawMode < CDrawMode->count() ? s.DrawMode : -1);
    CDrawStyle->setCurrentIndex(s.DrawStyle >= 0 && s.DrawStyle < CDrawStyle->count() ? s.DrawStyle : -1);
    CFillStyle->setCurrentIndex(s.FillStyle >= 0 && s.FillStyle < CFillStyle->count() ? s.FillStyle : -1);
    CDrawWidth->setValue(s.DrawWidth);
}

void frmLyrPro::CDrawMode_Click() {
    takeClassSelection();
    const int v = CDrawMode->currentIndex();
    if (v >= 0) LyrProClassTable.editSelected([v](ClassStyle& s) { s.DrawMode = v; });
}

void frmLyrPro::CDrawStyle_Click() {
    takeClassSelection();
    const int v = CDrawStyle->currentIndex();
    if (v >= 0) LyrProClassTable.editSelected([v](ClassStyle& s) { s.DrawStyle = v; });
}

void frmLyrPro::CFillStyle_Click() {
    takeClassSelection();
    const int v = CFillStyle->currentIndex();
    if (v >= 0) LyrProClassTable.editSelected([v](ClassStyle& s) { s.FillStyle = v; });
}

// The width goes to every selected class. That is why CFieldValues_Click silences the slider:
// showing one class could otherwise give its width to the others selected.
void frmLyrPro::CDrawWidth_Change() {
    takeClassSelection();
    const int v = CDrawWidth->value();
    LyrProClassTable.editSelected([v](ClassStyle& s) { s.DrawWidth = v; });
}

// No result is passed back; callers read the outcome from the shared variables the window leaves
// behind.
void frmLyrPro::runModal(QDialog& window) {
    if (showModal)
        showModal(window);
    else
        window.exec();
}

void frmLyrPro::CFielvalueCmd_Click(int index) {
    // Declared first, so it clears the shared list after whichever command ran, including the
    // early returns of addUniqueValues.
    const UniqueValuesGuard emptied;
    takeClassSelection();
    switch (index) {
    case 0:
        addUniqueValues();
        break;
    case 1:
        LyrProClassTable.removeSelected();
        showClassList();
        break;
    case 2:
        if (LyrProClassTable.moveUp()) showClassList();
        break;
    case 3:
        if (LyrProClassTable.moveDown()) showClassList();
        break;
    case 4:
        applyColorRamp();
        break;
    default:
        break;
    }
}

void frmLyrPro::addUniqueValues() {
    const int field = CFName->currentIndex();
    // Row 0, like no row, names no field; from 1 on the row number is passed as the field number.
    if (field <= 0 || !model::IsLayerSlot(LyrProLayer)) return;
    if (model::CheckLayerBusy(LyrProLayer)) {
        view::LogMessage(" *** Add Unique Values in Layer " + model::LayerTable[LyrProLayer].Name +
                         " has been canceled *** ");
        return;
    }
    model::SetLayerStop(LyrProLayer, false);
    if (tables::UniqueFormOpen) return;
    // The window is constructed with its owner only, so layer and field travel in this shared
    // request and must be set beforehand.
    tables::UniqueRequest = {LyrProLayer, field};
    // The classes already there are not offered again. The window deals in text as shown (UTF-8);
    // a class holds the table's bytes, which drawing compares with the field's.
    const platform::CodePage page = model::TableCodePage(LyrProLayer);
    // Starts at 1 because class 0 is the caption, not a value. The key is trimmed while the text
    // keeps its blanks.
    for (long i = 1; i <= LyrProClassTable.last(); ++i) {
        const std::string text = platform::decodeCodePage(page, LyrProClassTable.text(i));
        tables::UniqueValues.add(platform::TrimBlanks(text), text);
    }
    // The lock spans the window's whole life; the inner braces destroy the window before the list
    // is unlocked.
    view::LockLayerList();
    {
        tables::frmUnique window(this);
        runModal(window);
    }
    view::UnlockLayerList();
    for (const std::string& value : tables::UniqueValues.items()) {
        std::string trimmed = platform::TrimBlanks(value);
        std::string bytes;
        // Values come from the table, so its page holds them.
        if (platform::encodeCodePage(page, trimmed, bytes)) trimmed = bytes;
        // A value of blanks only trims to nothing and is stored as a single blank, so no class is
        // appended with an empty text.
        LyrProClassTable.append(trimmed.empty() ? std::string(" ") : trimmed);
    }
    tables::UniqueValues.clear();
    showClassList();
}

void frmLyrPro::applyColorRamp() {
    // With class 0 alone there are no values to colour.
    if (LyrProClassTable.last() < 1) return;
    view::LockLayerList();
    {
        view::frmColorRamps chooser(this);
        runModal(chooser);
    }
    view::UnlockLayerList();
    if (!view::ColorRampCancel) LyrProClassTable.applyRamp(view::ColorRampIndex);
    // The ramp may have changed the current class, so its colours and styles are shown again.
    CFieldValues_Click();
}

} // namespace layerprops
