#pragma once
// Text of a marked-up book as it arrives, into the lines a listener hears: blanks collapsed,
// a line ended at every block, passages in another language and chapter starts kept by line.

#include "platform/BookReader.h"

#include <QHash>
#include <QString>
#include <QStringView>

namespace books {

class LineBuilder {
public:
    explicit LineBuilder(platform::Book &book) : book_(book) {}

    // The language the book is written in: passages in it need no span.
    void SetBaseLanguage(const QString &language) { base_ = language; }
    // Adds running text in a language (empty: the base one); runs of blanks become one.
    void Text(QStringView text, const QString &language = QString());
    // A blank between two words, unless the line is empty so far.
    void Space() { space_ = !line_.isEmpty(); }
    // Ends the line under way (a block ended); nothing happens when it is empty.
    void Break();
    // The line the next text goes into.
    int NextLine() const { return static_cast<int>(book_.lines.size()); }
    // The next line (or the one under way) starts a chapter.
    void MarkChapter() { chapter_ = true; }
    // Ends the book: the last line, and chapters in order without repeats.
    void Finish();

private:
    platform::Book &book_;
    QString base_;
    QString line_;
    bool space_ = false;
    bool chapter_ = false;
    std::vector<reader::LanguageSpan> spans_;
};

// A language code as eSpeak NG names languages: lower case, with "-" ("en_US" gives "en-us").
QString LanguageCode(const QString &tag);

} // namespace books
