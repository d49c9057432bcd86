/*
 * Turns the mode text into a mode, then plans the accessibility bridge: Share asks no probe, Quiet
 * keeps it off regardless, and Auto keeps it off only while a probe reports a listener.
 */
#include "app/ScreenReader.h"

namespace app {

ScreenReaderMode ScreenReaderModeFrom(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("share"))
        return ScreenReaderMode::Share;
    if (v == QLatin1String("quiet"))
        return ScreenReaderMode::Quiet;
    return ScreenReaderMode::Auto;
}

ScreenReaderPlan PlanScreenReader(ScreenReaderMode mode, const ScreenReaderProbes &probes)
{
    if (mode == ScreenReaderMode::Share)
        return {};
    const bool listening = (probes.readerProcessRunning && probes.readerProcessRunning()) ||
                           (probes.listenersRegistered && probes.listenersRegistered());
    // Quiet with nothing listening gives {true, false}: the bridge stays off, but there is no
    // reader to tell about.
    return {mode == ScreenReaderMode::Quiet || listening, listening};
}

} // namespace app
