#pragma once
// The Qt menu bar read the way menu narration reads a menu: by position, with the open
// title and the selected item as the highlighted ones.

#include "platform/Window.h"

class QAction;
class QMenuBar;
class QObject;
class QStyle;
class QWidget;

namespace qtui {

// The style of the drop-down menus: a disabled item can be highlighted (and is narrated as
// unavailable), as on the classic desktop, instead of being skipped; the item heard is then
// always the one Enter acts on, and Enter on a disabled one does nothing.
QStyle *MakeMenuStyle(QObject *owner);

class QtMenuTree : public platform::MenuTree {
public:
    explicit QtMenuTree(QMenuBar *bar) : bar_(bar) {}

    const void *MenuBar() override;
    int ItemCount(const void *menu) override;
    bool IsHighlighted(const void *menu, int position) override;
    const void *SubMenu(const void *menu, int position) override;
    bool IsEnabled(const void *menu, int position) override;
    QString ItemText(const void *menu, int position) override;

private:
    QAction *ActionAt(const void *menu, int position) const;
    QMenuBar *bar_;
};

} // namespace qtui
