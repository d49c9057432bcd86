/*
 * Reads the Qt menu bar by position, for menu narration. Each menu travels as an opaque pointer to
 * its QMenuBar or QMenu widget, and an item is that widget's action at a position. A position
 * outside the menu finds no action, so the queries answer false, null or empty for it.
 */
#include "QtMenuTree.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qtui {

namespace {
// Turns the opaque const pointer back into the widget it holds.
QWidget *AsWidget(const void *menu) { return const_cast<QWidget *>(static_cast<const QWidget *>(menu)); }
} // namespace

const void *QtMenuTree::MenuBar() { return static_cast<QWidget *>(bar_); }

int QtMenuTree::ItemCount(const void *menu)
{
    return menu ? static_cast<int>(AsWidget(menu)->actions().size()) : 0;
}

QAction *QtMenuTree::ActionAt(const void *menu, int position) const
{
    const QList<QAction *> actions = AsWidget(menu)->actions();
    return position >= 0 && position < actions.size() ? actions.at(position) : nullptr;
}

bool QtMenuTree::IsHighlighted(const void *menu, int position)
{
    QAction *action = ActionAt(menu, position);
    if (!action)
        return false;
    QWidget *widget = AsWidget(menu);
    if (auto *bar = qobject_cast<QMenuBar *>(widget))
        return bar->activeAction() == action;
    // A closed menu has nothing highlighted, whatever it remembers.
    auto *popup = qobject_cast<QMenu *>(widget);
    return popup && popup->isVisible() && popup->activeAction() == action;
}

const void *QtMenuTree::SubMenu(const void *menu, int position)
{
    QAction *action = ActionAt(menu, position);
    // Only an item that opens a submenu gives a menu to descend into.
    return action && action->menu() ? static_cast<QWidget *>(action->menu()) : nullptr;
}

bool QtMenuTree::IsEnabled(const void *menu, int position)
{
    QAction *action = ActionAt(menu, position);
    return action && action->isEnabled();
}

QString QtMenuTree::ItemText(const void *menu, int position)
{
    QAction *action = ActionAt(menu, position);
    if (!action)
        return {};
    QString text = action->text();
    // The shortcut follows a tab: "Open" with Ctrl+O reads "Open\tCtrl+O".
    if (!action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::PortableText);
    return text;
}

} // namespace qtui
