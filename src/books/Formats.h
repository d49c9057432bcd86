#pragma once
// One reader per format; each fills book (or its error) from the file's bytes.

#include "platform/BookReader.h"

#include <QByteArray>
#include <functional>

namespace books {

void ReadEpub(const QByteArray &bytes, platform::Book &book, const std::function<bool()> &keepGoing);
void ReadHtml(const QByteArray &bytes, platform::Book &book);
void ReadMarkdown(const QByteArray &bytes, platform::Book &book);
void ReadPdf(const QByteArray &bytes, platform::Book &book, const std::function<bool()> &keepGoing);

} // namespace books
