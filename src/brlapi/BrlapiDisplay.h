#pragma once
// The braille display through BRLTTY's BrlAPI. Connecting runs off the window's thread, so a
// missing or stuck BRLTTY never holds the window; a lost connection is tried again every few
// seconds. While connected, Velnor holds the display in tty mode for its own X window (BRLTTY
// hands it over when the window has the focus, given xbrlapi); without xbrlapi it holds the
// terminal's display and its client priority rises while the window is active, so the
// focused program still wins.

#include "BrlapiConnection.h"
#include "braille/Braille.h"
#include "platform/BrailleDisplay.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace brl {

// VELNOR_BRAILLE: auto (the default), on, off.
enum class Mode { Auto, On, Off };
Mode ModeFrom(const QString &value);

class BrlapiDisplay : public QObject, public platform::BrailleDisplay {
public:
    struct Hooks {
        std::function<unsigned long()> windowId;    // the X window's id, 0 when there is none
        std::function<bool()> windowActive;         // the window has the keyboard focus
        std::function<void(const QString &)> tell;  // speaks a problem (Mode::On only)
    };
    // A new, unopened connection for each attempt to connect.
    using MakeConnection = std::function<std::unique_ptr<Connection>()>;
    BrlapiDisplay(braille::Braille &core, Mode mode, Hooks hooks, MakeConnection makeConnection = MakeBrlapiConnection);
    ~BrlapiDisplay() override;

    // The first connection attempt; later ones follow by themselves.
    void Start();
    // Leaves tty mode and closes the connection (exit, close); nothing is tried again.
    void Stop();
    // The window became active or inactive.
    void ActiveChanged();
    bool Connected() const { return connection_ != nullptr; }

    int Cells() const override { return connection_ ? cells_ : 0; }
    void Show(const QString &text, int cursor, const QByteArray &marks) override;
    void WakeAfter(int ms) override;

    struct Attempt;
    // BRLTTY's word that the display changed: a new size, or the display unplugged or plugged
    // in again (called by BrlAPI while it reads a packet, possibly inside Show).
    void DisplayParameterChanged(int cells, bool sized, int online);

private:
    void CheckAttempt();
    void Adopt(Attempt &a);
    void Lost();
    void ReadKeys();
    void SetPriority();
    void TellOnce(const QString &problem);

    braille::Braille &core_;
    Mode mode_;
    Hooks hooks_;
    MakeConnection makeConnection_;
    std::unique_ptr<Connection> connection_; // while connected
    int cells_ = 0;
    bool online_ = true;       // the display is plugged in
    int announcedCells_ = 0;   // the size BRLTTY last told
    int connectedCells_ = 0;   // the size when this connection was made
    QElapsedTimer connectedFor_;
    bool changeQueued_ = false; // a redraw for a new size or a display back is on its way
    bool rootPath_ = false; // tty mode on the terminal, not the window: priority decides
    bool stopped_ = false;
    bool told_ = false;
    std::shared_ptr<Attempt> attempt_;
    QSocketNotifier *notifier_ = nullptr;
    QTimer retry_;   // the next connection attempt
    QTimer attemptPoll_; // whether the attempt running off the thread has finished
    QTimer poll_;    // what has changed without a key or speech (browser lists, boxes)
    QTimer wake_;    // a message's hold ends
};

} // namespace brl
