#pragma once
// Menu narration state and the prologue every menu command runs.

class Velnor;

namespace menus {

class Menus {
public:
    explicit Menus(Velnor &v) : v_(v) {}

    bool menuHookInstalled = false; // a menu is open and narrated; reading pauses
    bool pendingEscape = false;     // the heartbeat sends one Escape
    bool cancelPendingEscape = false;

    // First call of every menu command: drops the narration hook and a pending Escape.
    void BeginMenuCommand();
    void RemoveMenuHook();

private:
    Velnor &v_;
};

} // namespace menus
