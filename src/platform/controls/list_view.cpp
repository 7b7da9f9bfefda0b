#include "platform/controls/list_view.h"

#include <QBrush>
#include <QHeaderView>

namespace platform {

namespace {
constexpr int TagRole = Qt::UserRole + 1;
} // namespace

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
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (quiet_ > 0 || column != 0 || !itemChecked) return;
        itemChecked(indexOfTopLevelItem(item) + 1);
    });
}

QTreeWidgetItem* ListView::Item(int k) const {
    return k >= 1 && k <= ItemCount() ? topLevelItem(k - 1) : nullptr;
}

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

void ListView::SetSelected(int k, bool selected) {
    if (QTreeWidgetItem* item = Item(k)) item->setSelected(selected);
}

int ListView::SelectedIndex() const {
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) + 1 : 0;
}

void ListView::SetSelectedIndex(int k) {
    if (QTreeWidgetItem* item = Item(k)) {
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        item->setSelected(true);
    }
}

} // namespace platform
