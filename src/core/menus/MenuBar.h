#pragma once
// The menu bar as data: every title and item in order, with its caption (access key marked
// with "&"), shortcut and whether it carries a check mark. The window builds its menus from
// this table, so the logic and the window agree on names.

#include <QString>
#include <vector>

namespace menus {

struct MenuItemDef {
    const char *name;     // mnuFile, mnuFileNew, ...
    int level;            // 0 = title on the bar, 1 = item, 2 = item of a submenu
    const char *caption;  // as shown at start-up
    const char *shortcut; // in QKeySequence's portable form, or ""
    bool checkable;       // carries a check mark (unchecked at start-up)
};

// The whole menu bar in order; a submenu's items follow the item that opens it.
const std::vector<MenuItemDef> &MenuBarItems();
// The entry with that name, or nullptr.
const MenuItemDef *FindMenuItem(const QString &name);
// True for items that open a submenu and have no command of their own.
bool IsSubmenu(const QString &name);

} // namespace menus
