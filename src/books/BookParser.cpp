#include "BookParser.h"

#include "Formats.h"

#include <libxml/parser.h>

namespace books {

BookParser::BookParser() { xmlInitParser(); }

platform::Book BookParser::Read(const QByteArray &bytes, platform::BookFormat format,
                                const std::function<bool()> &keepGoing)
{
    platform::Book book;
    switch (format) {
    case platform::BookFormat::Epub:
        ReadEpub(bytes, book, keepGoing);
        break;
    case platform::BookFormat::Html:
        ReadHtml(bytes, book);
        break;
    case platform::BookFormat::Markdown:
        ReadMarkdown(bytes, book);
        break;
    case platform::BookFormat::Pdf:
        ReadPdf(bytes, book, keepGoing);
        break;
    case platform::BookFormat::Text:
        break;
    }
    if (!book.error.isEmpty() || book.stopped) {
        const QString error = book.error;
        const bool stopped = book.stopped;
        book = {};
        book.error = error;
        book.stopped = stopped;
    }
    return book;
}

} // namespace books
