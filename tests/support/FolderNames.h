#pragma once
// Every name in a folder, hidden ones too: what a failed write must not leave behind.

#include <QDir>
#include <QStringList>

namespace fakes {

inline QStringList FolderNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace fakes
