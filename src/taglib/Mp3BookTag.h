#pragma once
// The ID3v2 tag of a book in one MP3 file: the book's tags and cover, a CHAP frame with its
// title per chapter and the ordered top-level CTOC that lists them, which players need to show
// the chapters at all.

#include "platform/BookSink.h"

#include <QString>
#include <vector>

namespace taglib {

struct BookChapter {
    QString title;
    unsigned int startMs = 0;
    unsigned int endMs = 0;
};

// Makes the book at bookPath: the tag, then the sound of soundPath (MP3 frames without a tag).
// The whole is written beside the book and takes its name once it reads back (ReplaceWithCopy);
// soundPath stays. False: nothing new is left at bookPath or beside it.
bool WriteMp3Book(const QString &soundPath, const QString &bookPath, const platform::BookTags &tags,
                  const std::vector<BookChapter> &chapters);

} // namespace taglib
