/*
 * Builds a menu bar's menus and their actions from static tables, taking captions and shortcuts as
 * UTF-8. The menu comes first, then its groups are appended to it.
 */
#include "platform/controls/menu_items.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <utility>

namespace platform {

QMenu* addNamedMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

void addMenuGroups(QMenu* menu, std::initializer_list<std::initializer_list<MenuItem>> groups, bool enabled) {
    bool first = true;
    for (const auto& group : groups) {
        // exchange yields true only once, so three groups get two separators, with none at the
        // top.
        if (!std::exchange(first, false)) menu->addSeparator();
        for (const MenuItem& item : group) {
            QAction* a = menu->addAction(QString::fromUtf8(item.caption));
            a->setObjectName(item.name);
            if (item.shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
            a->setEnabled(enabled);
        }
    }
}

} // namespace platform
