#pragma once
// Presses keys in the fake current-line box the way the real window orders them: the
// pre-steps, the typed character applied while the logic lets events run, the dispatch, the
// caret key applied by the box, then the release steps.

#include "Harness.h"
#include "editor/VirtualKeys.h"

namespace fakes {

struct Key {
    int vk;
    int shift = 0;   // Shift state bits while pressed
    QString typed{}; // the character it types, if any
};

inline Key Typed(QChar c)
{
    if (c == QLatin1Char(' '))
        return {editor::VkSpace, 0, QStringLiteral(" ")};
    if (c == QLatin1Char(','))
        return {editor::VkOemComma, 0, QStringLiteral(",")};
    if (c == QLatin1Char('.'))
        return {editor::VkOemPeriod, 0, QStringLiteral(".")};
    if (c == QLatin1Char(';'))
        return {editor::VkOem1, 0, QStringLiteral(";")};
    if (c == QLatin1Char(':'))
        return {editor::VkOem1, editor::ShiftBit, QStringLiteral(":")};
    if (c == QLatin1Char('?'))
        return {editor::VkOem2, editor::ShiftBit, QStringLiteral("?")};
    if (c == QLatin1Char('!'))
        return {'1', editor::ShiftBit, QStringLiteral("!")};
    const bool upper = c.isUpper();
    return {c.toUpper().unicode(), upper ? editor::ShiftBit : 0, QString(c)};
}

// The box's own handling of a key that types no character: only Left, Right, Home and End
// (with Shift; Home and End also with Ctrl) move its caret; every other key is the logic's.
inline void ApplyCaretKey(FakeLineBox &box, int vk, int shift)
{
    const int length = static_cast<int>(box.text.size());
    const bool extend = shift & editor::ShiftBit;
    if ((shift & editor::AltBit) || ((shift & editor::CtrlBit) && vk != editor::VkHome && vk != editor::VkEnd))
        return;
    int target = box.cursor;
    switch (vk) {
    case editor::VkLeft:
        target = qMax(0, target - 1);
        break;
    case editor::VkRight:
        target = qMin(length, target + 1);
        break;
    case editor::VkHome:
        target = 0;
        break;
    case editor::VkEnd:
        target = length;
        break;
    default:
        return;
    }
    if (!extend)
        box.anchor = target;
    box.cursor = target;
}

// The box's own handling of a key that types: insert over the selection, or Backspace.
inline void ApplyTypedKey(FakeLineBox &box, const Key &key)
{
    if (key.vk == editor::VkBack) {
        if (box.SelLength() > 0) {
            box.text.remove(box.SelStart(), box.SelLength());
            box.anchor = box.cursor = box.SelStart();
        } else if (box.cursor > 0) {
            box.text.remove(box.cursor - 1, 1);
            box.anchor = --box.cursor;
        }
        return;
    }
    if (key.typed.isEmpty())
        return;
    const int start = box.SelStart();
    box.text.remove(start, box.SelLength());
    box.text.insert(start, key.typed);
    box.anchor = box.cursor = start + static_cast<int>(key.typed.size());
}

inline bool TypesCharacter(const Key &key)
{
    return key.vk == editor::VkBack || key.vk == editor::VkReturn || !key.typed.isEmpty();
}

// One key press and release in Text2. shiftAfter is the Shift state at the release.
inline void Press(Harness &h, const Key &key, int shiftAfter = -1)
{
    FakeLineBox &box = h.window.text2;
    bool applied = !TypesCharacter(key);
    h.window.onProcessEvents = [&] {
        if (!applied) {
            applied = true;
            ApplyTypedKey(box, key);
        }
    };
    h.v.keyboard.KeyDown(key.vk, key.shift);
    h.window.onProcessEvents = nullptr;
    if (!applied)
        ApplyTypedKey(box, key);
    ApplyCaretKey(box, key.vk, key.shift);
    h.v.keyboard.KeyUp(key.vk, shiftAfter < 0 ? key.shift : shiftAfter);
}

inline void TypeText(Harness &h, const QString &text)
{
    for (const QChar c : text)
        Press(h, Typed(c), 0);
}

// Puts the caret at a 1-based column as a mouse click would.
inline void ClickAt(Harness &h, int column)
{
    h.window.text2.SetSelection(column - 1, 0);
    h.v.keyboard.MouseUp();
}

// Speaks whatever special announcement the heartbeat has waiting.
inline void Drain(Harness &h)
{
    while (h.v.speech.specialSpeechPending)
        h.v.Timer1Tick();
}

// Shift goes down (its own key press), then keys while it is held, then it is released.
inline void PaintWith(Harness &h, std::initializer_list<Key> keys)
{
    Press(h, {editor::VkShift, editor::ShiftBit}, editor::ShiftBit);
    for (Key k : keys) {
        k.shift |= editor::ShiftBit;
        Press(h, k, editor::ShiftBit);
    }
    h.v.keyboard.KeyUp(editor::VkShift, 0);
}

} // namespace fakes
