#pragma once
// What the braille display shows, derived from the state the editor already has: the current
// line with its caret and painted block, or the open menu item, question, browser entry or
// Read To Me piece, or a message just spoken for a few seconds. Nothing in a command writes to
// the display: the editor says "something changed" (after a key, a heartbeat tick, any
// speech) and the content is worked out again. Keys pressed on the display go back through
// the editor's own key handling.

#include "platform/BrailleDisplay.h"

#include <QByteArray>
#include <QString>
#include <functional>

class Velnor;

namespace braille {

// Commands from the display's keys.
enum class DisplayKey { Route, PanLeft, PanRight, LineUp, LineDown, Top, Bottom, Type };

// What the display shows (or would show): the cells' text, the cursor cell or -1, the marks.
struct Cells {
    QString text;
    int cursor = -1;
    QByteArray marks;
    bool line = false; // the current line (routing keys reach its columns)
    bool operator==(const Cells &) const = default;
};

class Braille {
public:
    explicit Braille(Velnor &v);

    // The display, or nullptr when braille is off or no display is connected.
    platform::BrailleDisplay *display = nullptr;
    // The window's key path: presses and releases a key in the current line box as the
    // keyboard would (virtual-key code, Shift/Ctrl/Alt bits, the character it types).
    std::function<void(int vk, int shift, const QString &typed)> pressKey;
    // Milliseconds from any fixed start; tests replace it.
    std::function<qint64()> clock;
    // How long a message stays before the line comes back (BRLTTY's default message time).
    int messageHoldMs = 4000;

    // Something may have changed: work out the content and show it when it differs.
    void Refresh();
    // Every text given to the speech engine comes through here.
    void Spoken(const QString &text);
    // Speech from now until the matching false is about the line (a key's echo), not a message.
    void SetLineSpeech(bool on) { lineSpeech_ = on; }
    // A key on the display. Route takes a cell (0-based); Type the character typed.
    void Key(DisplayKey key, int cell = 0, QChar typed = QChar());
    // A display has just come (or come back): show everything again.
    void DisplayChanged();

    // What the display should show now (also what Refresh shows).
    Cells Content();
    // The first column (0-based) of the line shown on the display.
    int PanOffset() const { return offset_; }

private:
    enum class Pending { None, ToEnd, ToStart };
    Cells LineContent();
    int Width() const;
    int Caret() const;

    Velnor &v_;
    int offset_ = 0;
    int offsetWidth_ = 0; // the display's width offset_ was found for
    // After a pan the caret may be off the display: it stays so until the line, caret or
    // text changes.
    bool pinned_ = false;
    int pinLine_ = 0;
    int pinCaret_ = 0;
    QString pinText_;
    // A pan past the line's start or end moved to another line: which part of it to show.
    Pending pending_ = Pending::None;
    int pendingFrom_ = 0;
    bool lineSpeech_ = false;
    QString lastSpoken_;
    QString message_;
    qint64 messageUntil_ = 0;
    Cells shown_;
    bool shownValid_ = false;
};

} // namespace braille
