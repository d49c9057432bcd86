#pragma once
// The program's own texts stand as Latin-1 literals beside the code that speaks or shows
// them; Text makes one a QString.

#include <QString>

namespace speech {

inline QString Text(const char *text) { return QString::fromLatin1(text); }

} // namespace speech
