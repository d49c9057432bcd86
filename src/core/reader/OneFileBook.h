#pragma once
// A recording made into one book file (M4B or MP3) instead of numbered files: begun with its
// tags, each chapter marked where its heading begins, and finished, or given up leaving nothing.

#include "platform/BookSink.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace reader {

class OneFileBook {
public:
    // The book, when set: the recording voice speaks into it. Null: numbered files are made.
    std::shared_ptr<platform::BookSink> sink;
    QString path;     // where the book is made
    QByteArray cover; // its cover, a JPEG or PNG image; empty: none

    // Whether the book is begun and neither finished nor given up.
    bool IsOpen() const { return open_; }
    // Begins the book at path (its folder made first) with its first chapter named after the
    // book; false when it cannot be begun.
    bool Begin(const platform::BookTags &tags);
    // A chapter begins with the next text recorded into the book.
    void BeginChapter() { markPending_ = true; }
    // Text is about to be recorded, after its breath: a chapter begun is marked here, where
    // its heading's first sound is, titled title.
    void BeforeText(const QString &title);
    // The reading has ended: the book is written with its chapters and tags; false when it
    // could not be, and then nothing of it is left.
    bool Finish();
    // A write failed: nothing of the book is left.
    void Abandon();

private:
    bool open_ = false;
    bool markPending_ = false; // a chapter begins with the next text recorded
};

} // namespace reader
