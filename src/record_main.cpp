// velnor-record: records a text file into chapter sound files without the window.

#include "BatchRecorder.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velnor-record"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELNOR_VERSION));
    return headless::RunBatchRecorder(QCoreApplication::arguments().mid(1));
}
