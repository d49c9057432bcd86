#pragma once
// Readable QString, QStringList and file paths in test failure messages.

#include "files/Path.h"

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (const QString &s : l)
        *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

namespace files {
inline void PrintTo(const Path &p, std::ostream *os) { ::PrintTo(p.String(), os); }
} // namespace files
