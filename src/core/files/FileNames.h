#pragma once
// File names as the disk has them and as the program carries them. A Linux name is any bytes;
// Qt reads names as UTF-8 and changes a byte that is not (U+FFFD), after which the file cannot
// be found again under the name read. So names are read and written here, byte for byte: valid
// UTF-8 becomes its characters as usual, and each byte of what is not valid UTF-8 becomes a
// character that valid UTF-8 never gives, U+DC80..U+DCFF ("surrogate escape"), which turns back
// into that byte when the name goes to the disk.
//
// Names the program makes up for files and folders (a chapter's sound file, "MP3" + a book's
// name) come from text of any length, but a file system takes only so many bytes in one name.
//
// These are the only places names are turned over; a path is carried as a files::Path
// (Path.h), which turns it over once.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "files/Path.h"

namespace files {

// A name (or a path) read from the disk or the command line, as the program carries it.
QString NameFromBytes(QByteArrayView bytes);
// The bytes of a name the program carries, as the disk has them: NameFromBytes undone.
QByteArray NameBytes(const QString &name);
// True when name holds a byte that is not UTF-8: Qt's own file classes cannot reach it.
bool HasForeignBytes(QStringView name);
// The name as it is shown and spoken: each byte that is not UTF-8 read as its Windows-1252
// character (0xE9 as "é"), the way the editor reads a file that is not UTF-8.
QString ReadableName(const QString &name);
// The program's arguments argv[first..argc) by their bytes (QCoreApplication::arguments()
// would change a byte that is not UTF-8).
QStringList ArgumentNames(int argc, const char *const *argv, int first = 1);

// The most bytes one name may have in folder (or, while it does not exist yet, in the nearest
// folder above it that does): the file system's NAME_MAX, 255 where it cannot be asked.
int NameMaxBytes(const Path &folder);

// name cut at its end to at most maxBytes bytes on disk, never inside a character.
QString FitName(const QString &name, qsizetype maxBytes);

} // namespace files
