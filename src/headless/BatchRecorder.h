#pragma once
// velnor-record: turns a text file into a numbered set of chapter sound files without the
// window, through the same reader, chapter detection and recorder as Read To Me.

#include <QStringList>

namespace headless {

// Runs the batch recorder on the program's arguments (without the program name); returns
// the exit code. Needs a QCoreApplication.
int RunBatchRecorder(const QStringList &arguments);

} // namespace headless
