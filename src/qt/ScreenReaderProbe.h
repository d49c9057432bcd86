#pragma once
// The system side of the screen-reader decision: what runs, what listens on the accessibility
// bus, and keeping Qt's accessibility bridge off. All of it works before QApplication exists.

#include <QString>

namespace qtui {

// True when a process of this user is a screen reader (orca), by the process table in procDir.
// One that runs on another X display (its DISPLAY differs from display) does not read Velnor.
bool ScreenReaderProcessRunning(const QString &procDir = QStringLiteral("/proc"),
                                const QByteArray &display = qgetenv("DISPLAY"));

// True when the AT-SPI registry on the accessibility bus has event listeners. Starts no bus
// or service just to ask; false when there is no bus or it does not answer in time.
bool AtSpiListenersRegistered();

// Keeps Qt's AT-SPI bridge from reaching the accessibility bus. Call before QApplication.
void KeepAccessibilityBridgeOff();

} // namespace qtui
