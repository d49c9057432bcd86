#pragma once
// Names the program makes up for files and folders (a chapter's sound file, "MP3" + a book's
// name) come from text of any length, but a file system takes only so many bytes in one name.

#include <QString>

namespace files {

// The most bytes one name may have in folder (or, while it does not exist yet, in the nearest
// folder above it that does): the file system's NAME_MAX, 255 where it cannot be asked.
int NameMaxBytes(const QString &folder);

// name cut at its end to at most maxBytes bytes of UTF-8, never inside a character.
QString FitName(const QString &name, qsizetype maxBytes);

} // namespace files
