#pragma once
// Which kind of file is being opened: told by its first bytes, with the name's extension as a
// hint. A ".txt" file is always text, and so is anything that is not recognisably a book.

#include "platform/BookReader.h"

#include <QByteArrayView>
#include <QString>

namespace files {

// How many bytes from the file's beginning SniffFormat looks at.
constexpr qsizetype kSniffBytes = 4096;

struct Sniffed {
    platform::BookFormat format = platform::BookFormat::Text;
    QString error; // not empty: the name claims a format the bytes are not
};

Sniffed SniffFormat(QByteArrayView head, const QString &name);

} // namespace files
