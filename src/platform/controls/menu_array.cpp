/*
 * Keeps a map from index to QAction in step with the actions of one menu; the map's order decides
 * where a new action goes. The click handler captures this, so the array has to stay at its
 * address while its items can be chosen.
 */
#include "platform/controls/menu_array.h"

#include <QAction>
#include <QMenu>

namespace platform {

MenuArray::MenuArray(QMenu* menu, const QString& name, QAction* end) : menu_(menu), name_(name), end_(end) {}

QAction* MenuArray::Load(int index, const QString& caption) {
    if (QAction* existing = item(index)) {
        existing->setText(caption);
        return existing;
    }
    auto* action = new QAction(caption, menu_);
    action->setObjectName(QString("%1(%2)").arg(name_).arg(index));
    // With 1, 2 and 8 loaded, index 4 finds 8 and goes before it; a null end_ makes insertAction
    // append.
    auto next = items_.upper_bound(index);
    menu_->insertAction(next != items_.end() ? next->second : end_, action);
    QObject::connect(action, &QAction::triggered, action, [this, index] {
        if (onClick) onClick(index);
    });
    items_[index] = action;
    return action;
}

void MenuArray::Unload(int index) {
    auto it = items_.find(index);
    if (it == items_.end()) return;
    QAction* action = it->second;
    items_.erase(it);
    menu_->removeAction(action);
    delete action;
}

QAction* MenuArray::item(int index) const {
    auto it = items_.find(index);
    return it == items_.end() ? nullptr : it->second;
}

std::vector<int> MenuArray::indexes() const {
    std::vector<int> result;
    for (const auto& [index, action] : items_)
        result.push_back(index);
    return result;
}

} // namespace platform
