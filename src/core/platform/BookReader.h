#pragma once
// Books as the editor sees them: the bytes of an EPUB, HTML, Markdown or PDF file in, the text
// lines a listener hears out, with the book's chapters, languages and metadata. The adapter in
// src/books implements it on libzip, libxml2, md4c and poppler; the tests use a fake.
//
// An adapter must: give every line as it would be typed (one heading, paragraph, list item or
// table row; no markup; images by their alternative text), never with CR, LF or other control
// characters, never empty and without blanks at either end; give chapter lines in increasing
// order; answer a book it cannot read with one sentence saying why, leaving lines empty; stay
// away from the network and external entities, and keep time and memory bounded by the input.
// It may: call keepGoing between parts (spine items, pages) and stop with stopped set when it
// says false. The core gives it: the file's bytes and the format it recognised.

#include "reader/BookInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {

enum class BookFormat { Text, Epub, Html, Markdown, Pdf };

// A passage of line `line` (from 0) in a language of its own.
struct BookLanguageSpan {
    int line = 0;
    reader::LanguageSpan span;
};

struct Book {
    QStringList lines;
    reader::BookInfo info;
    std::vector<int> chapterLines;             // lines (from 0) that start a chapter, increasing
    std::vector<BookLanguageSpan> languages;   // by line, then start
    QString error;                             // empty when the book was read
    bool stopped = false;                      // keepGoing said no
};

class BookReader {
public:
    virtual ~BookReader() = default;
    // Reads a book of the given format.
    virtual Book Read(const QByteArray &bytes, BookFormat format, const std::function<bool()> &keepGoing) = 0;
};

} // namespace platform
