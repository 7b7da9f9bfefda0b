/*
 * Presents a QTreeWidget as a flat list of three columns whose rows are numbered from 1, with 0
 * for no row. Lookups by number go through Item(), which gives null outside the range, so a read
 * then returns an empty value and a write does nothing. Code that changes item data raises the
 * quiet_ counter meanwhile, which keeps itemChecked for the user's own changes. An edited label
 * goes from the delegate to commitLabel(), where the event may refuse it before it is stored.
 */
#include "platform/controls/list_view.h"

#include "platform/controls/vb_keys.h"

#include <QAction>
#include <QBrush>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace platform {

namespace {
// The tag lives in the item itself, so it moves and disappears with its row.
constexpr int TagRole = Qt::UserRole + 1;
} // namespace

// Only the item's text (column 0) is edited; the typed text goes through the label-edit event
// before it replaces the old one.
class LabelEditDelegate : public QStyledItemDelegate {
public:
    explicit LabelEditDelegate(ListView* list) : QStyledItemDelegate(list), list_(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The editable flag covers a whole item, not one column, so columns 1 and 2 are refused
        // here by giving no editor.
        if (index.column() != 0) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Does not write to the model as the base class would; commitLabel() decides. Model row 0 is
    // label 1.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const auto* line = qobject_cast<const QLineEdit*>(editor);
        if (!line || index.column() != 0 || index.parent().isValid()) return;
        list_->commitLabel(index.row() + 1, line->text());
    }

protected:
    // A key that is one of the window's shortcuts is the window's even while a label is edited (a
    // line edit would take Ctrl+A, Ctrl+S and the like for itself): the edit ends as Enter ends it,
    // and the shortcut then runs its command.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::ShortcutOverride &&
            isWindowShortcut(editor, *static_cast<QKeyEvent*>(event))) {
            // The text must be committed while the editor still exists, so closing comes second.
            // Ignoring the event leaves the key to the shortcut, and returning true keeps it from
            // the line edit, which would accept it.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            event->ignore();
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Looks through the window's actions at each call, so later changes to shortcuts count. A
    // disabled action does not match, and its key stays with the editor.
    static bool isWindowShortcut(QWidget* editor, const QKeyEvent& key) {
        const QKeySequence typed(key.keyCombination());
        for (const QAction* action : editor->window()->findChildren<QAction*>())
            if (action->isEnabled() && action->shortcuts().contains(typed)) return true;
        return false;
    }

    ListView* list_;
};

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(3);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    setItemDelegate(new LabelEditDelegate(this));
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // Makes mouseMove arrive with no button held as well.
    setMouseTracking(true);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged reports text, icon and colour changes as well as ticks, so the setters have
        // to silence it through quiet_.
        if (quiet_ > 0 || column != 0 || !itemChecked) return;
        itemChecked(indexOfTopLevelItem(item) + 1);
    });
}

QTreeWidgetItem* ListView::Item(int k) const {
    return k >= 1 && k <= ItemCount() ? topLevelItem(k - 1) : nullptr;
}

// The row is appended, so the new count is also its number. It has no drop flag: rows can be
// dragged but not dropped onto.
int ListView::Add(const QString& text, const QString& tag) {
    ++quiet_;
    auto* item = new QTreeWidgetItem(QStringList{text, " ", " "});
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEditable |
                   Qt::ItemIsDragEnabled);
    item->setData(0, TagRole, tag);
    item->setCheckState(0, Qt::Unchecked);
    addTopLevelItem(item);
    --quiet_;
    return ItemCount();
}

// Deleting an item takes it out of its tree, and deleting null does nothing. Later rows move up:
// after Remove(2), the old row 3 is row 2, so a loop that removes rows should run from the end.
void ListView::Remove(int k) {
    delete Item(k);
}

void ListView::Clear() {
    clear();
}

QString ListView::Text(int k) const {
    const QTreeWidgetItem* item = Item(k);
    return item ? item->text(0) : QString();
}

void ListView::SetText(int k, const QString& text) {
    // A counter rather than a flag, so that nested quiet sections end only with the outermost.
    ++quiet_;
    if (QTreeWidgetItem* item = Item(k)) item->setText(0, text);
    --quiet_;
}

QString ListView::Tag(int k) const {
    const QTreeWidgetItem* item = Item(k);
    return item ? item->data(0, TagRole).toString() : QString();
}

