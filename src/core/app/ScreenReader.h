#pragma once
// Whether Velnor keeps a running screen reader out of its window. Velnor speaks everything
// itself; a screen reader reading the same window says it all a second time, over Velnor's
// voice, and its round trip for every key delays the keys Velnor reacts to. Decided once,
// before the window toolkit starts.

#include <QString>
#include <functional>

namespace app {

// VELNOR_SCREEN_READER: "share" keeps the screen reader reading Velnor's window, "quiet" keeps
// it out, "auto" (or unset, or anything else) keeps it out only while one is listening.
enum class ScreenReaderMode { Auto, Share, Quiet };

ScreenReaderMode ScreenReaderModeFrom(const QString &value);

// How to find out whether a screen reader is listening; each is asked only when the answer
// still matters, the cheap one first.
struct ScreenReaderProbes {
    std::function<bool()> readerProcessRunning; // e.g. orca runs for this user
    std::function<bool()> listenersRegistered;  // the accessibility registry has event listeners
};

struct ScreenReaderPlan {
    bool keepBridgeOff = false; // this process does not join the accessibility bus
    bool tellUser = false;      // say once, after the welcome, that the screen reader stays quiet here
};

ScreenReaderPlan PlanScreenReader(ScreenReaderMode mode, const ScreenReaderProbes &probes);

} // namespace app
