// The VB Script page of the layer properties window: the function palette (eight category buttons
// fill VBFuncList; a double click puts an item into the script at the caret) and the period box.
#include "layerprops/frmLyrPro.h"
#include "layerprops/script_palette.h"
#include "platform/text_codec.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

namespace layerprops {

void frmLyrPro::wireScriptPage() {
    for (int i = 0; i < ScriptPaletteCategories; ++i)
        connect(VBFuncListOpt[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { VBFuncListOpt_Click(i); });
    connect(VBFuncList, &QListWidget::itemDoubleClicked, this, [this] { VBFuncList_DblClick(); });
    VBScriptSRC->installEventFilter(this);
}

void frmLyrPro::VBFuncListOpt_Click(int index) {
    if (index < 0 || index >= ScriptPaletteCategories) return;
    VBFuncList->clear();
    // The chosen category is shown in bold, the others plain.
    for (int i = 0; i < ScriptPaletteCategories; ++i) {
        QFont f = VBFuncListOpt[static_cast<std::size_t>(i)]->font();
        f.setBold(i == index);
        VBFuncListOpt[static_cast<std::size_t>(i)]->setFont(f);
    }
    for (const std::string& item : ScriptPaletteItems(index, LyrProLayer))
        VBFuncList->addItem(QString::fromStdString(platform::textFromFileBytes(item)));
}

void frmLyrPro::VBFuncList_DblClick() {
    const QListWidgetItem* chosen = VBFuncList->currentItem();
    if (!chosen) return;
    const QString item = chosen->text();
    VBScripttext->setFocus(Qt::OtherFocusReason);
    // The item replaces the selected text or goes in at the caret, and the caret follows it; a call
    // template ending in ")" leaves the caret between its parentheses' blanks.
    QTextCursor cursor = VBScripttext->textCursor();
    if (VBScripttext->document()->isEmpty()) cursor.select(QTextCursor::Document);
    cursor.insertText(item);
    if (item.endsWith(')')) cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 2);
    VBScripttext->setTextCursor(cursor);
}

void frmLyrPro::VBScriptSRC_Validate() {
    const std::string checked = ScriptPeriodText(VBScriptSRC->text().toStdString());
    if (checked != VBScriptSRC->text().toStdString()) VBScriptSRC->setText(QString::fromStdString(checked));
}

} // namespace layerprops
