// Chapter detection: headings in chapter phrase mode, verse references in scripture mode.
#include "Harness.h"
#include "reader/Chapters.h"

#include <gtest/gtest.h>

using fakes::Harness;

namespace {

// One row of the scripture-mode table. The field `read` is the text CheckChapterStart must return,
// and `chapter` is the chapterName it must leave behind. A null `chapter` means no chapter starts,
// and the name must then stay as it was preset.
struct VerseRow {
    const char *label;
    const char *line;
    // Selects the one-file-per-book rule. Under it, only chapter 1's first verse opens a chapter,
    // and the name is the book in full. Verse 1 of any later chapter keeps its reference
    // unstripped.
    bool oneFilePerBook;
    const char *read;    // the line as it is read
    const char *chapter; // the chapter name set, or nullptr when no chapter starts
};

TEST(CheckChapterStart, ScriptureModeTable)
{
    // Worked example: for "Genesis 1:1 In the beginning", the text before the colon loses its
    // blank and becomes "Genesis1". Because the verse is 1, a chapter starts and the line reads
    // "Genesis1, In the beginning". For a later verse such as "1:2", only the reference is
    // dropped. With one file per book, "Ps 101:1" counts as chapter 1, because the walk back from
    // the colon stops at the 0. A reference with no text after it, a non-digit verse, or a colon
    // with nothing usable before it leaves the line unchanged.
    const VerseRow rows[] = {
        {"verse 1 starts a chapter", "Genesis 1:1 In the beginning", false, "Genesis1, In the beginning", "Genesis1"},
        {"later verse loses its reference", "Genesis 1:2 And the earth", false, "And the earth", nullptr},
        {"two-digit verse", "Gen 3:16 For God", false, "For God", nullptr},
        {"chapter 2 verse 1", "Gen 2:1 Thus", false, "Gen2, Thus", "Gen2"},
        {"one file per book keeps chapter 2's reference", "Gen 2:1 Thus", true, "Gen 2:1 Thus", nullptr},
        {"one file per book, chapter 1: the file is the book's", "Gen 1:1 In", true, "Gen1, In", "Genesis"},
        {"no digit before the colon", "Note: see below", false, "Note: see below", nullptr},
        {"a time of day looks like a reference", "at 12:00 noon today", false, "noon today", nullptr},
        {"three-digit chapter", "Psalm 119:1 Blessed", false, "Psalm119, Blessed", "Psalm119"},
        {"chapter 119 is above 1", "Psalm 119:1 Blessed", true, "Psalm 119:1 Blessed", nullptr},
        {"chapter 10 is above 1", "Ps 10:1 x", true, "Ps 10:1 x", nullptr},
        {"the walk stops at a 0: chapter 1", "Ps 101:1 x", true, "Ps101, x", "Psalms"},
        {"the walk never takes the first character", "11:1 x", true, "11, x", "11"},
        {"line beginning with the chapter", "12:1 x", false, "12, x", "12"},
        {"blank after the colon", "Gen 1: 1 In", false, "Gen1, In", "Gen1"},
        {"blank before the colon", "Gen 1 :1 In", false, "Gen1, In", "Gen1"},
        {"colon first", ":1 x", false, ":1 x", nullptr},
        {"a blank alone before the colon", " :1 x", false, " :1 x", nullptr},
        {"reference without text", "Gen 1:1", false, "Gen 1:1", nullptr},
        {"reference with a trailing blank only", "Gen 1:1 ", false, "Gen 1:1 ", nullptr},
        {"verse number not a digit", "Gen 1:a b", false, "Gen 1:a b", nullptr},
        {"colon at the end", "Gen 1:", false, "Gen 1:", nullptr},
        {"no colon", "Plain text here", false, "Plain text here", nullptr},
    };
    // Each row gets a fresh Harness, because chapterStart is never cleared once set (see the test
    // further down). Sharing one would leak a start into later rows.
    for (const VerseRow &r : rows) {
        Harness h;
        reader::Chapters &c = h.v.chapters;
        // Turns on scripture mode, so verse references are looked for instead of a chapter phrase.
        c.verseFilterOn = true;
        c.oneFilePerBook = r.oneFilePerBook;
        // The name is preset so that a row where no chapter starts can prove the name was left
        // untouched.
        c.chapterName = QStringLiteral("before");
        EXPECT_EQ(c.CheckChapterStart(QString::fromUtf8(r.line)), QString::fromUtf8(r.read)) << r.label;
        EXPECT_EQ(c.chapterStart, r.chapter != nullptr) << r.label;
        EXPECT_EQ(c.chapterName, QString::fromUtf8(r.chapter ? r.chapter : "before")) << r.label;
    }
}

// The title a listener hears for a chapter: the heading as written, or scripture's book in full.
TEST(CheckChapterStart, TitleTable)
{
    // The spoken title expands known book abbreviations: "Ge" becomes "Genesis", "1Sm" becomes "1
    // Samuel" and "SSol" becomes "Song of Solomon". An unknown book such as "Enoch" stays as
    // written. The file name remains the reference's letters and digits. With one file per book,
    // it is the full book name with its blanks removed instead, as in "SongofSolomon".
    const struct {
        const char *label;
        bool verseFilter;
        bool oneFilePerBook;
        const char *line;
        const char *title;
        const char *name; // the file's chapter name
    } rows[] = {
        {"heading as it stands", false, false, "  Chapter 3. The Storm ", "Chapter 3. The Storm", "Chapter3"},
        {"KJV abbreviation", true, false, "Ge1:1 In the beginning", "Genesis 1", "Ge1"},
        {"numbered book", true, false, "1Sm3:1 And the child", "1 Samuel 3", "1Sm3"},
        {"book of several words", true, false, "SSol2:1 I am the rose", "Song of Solomon 2", "SSol2"},
        {"full name with a blank", true, false, "Genesis 12:1 Now the LORD", "Genesis 12", "Genesis12"},
        {"three-digit chapter", true, false, "Psa119:1 Blessed", "Psalms 119", "Psa119"},
        {"a book it does not know stays as written", true, false, "Enoch 2:1 x", "Enoch 2", "Enoch2"},
        {"one file per book: the book alone", true, true, "Ge1:1 In", "Genesis", "Genesis"},
        {"one file per book, several words", true, true, "SSol1:1 The song", "Song of Solomon", "SongofSolomon"},
        {"no book before the chapter", true, true, "11:1 x", "11", "11"},
    };
    for (const auto &r : rows) {
        Harness h;
        reader::Chapters &c = h.v.chapters;
        c.verseFilterOn = r.verseFilter;
        c.oneFilePerBook = r.oneFilePerBook;
        // The returned text is ignored here; only the fields the call sets are checked.
        c.CheckChapterStart(QString::fromUtf8(r.line));
        EXPECT_TRUE(c.chapterStart) << r.label;
        EXPECT_EQ(c.chapterTitle, QString::fromUtf8(r.title)) << r.label;
        EXPECT_EQ(c.chapterName, QString::fromUtf8(r.name)) << r.label;
    }
}

struct HeadingRow {
    const char *label;
    const char *phrase;
    const char *line;
    const char *chapter; // nullptr: not a heading
};

TEST(CheckChapterStart, ChapterPhraseModeTable)
{
    // In phrase mode, a heading must start the line, after any leading blanks, and must match case
    // exactly. The name is the phrase plus the following word, reduced to letters and digits, so
    // the comma in "My Book," disappears. The 30-character cut is taken before the blank is
    // removed: "Chapter " plus 22 digits is 30 characters, which leaves the 29-character name
    // "Chapter1234567890123456789012".
    const HeadingRow rows[] = {
        {"default phrase", "", "Chapter 3", "Chapter3"},
        {"case-sensitive", "", "chapter 3", nullptr},
        {"leading blanks", "", "   Chapter 3", "Chapter3"},
        {"the name ends after the chapter number", "", "Chapter 12 The Storm", "Chapter12"},
        {"the phrase alone", "", "Chapter", "Chapter"},
        {"not at the start", "", "The Chapter 3", nullptr},
        {"phrase with a comma", "My Book, Chapter", "My Book, Chapter 1 Begins", "MyBookChapter1"},
        {"phrase with blanks around it", "  Part  ", "Part IV: The End", "PartIV"},
        {"at most 30 characters", "", "Chapter 1234567890123456789012345678901234567890",
         "Chapter1234567890123456789012"},
        {"a phrase of blanks marks nothing", "   ", "Anything at all", nullptr},
    };
    for (const HeadingRow &r : rows) {
        Harness h;
        reader::Chapters &c = h.v.chapters;
        // An empty phrase takes the default "Chapter". A phrase of blanks is trimmed to nothing
        // and then matches no line.
        c.chapterPhrase = QString::fromUtf8(r.phrase);
        const QString line = QString::fromUtf8(r.line);
        // Phrase mode never rewrites the text, whether or not the line is a heading.
        EXPECT_EQ(c.CheckChapterStart(line), line) << r.label << ": a heading is read as it stands";
        EXPECT_EQ(c.chapterStart, r.chapter != nullptr) << r.label;
        // No name is preset here, so a non-heading must leave the name empty.
        EXPECT_EQ(c.chapterName, QString::fromUtf8(r.chapter ? r.chapter : "")) << r.label;
    }
}

TEST(CheckChapterStart, EmptyPhraseBecomesChapterAndStartIsNeverCleared)
{
    Harness h;
    reader::Chapters &c = h.v.chapters;
    // Calling with an empty phrase also stores the default back into chapterPhrase.
    c.CheckChapterStart(QStringLiteral("Chapter 3"));
    EXPECT_EQ(c.chapterPhrase, QStringLiteral("Chapter"));
    EXPECT_TRUE(c.chapterStart);
    // A later non-heading line neither clears chapterStart nor changes the name. Only the caller
    // can reset them.
    c.CheckChapterStart(QStringLiteral("Just text."));
    EXPECT_TRUE(c.chapterStart);
    EXPECT_EQ(c.chapterName, QStringLiteral("Chapter3"));
    // Even after switching to scripture mode, a later-verse line leaves the earlier start set.
    c.verseFilterOn = true;
    c.CheckChapterStart(QStringLiteral("Gen 1:2 More"));
    EXPECT_TRUE(c.chapterStart);
}

// The recorder names a file after the document when no chapter has named it.
TEST(NameUnnamedChapter, OnlyAChapterWithoutANameTakesTheOneGiven)
{
    // NameUnnamedChapter fills in the given name only when the chapter name is empty or all
    // blanks. A real chapter name is kept.
    const struct {
        const char *label;
        const char *found; // the chapter name found so far
        const char *expected;
    } rows[] = {
        {"no chapter found yet", "", "story.txt"},
        {"a name of blanks is none", "   ", "story.txt"},
        {"a chapter found keeps its name", "Chapter3", "Chapter3"},
    };
    for (const auto &r : rows) {
        Harness h;
        h.v.chapters.chapterName = QString::fromLatin1(r.found);
        h.v.chapters.NameUnnamedChapter(QStringLiteral("story.txt"));
        EXPECT_EQ(h.v.chapters.chapterName, QString::fromLatin1(r.expected)) << r.label;
    }
}

TEST(LettersAndDigits, Table)
{
    // Only ASCII letters and digits survive in these rows: "Ç", "-", "_", "!", ":" and blanks are
    // all dropped. An empty input gives an empty result.
    const std::pair<const char *, const char *> rows[] = {
        {"Gen 1:", "Gen1"}, {"Ça va", "ava"}, {"", ""}, {"a-Z_9!", "aZ9"}, {"Psalm 119:", "Psalm119"},
    };
    for (const auto &[in, out] : rows)
        EXPECT_EQ(reader::LettersAndDigits(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(VerseFilterCommand, FlipsSaysAndShowsTheState)
{
    Harness h;
    // One menu command flips the filter. It also speaks the new state, sets the menu caption
    // (capitalised "On" or "Off", unlike the spoken text) and sets the check mark.
    h.v.MenuCommand(QStringLiteral("mnuReadToMeVerseFilterOnOff"));
    EXPECT_TRUE(h.v.chapters.verseFilterOn);
    EXPECT_EQ(h.texts(), QStringList{QStringLiteral("Verse Filter is on")});
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuReadToMeVerseFilterOnOff")), QStringLiteral("Verse Filter is On"));
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuReadToMeVerseFilterOnOff")));
    // The command also gives an empty document its first line, so the count goes from 0 to 1.
    EXPECT_EQ(h.v.editor.lines.Count(), 1) << "an empty document gets its first line";

    // A second call flips everything back. The spoken text is checked with last() because the
    // first announcement is still in the list.
    h.v.MenuCommand(QStringLiteral("mnuReadToMeVerseFilterOnOff"));
    EXPECT_FALSE(h.v.chapters.verseFilterOn);
    EXPECT_EQ(h.texts().last(), QStringLiteral("Verse Filter is off"));
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuReadToMeVerseFilterOnOff")), QStringLiteral("Verse Filter is Off"));
    EXPECT_FALSE(h.window.menuChecked.value(QStringLiteral("mnuReadToMeVerseFilterOnOff")));
}

} // namespace
