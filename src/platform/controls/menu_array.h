#pragma once
// A menu-item array: items of one menu that share a name and are told apart by an index, loaded and
// unloaded at run time. Item i has the objectName "name(i)"; the items stand in the menu in index
// order, before the action given as the end of the array (or at the menu's end). Indexes need not
// be consecutive (the Google Earth scale items are 1, 2, 4, 8, ...).
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;

namespace platform {

class MenuArray {
public:
    // end: the action the array stands before (nullptr: the end of the menu). Not owned.
    MenuArray(QMenu* menu, const QString& name, QAction* end = nullptr);

    // Loads item index (or returns the loaded one) with the caption; new items are enabled, visible.
    QAction* Load(int index, const QString& caption);
    void Unload(int index);
    // The loaded item, or nullptr.
    QAction* item(int index) const;
    // Number of loaded items and their indexes in ascending order.
    int Count() const { return static_cast<int>(items_.size()); }
    std::vector<int> indexes() const;
    QMenu* menu() const { return menu_; }
    const QString& name() const { return name_; }

    // Called with the item's index when an item is chosen.
    std::function<void(int)> onClick;

private:
    QMenu* menu_;
    QString name_;
    QAction* end_;
    std::map<int, QAction*> items_;
};

} // namespace platform
