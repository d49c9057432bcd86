#pragma once
// The Qt menu bar read the way menu narration reads a menu: by position, with the open
// title and the selected item as the highlighted ones.

#include "platform/Window.h"

class QAction;
class QMenuBar;
class QWidget;

namespace qtui {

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
