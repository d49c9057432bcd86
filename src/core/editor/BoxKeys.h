#pragma once
// Which keys a single-line box the logic owns (the current line, an input box) may apply
// itself, and when. The window's adapter and the tests' fake both ask here, so that they
// cannot disagree about a key.

#include <QString>

namespace editor {

// The Meta (Windows) key, held: no dispatch code carries it, but a key pressed with it is
// never one the box applies.
constexpr int MetaBit = 8;

enum class BoxApplies {
    Nothing,   // the logic's alone (Enter, Delete, Ctrl+V, Tab, ...): the box never sees it
    Typing,    // a printable character or Backspace: applied while the logic lets events run
    CaretMove, // Left, Right, Home, End (with Shift; Home and End also with Ctrl): after it
};

// What the box does with a key: keyCode is its virtual-key code, shift its Shift, Ctrl, Alt
// (and MetaBit) state, typed the text the key types (empty when none).
BoxApplies BoxAppliesKey(int keyCode, int shift, const QString &typed);

// In an input box, the keys that belong to its dialog and not to the box: Enter (OK), Escape
// (Cancel) and Tab (to the buttons).
bool DialogTakesKey(int keyCode);

} // namespace editor
