#pragma once
// Keys as the classic desktop numbered them: the key handler dispatches on
// Shift state x 1000 + virtual-key code, so Qt's keys are translated once, here.

#include <QChar>

namespace editor {

enum ShiftBits : int { ShiftBit = 1, CtrlBit = 2, AltBit = 4 };

// A key with the Shift state bits held, as the key handlers dispatch on it: Shift state x 1000
// + virtual-key code, so KeyCode(ShiftBit | CtrlBit, VkUp) is 3038.
constexpr int KeyCode(int shift, int vk) { return shift * 1000 + vk; }

enum VirtualKey : int {
    VkBack = 8, VkTab = 9, VkReturn = 13, VkShift = 16, VkControl = 17, VkMenu = 18,
    VkEscape = 27, VkSpace = 32, VkPrior = 33, VkNext = 34, VkEnd = 35, VkHome = 36,
    VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40, VkInsert = 45, VkDelete = 46,
    VkOem1 = 186 /* ; : */, VkOemComma = 188, VkOemPeriod = 190, VkOem2 = 191 /* / ? */,
    VkOem5 = 220 /* \ | */,
};

// The virtual-key code for a Qt::Key value (US layout for the punctuation keys: a shifted
// symbol gives the code of the key it is on, so "!" is 49), or 0 when there is none.
int VirtualKeyFromQtKey(int qtKey);
// The Qt key that gives a virtual-key code (the unshifted one), 0 when none does.
int QtKeyFromVirtualKey(int vk);

// The Shift state bits for Qt keyboard modifiers, with the key itself counted: pressing
// Shift reports Shift held, releasing it reports Shift up.
int ShiftStateFromQt(int qtModifiers, int qtKey, bool press);

// The key that types a character on a US layout, and whether Shift is held for it: a
// character typed on a braille display goes in as that key would.
int VirtualKeyForCharacter(QChar c);
int ShiftForCharacter(QChar c);

} // namespace editor
