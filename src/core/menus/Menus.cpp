#include "menus/Menus.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"
#include "menus/MenuBar.h"

#include <utility>

namespace menus {

namespace {
const std::pair<const char *, const char *> kTitleAnnouncements[] = {
    {item::File, "File menu. new is active."},
    {item::Edit, "Edit menu. cut is active."},
    {item::Help, "Help menu. Instructions is active."},
    {item::Line, "Line menu. Reed is active."},
    {item::Speech, "Speech menu, Speed Up Voice   is active."},
    {item::Spelling, "Spelling menu, Spelling On Off is active."},
    {item::ReadToMe, "reed to me menu, Start Stop is active."},
    {item::MP3, "MP3 Menu, Recorder On Off is active."},
};
const char *const kLeavingMenu = "Leaving Menu";
// A disabled item is highlighted like any other; it is said with this after its name.
const char *const kUnavailable = " unavailable";
const char *const kIsActive = " is active.";
const char *const kIsUnavailable = " is unavailable.";

// The text spoken for a highlighted item: a disabled one is said to be unavailable, before
// its shortcut.
QString SpokenItem(const QString &stored, bool enabled)
{
    QString spoken = SpokenMenuText(stored);
    if (!enabled) {
        const qsizetype tab = spoken.indexOf(QLatin1Char('\t'));
        spoken.insert(tab < 0 ? spoken.size() : tab, QLatin1String(kUnavailable));
    }
    return spoken;
}
} // namespace

QString SpokenMenuText(const QString &stored)
{
    QString s = stored;
    s.replace(QLatin1String("About"), QLatin1String("oughbout"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1String("Ctrl"), QLatin1String(",Ctrl"));
    s.replace(QLatin1String("Quick Record"), QLatin1String("Quick Reecord"));
    return s;
}

Menus::Menus(Velnor &v) : v_(v) {}

void Menus::MenuTitleClick(const QString &title)
{
    if (v_.ending)
        return; // a menu opened while the program ends is not narrated
    if (v_.files.loading) {
        // Nothing in the menus may act while a file loads: the menu is closed again.
        v_.window.SendEscape();
        v_.files.SayStillLoading();
        return;
    }
    v_.editor.EnsureFirstLine();
    for (const auto &[name, announcement] : kTitleAnnouncements) {
        if (title != QLatin1String(name))
            continue;
        // The item named is the first, the one highlighted: said as it is.
        QString said = QString::fromLatin1(announcement);
        if (!FirstItemEnabled(title))
            said.replace(QLatin1String(kIsActive), QLatin1String(kIsUnavailable));
        v_.speech.SystemSay(said);
    }
    InstallMenuHook();
}

bool Menus::FirstItemEnabled(const QString &title)
{
    platform::MenuTree &tree = v_.window.Menus();
    const void *bar = tree.MenuBar();
    if (!bar)
        return true;
    // The bar's titles stand in the order of the menu table.
    int position = 0;
    for (const MenuItemDef &item : MenuBarItems()) {
        if (item.level != 0)
            continue;
        if (title == QLatin1String(item.name)) {
            const void *menu = tree.SubMenu(bar, position);
            return !menu || tree.ItemCount(menu) == 0 || tree.IsEnabled(menu, 0);
        }
        ++position;
    }
    return true;
}

void Menus::InstallMenuHook()
{
    v_.window.ProcessEvents();
    if (menuHookInstalled) {
        // Moving from one title to the next: reinstall, never stack.
        UnhookMenuWindow();
        v_.window.ProcessEvents();
    }
    HookMenuWindow();
    menuHookInstalled = true;
}

void Menus::HookMenuWindow()
{
    ClearPendingEscape();
    // A command run before this menu opened (a shortcut, End Block at Shift's release) must
    // not swallow the Escape that takes the menu bar's keyboard back when it is left.
    cancelPendingEscape = false;
    ++hookDepth;
}

void Menus::UnhookMenuWindow()
{
    if (hookDepth > 0)
        --hookDepth;
}

void Menus::BeginMenuCommand()
{
    cancelPendingEscape = true;
    RemoveMenuHook();
}

void Menus::RemoveMenuHook()
{
    if (!menuHookInstalled)
        return;
    UnhookMenuWindow();
    menuHookInstalled = false;
}

void Menus::LeaveMenu()
{
    RemoveMenuHook();
    pendingEscape = true;
    platform::Timer &timer = v_.window.Timer1();
    timer.Stop();
    timer.Start();
    v_.speech.QuickSay(QString::fromLatin1(kLeavingMenu));
}

void Menus::SendKeystroke()
{
    v_.window.ProcessEvents(); // a queued menu command may cancel the Escape here
    if (cancelPendingEscape) {
        cancelPendingEscape = false;
        pendingEscape = false;
    }
    if (!pendingEscape)
        return;
    v_.window.SendEscape();
    pendingEscape = false;
}

void Menus::MenuWindowProc()
{
    if (v_.ending)
        return;
    if (!menuHookInstalled)
        return;
    itemSpoken = false;
    SpeakMenuSelection();
    if (!itemSpoken)
        LeaveMenu();
}

void Menus::SpeakMenuSelection()
{
    platform::MenuTree &tree = v_.window.Menus();
    v_.window.SetCaption(QString());
    const void *bar = tree.MenuBar();
    if (!bar)
        return;
    const int count = tree.ItemCount(bar);
    for (int position = 0; position < count; ++position)
        if (tree.IsHighlighted(bar, position))
            SpeakHighlightedItem(tree.SubMenu(bar, position));
}

void Menus::SpeakHighlightedItem(const void *menu)
{
    if (!menu)
        return;
    platform::MenuTree &tree = v_.window.Menus();
    const int count = tree.ItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (!tree.IsHighlighted(menu, position))
            continue;
        const void *submenu = tree.SubMenu(menu, position);
        if (submenu && HasHighlightedItem(submenu)) {
            SpeakHighlightedItem(submenu);
            continue;
        }
        itemSpoken = true;
        v_.speech.QuickSay(SpokenItem(tree.ItemText(menu, position), tree.IsEnabled(menu, position)));
        return;
    }
}

bool Menus::HasHighlightedItem(const void *menu)
{
    if (!menu)
        return false;
    platform::MenuTree &tree = v_.window.Menus();
    const int count = tree.ItemCount(menu);
    for (int position = 0; position < count; ++position)
        if (tree.IsHighlighted(menu, position))
            return true;
    return false;
}

} // namespace menus
