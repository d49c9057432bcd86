#pragma once
// Menu narration: the titles announce themselves, every highlighted item is spoken while a
// menu is open, leaving the menus says so and presses Escape once more on the user's
// behalf, and every menu command starts by switching narration off.

#include <QString>

class Velnor;

namespace menus {

// The highlighted item's text as it is spoken.
QString SpokenMenuText(const QString &stored);

class Menus {
public:
    explicit Menus(Velnor &v);

    bool menuHookInstalled = false; // a menu is open and narrated; reading pauses
    bool pendingEscape = false;     // the heartbeat sends one Escape
    bool cancelPendingEscape = false;
    bool itemSpoken = false;
    int hookDepth = 0; // how many narration hooks are in place: never more than one

    // A menu title opened (its Click): announce it and start narrating.
    void MenuTitleClick(const QString &title);
    void InstallMenuHook();
    // First call of every menu command: drops the narration hook and a pending Escape.
    void BeginMenuCommand();
    void RemoveMenuHook();
    void ClearPendingEscape() { pendingEscape = false; }
    void LeaveMenu();
    // Heartbeat: send the pending Escape unless a menu command cancelled it meanwhile.
    void SendKeystroke();

    // MenuMonger: the narration hook.
    void HookMenuWindow();
    void UnhookMenuWindow();
    // The window reports that the highlighted menu item may have changed.
    void MenuWindowProc();
    void SpeakMenuSelection();
    void SpeakHighlightedItem(const void *menu);
    bool HasHighlightedItem(const void *menu);

private:
    // The first item of a title's menu, the one its announcement names, can be chosen.
    bool FirstItemEnabled(const QString &title);

    Velnor &v_;
};

} // namespace menus
