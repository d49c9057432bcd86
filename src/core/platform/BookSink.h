#pragma once
// A whole book in one sound file with chapter marks (an M4B audiobook, an MP3 with ID3v2
// chapters): the recording voice hands it samples as it speaks, and the recorder marks where
// each chapter begins. Nothing of the book is written anywhere else first.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace platform {

// What players show of the book.
struct BookTags {
    QString title;    // album and title
    QString author;   // artist; empty: none
    QString genre;
    QString language; // ISO 639-2, such as "eng"
    QByteArray cover; // a JPEG or PNG image; empty: none
};

// What every book writer must provide.
// Begin, MarkChapter, Finish and Abandon come from the window's thread; Append from the engine's
// worker thread, one call at a time; Failed and Samples from either.
class BookSink {
public:
    virtual ~BookSink() = default;

    // Creates the book at path (the final name: the writer may work under another one until
    // Finish) with its tags. False when it cannot be created; Error() then says why.
    virtual bool Begin(const QString &path, const BookTags &tags) = 0;
    // Takes 16-bit mono samples at the rate the writer was made for; dropped after a failure.
    virtual void Append(const std::int16_t *samples, std::size_t count) = 0;
    // Samples taken so far.
    virtual std::int64_t Samples() const = 0;
    // A chapter titled title begins at the next sample appended. A mark where the one before
    // stands (that chapter got no sound) takes that one's place.
    virtual void MarkChapter(const QString &title) = 0;
    // True once writing has failed (a full disk): the book will not be finished.
    virtual bool Failed() const = 0;
    // Writes the rest, the chapters and the tags; the book is complete under its name once it
    // returns true. False: nothing is left under the name, nor any part of the book.
    virtual bool Finish() = 0;
    // Gives the book up: nothing is left of it.
    virtual void Abandon() = 0;
    // What went wrong, for the user; empty when nothing did.
    virtual QString Error() const = 0;
};

} // namespace platform
