#include "files/FileNames.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace files {

namespace {

constexpr int kUsualNameMax = 255;

int Utf8Bytes(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

} // namespace

int NameMaxBytes(const QString &folder)
{
#ifdef Q_OS_UNIX
    QString existing = folder.isEmpty() ? QStringLiteral("/") : folder;
    while (!QFileInfo(existing).isDir() && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
    const long max = pathconf(QFile::encodeName(existing).constData(), _PC_NAME_MAX);
    if (max > 0)
        return static_cast<int>(qMin<long>(max, 4096));
#else
    Q_UNUSED(folder);
#endif
    return kUsualNameMax;
}

QString FitName(const QString &name, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const bool pair = name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1)) : name.at(i).unicode();
        bytes += Utf8Bytes(c);
        if (bytes > maxBytes)
            return name.left(i);
        i += pair ? 2 : 1;
    }
    return name;
}

} // namespace files
