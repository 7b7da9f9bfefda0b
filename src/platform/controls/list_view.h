#pragma once
// A list view with the behaviour the layer list relies on, over a QTreeWidget in report style:
//  - items are numbered from 1 (item k is row k - 1);
//  - each item has a check box (Checked), a Tag text, two sub-item texts (columns 1 and 2), a fore
//    colour for all its columns, and a small icon;
//  - several items may be selected at once; the current item is SelectedItem;
//  - setting Checked from code does not raise the item-check event (itemChecked), only a click does;
//  - item texts are edited in place (a click on the selected item, or F2) and the label-edit event
//    (afterLabelEdit) may refuse the new text; a double click never starts an edit;
//  - a right press changes neither the selection nor the current item: the mouse-up handler decides.
#include <QColor>
#include <QIcon>
#include <QString>
#include <QTreeWidget>
#include <functional>

namespace platform {

class ListView : public QTreeWidget {
public:
    explicit ListView(QWidget* parent = nullptr);

    int ItemCount() const { return topLevelItemCount(); }
    // Item k (1..ItemCount), or nullptr outside the list.
    QTreeWidgetItem* Item(int k) const;
    // Adds an item at the end with its text and tag, sub-items " ", unchecked; returns its number.
    int Add(const QString& text, const QString& tag);
    void Remove(int k);
    void Clear();

    QString Text(int k) const;
    void SetText(int k, const QString& text);
    QString Tag(int k) const;
    void SetTag(int k, const QString& tag);
    bool Checked(int k) const;
    void SetChecked(int k, bool checked);
    QString SubItem(int k, int column) const;
    void SetSubItem(int k, int column, const QString& text);
    QColor ForeColor(int k) const;
    void SetForeColor(int k, const QColor& colour);
    void SetSmallIcon(int k, const QIcon& icon);
    bool Selected(int k) const;
    void SetSelected(int k, bool selected);
    int SelectedCount() const { return static_cast<int>(selectedItems().size()); }
    // The current item's number (0 when none), and making item k current (and selected).
    int SelectedIndex() const;
    void SetSelectedIndex(int k);

    // The row under viewport height y: the first visible item's number plus the whole item heights
    // above y. It may lie beyond ItemCount; 0 for an empty list.
    int RowAt(int y) const;
    // Starts editing item k's text in place.
    void StartLabelEdit(int k);

    // The item-check event of a user's click on a box: the item's number.
    std::function<void(int k)> itemChecked;
    // The label-edit event, once the user has typed a new text for item k; setting cancel keeps the
    // old text.
    std::function<void(int k, bool& cancel, const QString& newText)> afterLabelEdit;
    // Mouse events over the items: button 1 left, 2 right, 4 middle (on a move, the buttons held);
    // shift 1 Shift, 2 Ctrl, 4 Alt; x, y in viewport pixels.
    std::function<void(int button, int shift, int x, int y)> mouseDown, mouseMove, mouseUp;
    std::function<void()> dblClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class LabelEditDelegate;
    // The text the user typed for item k, after the label-edit event allowed it.
    void commitLabel(int k, const QString& text);
    int quiet_ = 0;
};

} // namespace platform
