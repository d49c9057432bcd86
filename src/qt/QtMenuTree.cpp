#include "QtMenuTree.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QProxyStyle>

namespace qtui {

namespace {
class MenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QWidget *AsWidget(const void *menu) { return const_cast<QWidget *>(static_cast<const QWidget *>(menu)); }
} // namespace

QStyle *MakeMenuStyle(QObject *owner)
{
    // The application's own style underneath, whatever it is.
    auto *style = new MenuStyle(QApplication::style()->name());
    style->setParent(owner);
    return style;
}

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
    if (!action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::PortableText);
    return text;
}

} // namespace qtui
