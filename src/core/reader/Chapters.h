#pragma once
// Chapter detection while reading: the headings a book's own outline marks, headings that begin
// with the chapter phrase, or, with the verse filter on, scripture lines whose verse references
// are taken out.

#include <QString>

class Velnor;

namespace reader {

// The text with every character removed that is not an ASCII letter or digit.
QString LettersAndDigits(const QString &text);
// The text with every character removed that is not a letter or digit of any script, or a
// combining mark after one.
QString UnicodeLettersAndDigits(const QString &text);
// A scripture book's full name for its name or abbreviation as texts write it ("Ge", "1Sm",
// "SSol"); a name it does not know comes back as given.
QString ScriptureBookName(const QString &book);

class Chapters {
public:
    explicit Chapters(Velnor &v) : v_(v) {}

    bool verseFilterOn = false;  // scripture mode
    bool chapterStart = false;   // the piece being prepared or spoken begins a chapter
    QString chapterName;         // the chapter last found, letters and digits only (empty:
                                 // the recorder names its file after the document)
    QString chapterTitle;        // the same chapter as a listener would say it ("Genesis 1")
    QString chapterPhrase;       // what every heading line begins with; empty means "Chapter"
    bool oneFilePerBook = false; // scripture mode: a sound file per book, not per chapter

    // The line to read for document line n, rewritten in scripture mode; sets chapterStart,
    // chapterName and chapterTitle when the line begins a chapter (and never clears
    // chapterStart). A line the book marks as a chapter's heading begins one as it stands.
    QString CheckChapterStart(const QString &line, int n = 0);

    // The chapter start found last has been acted on: the pieces after it begin no chapter
    // until CheckChapterStart finds the next one.
    void ClearChapterStart() { chapterStart = false; }
    // A chapter found with no name, or none found yet, takes name: the recorder's file is then
    // named after the document.
    void NameUnnamedChapter(const QString &name);

    // Read To Me > Verse Filter On/Off.
    void VerseFilterOnOff();
    // Sets the verse filter, says so (waiting until spoken when asked) and shows it on the menu.
    void SetVerseFilter(bool on, bool untilSpoken);
    // The menu shows the filter's state, silently.
    void MarkVerseFilterInMenu();

private:
    Velnor &v_;

    QString CheckHeading(const QString &line);
    QString CheckVerse(const QString &line);
};

} // namespace reader
