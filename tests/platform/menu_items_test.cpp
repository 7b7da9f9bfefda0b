// Menus built from a table: named items with their captions and shortcuts, a separator between two
// groups and none before the first or after the last.
#include "platform/controls/menu_items.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

TEST(MenuItemsTest, GroupsStandBetweenSeparatorsWithTheirNamesCaptionsAndShortcuts) {
    QMenuBar bar;
    QMenu* menu = platform::addNamedMenu(&bar, "mnuFile", "  File    ");
    EXPECT_EQ(menu->objectName(), "mnuFile");
    EXPECT_EQ(menu->menuAction()->objectName(), "mnuFile");
    EXPECT_EQ(menu->title(), "  File    ");

    platform::addMenuGroups(
        menu, {{{"mnuSave", "Save", "Ctrl+S"}}, {{"mnuPrint", "Print"}, {"mnuClose", "Close"}}}, false);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->objectName(), "mnuSave");
    EXPECT_EQ(items[0]->text(), "Save");
    EXPECT_EQ(items[0]->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->objectName(), "mnuPrint");
    EXPECT_TRUE(items[2]->shortcut().isEmpty());
    EXPECT_EQ(items[3]->objectName(), "mnuClose");
    for (int i : {0, 2, 3})
        EXPECT_FALSE(items[i]->isEnabled()) << i;

    platform::addMenuGroups(menu, {{{"mnuAbout", "About"}}}, true);
    ASSERT_EQ(menu->actions().size(), 5);
    EXPECT_TRUE(menu->actions()[4]->isEnabled());
}

} // namespace
