#pragma once
// What the open document says about itself as a book: what the recorder puts in its tags and
// book playlist, and the language the document is read in.

#include <QString>

namespace reader {

struct BookInfo {
    QString title;    // the book's title; empty: named after its file
    QString author;   // empty: none known
    QString language; // an eSpeak NG language code such as "fr"; empty: none given
};

// A passage of a line that the book marks as written in another language (lang, xml:lang).
struct LanguageSpan {
    int start = 0;    // in the line's characters (UTF-16 units)
    int length = 0;
    QString language; // an eSpeak NG language code
};

} // namespace reader
