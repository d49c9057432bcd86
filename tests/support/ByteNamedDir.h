#pragma once
// A temporary folder that may hold names that are not UTF-8. QTemporaryDir cannot remove
// those (Qt's listing leaves them out), so the folder is removed here by its names' bytes.

#include <QFile>
#include <QTemporaryDir>
#include <ftw.h>
#include <stdio.h>

namespace fakes {

class ByteNamedDir : public QTemporaryDir {
public:
    ~ByteNamedDir()
    {
        nftw(
            QFile::encodeName(path()).constData(),
            [](const char *name, const struct stat *, int, struct FTW *) { return ::remove(name); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
};

} // namespace fakes
