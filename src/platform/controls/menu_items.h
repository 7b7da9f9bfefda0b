#pragma once
// Menus a window builds from a table: the top menu and its items carry their given names, so tests
// and the command wiring find them by objectName.
#include <initializer_list>

class QMenu;
class QMenuBar;

namespace platform {

// An item: its name, caption and shortcut (nullptr: none).
struct MenuItem {
    const char* name;
    const char* caption;
    const char* shortcut = nullptr;
};

// A top menu named name; its action in the bar carries the name too.
QMenu* addNamedMenu(QMenuBar* bar, const char* name, const char* caption);

// The items in groups, a separator between two groups; enabled or disabled as given.
void addMenuGroups(QMenu* menu, std::initializer_list<std::initializer_list<MenuItem>> groups, bool enabled);

} // namespace platform
