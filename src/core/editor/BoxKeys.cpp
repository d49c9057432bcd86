#include "editor/BoxKeys.h"

#include "editor/VirtualKeys.h"

namespace editor {

BoxApplies BoxAppliesKey(int keyCode, int shift, const QString &typed)
{
    const bool ctrl = shift & CtrlBit;
    const bool altOrMeta = shift & (AltBit | MetaBit);
    switch (keyCode) {
    case VkLeft:
    case VkRight:
        return ctrl || altOrMeta ? BoxApplies::Nothing : BoxApplies::CaretMove;
    case VkHome:
    case VkEnd:
        return altOrMeta ? BoxApplies::Nothing : BoxApplies::CaretMove;
    default:
        break;
    }
    if (ctrl || altOrMeta)
        return BoxApplies::Nothing; // one of the box's own bindings, never typing (AltGr is not Alt)
    if (keyCode == VkBack)
        return BoxApplies::Typing;
    // Enter types "\r" into nothing: a single-line box has no use for it.
    return !typed.isEmpty() && typed.at(0).isPrint() ? BoxApplies::Typing : BoxApplies::Nothing;
}

bool DialogTakesKey(int keyCode)
{
    return keyCode == VkReturn || keyCode == VkEscape || keyCode == VkTab;
}

} // namespace editor