void ListView::SetTag(int k, const QString& tag) {
    ++quiet_;
    if (QTreeWidgetItem* item = Item(k)) item->setData(0, TagRole, tag);
    --quiet_;
}

bool ListView::Checked(int k) const {
    const QTreeWidgetItem* item = Item(k);
    return item && item->checkState(0) == Qt::Checked;
}

void ListView::SetChecked(int k, bool checked) {
    ++quiet_;
    if (QTreeWidgetItem* item = Item(k)) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    --quiet_;
}

QString ListView::SubItem(int k, int column) const {
    const QTreeWidgetItem* item = Item(k);
    return item ? item->text(column) : QString();
}

void ListView::SetSubItem(int k, int column, const QString& text) {
    ++quiet_;
    if (QTreeWidgetItem* item = Item(k)) item->setText(column, text);
    --quiet_;
}

// Reads column 0 only, which is enough because SetForeColor paints all three columns alike.
QColor ListView::ForeColor(int k) const {
    const QTreeWidgetItem* item = Item(k);
    return item ? item->foreground(0).color() : QColor();
}

void ListView::SetForeColor(int k, const QColor& colour) {
    ++quiet_;
    if (QTreeWidgetItem* item = Item(k))
        for (int c = 0; c < 3; ++c)
            item->setForeground(c, QBrush(colour));
    --quiet_;
}

void ListView::SetSmallIcon(int k, const QIcon& icon) {
    ++quiet_;
    if (QTreeWidgetItem* item = Item(k)) item->setIcon(0, icon);
    --quiet_;
}

bool ListView::Selected(int k) const {
    const QTreeWidgetItem* item = Item(k);
    return item && item->isSelected();
}

// Needs no quiet_, since selection is not item data and raises no itemChanged. Other selected rows
// stay selected.
void ListView::SetSelected(int k, bool selected) {
    if (QTreeWidgetItem* item = Item(k)) item->setSelected(selected);
}

// This is the current row, the one with the keyboard focus, which need not be selected.
int ListView::SelectedIndex() const {
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) + 1 : 0;
}

void ListView::SetSelectedIndex(int k) {
    if (QTreeWidgetItem* item = Item(k)) {
        // NoUpdate moves the current row without clearing the selection; the row is then added to
        // it.
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        item->setSelected(true);
    }
}

// Counts from the first visible row by the uniform row height: with row 5 on top and 18 pixels a
// row, y = 40 gives 5 + 2 = 7. A negative y is handled apart, as -5 / 18 would be 0. The result is
// not limited to ItemCount(); Item() answers such a number with null.
int ListView::RowAt(int y) const {
    if (ItemCount() == 0) return 0;
    const QModelIndex first = indexAt(QPoint(1, 1));
    const int firstRow = first.isValid() ? first.row() + 1 : 1;
    const int height = visualItemRect(Item(firstRow)).height();
    if (height <= 0) return firstRow;
    return firstRow + (y < 0 ? -1 : y / height);
}

void ListView::StartLabelEdit(int k) {
    if (QTreeWidgetItem* item = Item(k)) editItem(item, 0);
}

void ListView::commitLabel(int k, const QString& text) {
    bool cancel = false;
    if (afterLabelEdit) afterLabelEdit(k, cancel, text);
    if (cancel) return;
    // The event may have changed the list; the text goes to the item that is there now.
    SetText(k, text);
}

void ListView::mousePressEvent(QMouseEvent* event) {
    // Raised before the base class acts, so the handler still sees the selection from before the
    // click. A right press then stops here and leaves selection and current row as they were.
    if (mouseDown)
        mouseDown(vbMouseButtons(event->button()), vbShiftMask(event->modifiers()),
                  static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
    if (event->button() == Qt::RightButton) return;
    QTreeWidget::mousePressEvent(event);
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    if (mouseMove)
        mouseMove(vbMouseButtons(event->buttons()), vbShiftMask(event->modifiers()),
                  static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
    QTreeWidget::mouseMoveEvent(event);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    // The right button's release is held back like its press. mouseUp comes after the base, when
    // the click has taken effect.
    if (event->button() != Qt::RightButton) QTreeWidget::mouseReleaseEvent(event);
    if (mouseUp)
        mouseUp(vbMouseButtons(event->button()), vbShiftMask(event->modifiers()),
                static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (dblClick && event->button() == Qt::LeftButton) dblClick();
}

} // namespace platform
