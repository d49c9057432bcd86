#pragma once
// Presses keys in the fake current-line box the way the real window orders them: the
// pre-steps, the typed character applied while the logic lets events run, the dispatch, the
// caret key applied by the box, then the release steps.

#include "Harness.h"
#include "editor/BoxKeys.h"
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

// What the box applies of a key, as the real window asks.
inline editor::BoxApplies Applies(const Key &key) { return editor::BoxAppliesKey(key.vk, key.shift, key.typed); }

// The box's own handling of a caret key (Left, Right, Home, End; Shift extends).
inline void ApplyCaretKey(FakeLineBox &box, const Key &key)
{
    if (Applies(key) != editor::BoxApplies::CaretMove)
        return;
    const int length = static_cast<int>(box.text.size());
    int target = box.cursor;
    switch (key.vk) {
    case editor::VkLeft:
        target = qMax(0, target - 1);
        break;
    case editor::VkRight:
        target = qMin(length, target + 1);
        break;
    case editor::VkHome:
        target = 0;
        break;
    default: // End
        target = length;
        break;
    }
    if (!(key.shift & editor::ShiftBit))
        box.anchor = target;
    box.cursor = target;
}

// The box's own handling of a key that types: insert over the selection, or Backspace.
inline void ApplyTypedKey(FakeLineBox &box, const Key &key)
{
    if (Applies(key) != editor::BoxApplies::Typing)
        return;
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
    const int start = box.SelStart();
    box.text.remove(start, box.SelLength());
    box.text.insert(start, key.typed);
    box.anchor = box.cursor = start + static_cast<int>(key.typed.size());
}

// Runs a key's press in a box the logic owns, in the real window's order: keyDown (which lets
// events run: the typed character goes in then), the caret key applied by the box.
template <typename KeyDown>
void PressInOwnedBox(FakeWindow &window, FakeLineBox &box, const Key &key, KeyDown keyDown)
{
    bool applied = false;
    window.onProcessEvents = [&] {
        if (!applied) {
            applied = true;
            ApplyTypedKey(box, key);
        }
    };
    keyDown();
    window.onProcessEvents = nullptr;
    if (!applied)
        ApplyTypedKey(box, key);
    ApplyCaretKey(box, key);
}

// One key press and release in Text2. shiftAfter is the Shift state at the release.
inline void Press(Harness &h, const Key &key, int shiftAfter = -1)
{
    PressInOwnedBox(h.window, h.window.text2, key, [&] { h.v.keyboard.KeyDown(key.vk, key.shift); });
    h.v.keyboard.KeyUp(key.vk, shiftAfter < 0 ? key.shift : shiftAfter);
}

// One key in the open input box: Enter, Escape and Tab are its dialog's (Enter accepts,
// Escape cancels); every other key is the logic's as in the real window.
inline void PressInInputBox(Harness &h, const Key &key)
{
    FakeLineBox &box = h.window.inputBox;
    if (editor::DialogTakesKey(key.vk)) {
        if (key.vk == editor::VkReturn)
            h.window.inputAccepted = true;
        else if (key.vk == editor::VkEscape)
            h.window.inputAccepted = false;
        return;
    }
    PressInOwnedBox(h.window, box, key, [&] { h.v.prompts.InputKeyDown(box, key.vk, key.shift); });
    h.v.prompts.InputKeyUp(box);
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
