#include "menus/Menus.h"

namespace menus {

void Menus::BeginMenuCommand()
{
    cancelPendingEscape = true;
    RemoveMenuHook();
}

void Menus::RemoveMenuHook()
{
    if (menuHookInstalled)
        menuHookInstalled = false;
}

} // namespace menus
