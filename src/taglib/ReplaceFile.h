#pragma once
// The one safe way to replace a sound file by a changed copy of it (its tags written, a book's
// tag put in front): the copy is made beside the file, every write checked, the copy read back,
// put on disk, and only then renamed over the file. A full disk or a crash never leaves a file
// cut short under the name a playlist gives.

#include <QByteArray>
#include <QString>
#include <functional>

namespace taglib {

// Makes the file at target hold head followed by the whole file at source (target itself when
// a file is tagged in place). edit, when given, then changes the copy by its name (TagLib opens
// files by name) and says whether it reads back right. The copy, a hidden .velnor-tagging- file
// in target's folder, takes source's permission bits. False on any failure: target is as it
// was, and no copy is left.
bool ReplaceWithCopy(const QString &target, const QString &source, const QByteArray &head,
                     const std::function<bool(const QByteArray &copy)> &edit = {});

} // namespace taglib
