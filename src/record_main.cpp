// velnor-record: records a text file into chapter sound files without the window.

#include "BatchRecorder.h"
#include "files/FileNames.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velnor-record"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELNOR_VERSION));
    // By their bytes: a file name that is not UTF-8 is taken as it is.
    return headless::RunBatchRecorder(files::ArgumentNames(argc, argv));
}
