#pragma once
// The main window as the editor logic sees it. The Qt layer implements these; the tests use
// a scripted fake. Everything here runs on the window's event thread.

#include "platform/ListControl.h"

#include <QString>

namespace platform {

// Message box button sets and answers, with the classic numbers the logic compares against.
enum MessageButtons : int { ButtonsOk = 0, ButtonsYesNoCancel = 3, ButtonsYesNo = 4 };
enum MessageAnswer : int { AnswerNone = 0, AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// A single-line text box. Positions are 0-based as in the box itself.
//
// The current line box (Text2) and its keys. The logic owns every key pressed in it:
// Keyboard::KeyDown runs first; a key that types (a printable character, Space, Backspace,
// each without Ctrl, Alt or Meta) is applied by the box while the logic lets events run;
// after the dispatch the box may apply only Left, Right, Home and End (with Shift; Home and
// End also with Ctrl), which move the caret and the selection and nothing else (which keys
// these are is editor::BoxAppliesKey's to say, for the window and the tests alike); then
// Keyboard::KeyUp runs at once, because the key's release may never reach the box (a question
// box opened by the press takes it); the real release runs it again, harmlessly. Everything
// else (Delete, Shift+Insert, Ctrl+arrows, Tab, undo, redo, cut, copy, paste, the box's
// other bindings, its context menu, middle-click paste, drag and drop) is the logic's or
// nothing: no change reaches the line without the logic, so the line is always what gets
// spoken and stored. The box has no length limit. Text1 and Text3 only show lines: they take
// no focus and no typing. An input box's text field is owned the same way, through
// Prompts::InputKeyDown and InputKeyUp, except for the keys of its dialog (Enter, Escape, Tab).
class LineBox {
public:
    virtual ~LineBox() = default;
    virtual QString Text() const = 0;
    // Replaces the text; the caret goes to the start with no selection.
    virtual void SetText(const QString &text) = 0;
    virtual int SelStart() const = 0;  // where the selection starts, or the caret without one
    virtual int SelLength() const = 0; // 0 without a selection
    // Selects length characters from start; length 0 puts the caret at start.
    virtual void SetSelection(int start, int length) = 0;
    // Moves the caret to position; with extend the selection grows or shrinks from its fixed
    // end, as a Shift+arrow key does in the box, otherwise no selection is left.
    virtual void MoveCaret(int position, bool extend) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Geometry in twips; a negative height or width is refused and the old one kept.
    virtual void SetTop(int twips) = 0;
    virtual void SetHeight(int twips) = 0;
    virtual void SetWidth(int twips) = 0;
    // Moves the keyboard focus into the box.
    virtual void SetFocus() = 0;
};

// The heartbeat timer. Start restarts the count, so the next tick is one interval away.
class Timer {
public:
    virtual ~Timer() = default;
    virtual int Interval() const = 0;
    virtual void SetInterval(int ms) = 0;
    virtual bool Enabled() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

// The menu bar as menu narration reads it: menus by opaque handle, items by position.
class MenuTree {
public:
    virtual ~MenuTree() = default;
    virtual const void *MenuBar() = 0; // nullptr when the window has none
    virtual int ItemCount(const void *menu) = 0;
    // The item is highlighted (the open title on the bar, the selected item in a menu).
    virtual bool IsHighlighted(const void *menu, int position) = 0;
    virtual const void *SubMenu(const void *menu, int position) = 0; // nullptr when none
    // A disabled item may be highlighted, as on the classic desktop; choosing it does nothing.
    virtual bool IsEnabled(const void *menu, int position) = 0;
    // The item's text as stored: access-key marks, and after a tab its shortcut (Ctrl+N).
    virtual QString ItemText(const void *menu, int position) = 0;
};

class Window {
public:
    virtual ~Window() = default;

    virtual LineBox &Text1() = 0; // the line above
    virtual LineBox &Text2() = 0; // the current line
    virtual LineBox &Text3() = 0; // the line below
    virtual Timer &Timer1() = 0;

    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString &caption) = 0;

    // Lets pending window events run once (a nested event pump).
    virtual void ProcessEvents() = 0;
    // As ProcessEvents, but when none is pending it first sleeps until one comes or ms pass:
    // a wait on the user that neither spins nor holds the window up.
    virtual void WaitForEvents(int /*ms*/) { ProcessEvents(); }
    // Modal message box; returns a MessageAnswer, AnswerNone when it could not be shown.
    virtual int ShowMessageBox(const QString &text, int buttons, const QString &title) = 0;
    // Modal input box with OK and Cancel, its answer pre-filled with defaultText; the typed
    // text, empty when cancelled. Its keys go to the open box's logic (Prompts::InputKeyDown).
    virtual QString ShowInputBox(const QString &prompt, const QString &title,
                                 const QString &defaultText = QString()) = 0;
    // While an input box is open: the answer typed so far and its caret (0-based). False when
    // no input box is open, or the window cannot tell.
    virtual bool InputBoxAnswer(QString &text, int &caret) const
    {
        (void)text;
        (void)caret;
        return false;
    }

    // Whether Alt / Ctrl is held right now (the asynchronous key state).
    virtual bool AltKeyDown() = 0;
    virtual bool CtrlKeyDown() = 0;

    // Menu items by their names (mnuFileNew, ...): check mark, caption, enabled state.
    virtual void SetMenuChecked(const QString &item, bool checked) = 0;
    virtual void SetMenuCaption(const QString &item, const QString &caption) = 0;
    virtual void SetMenuEnabled(const QString &item, bool enabled) = 0;

    virtual MenuTree &Menus() = 0;
    // Presses and releases Escape in the active menu or the menu bar.
    virtual void SendEscape() = 0;

    // The system clipboard as plain text.
    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString &text) = 0;
    virtual void ClearClipboard() = 0;

    // The file browser's lists: Drive1, Dir1 and lstFiles.
    virtual ListControl &DriveList() = 0;
    virtual ListControl &DirList() = 0;
    virtual ListControl &FileList() = 0;

    // Prints plain text on the system's default printer, which breaks the pages; nothing
    // happens when there is no printer.
    virtual void PrintText(const QString &text) = 0;

    // Ends the program at once; nothing more runs.
    virtual void Quit() = 0;
};

} // namespace platform
