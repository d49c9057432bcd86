// The language the document is read in: where it comes from (the user's choice, the book, the
// passages a book marks, the script of the text) and what is read in it.

#include "Harness.h"
#include "speech/Languages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using fakes::Harness;
using fakes::SpokenCall;
using speech::LanguagePiece;

namespace {

// An empty language is the reading voice's own; the rows use it for English pieces.
LanguagePiece P(const char *text, const char *language = "")
{
    return {QString::fromUtf8(text), QString::fromLatin1(language)};
}

// Each span is a marked passage: a 0-based start, a length and a language code; {8, 7, "fr"} on
// "He said bonjour to her" covers "bonjour".
struct PiecesRow {
    const char *label;
    const char *text;
    QList<reader::LanguageSpan> spans;
    const char *reading;
    bool autoSwitch;
    QList<LanguagePiece> expected;
};

// A fault found later gets a row here.
TEST(LanguagePieces, Table)
{
    // Rows cover an empty line (one empty piece in the reading language), switching off (one whole
    // piece), scripts picking their voice, leading digits and marks joining the next word, a span
    // clipped at the line's end ({7, 99}), spans given out of order, and a French mark over
    // Cyrillic, which still goes to Russian.
    const PiecesRow rows[] = {
        {"an English line stays whole", "Hello, world 42.", {}, "", true, {P("Hello, world 42.")}},
        {"an empty line is one empty piece", "", {}, "fr", true, {P("", "fr")}},
        {"a French line is French", "Où est-il ? Ici.", {}, "fr", true, {P("Où est-il ? Ici.", "fr")}},
        {"Russian in an English line goes to the Russian voice", "Hello Привет мир, friend", {}, "", true,
         {P("Hello "), P("Привет мир, ", "ru"), P("friend")}},
        {"switching off leaves it to the reading voice", "Hello Привет мир, friend", {}, "", false,
         {P("Hello Привет мир, friend")}},
        {"Latin letters in a Russian book go to English", "Привет hello", {}, "ru", true,
         {P("Привет ", "ru"), P("hello")}},
        {"a regional code reads its own script", "Привет", {}, "ru-ru", true, {P("Привет", "ru-ru")}},
        {"Serbian reads both its scripts", "Здраво, zdravo", {}, "sr", true, {P("Здраво, zdravo", "sr")}},
        {"Greek", "In the beginning: Ἐν ἀρχῇ", {}, "", true, {P("In the beginning: "), P("Ἐν ἀρχῇ", "el")}},
        {"Hebrew", "בראשית", {}, "fr", true, {P("בראשית", "he")}},
        {"Arabic", "كتاب", {}, "", true, {P("كتاب", "ar")}},
        {"Devanagari", "नमस्ते", {}, "", true, {P("नमस्ते", "hi")}},
        {"Chinese", "中文", {}, "", true, {P("中文", "cmn")}},
        {"kana is Japanese", "ひらがな", {}, "", true, {P("ひらがな", "ja")}},
        {"a Japanese book reads its kanji and kana alike", "日本語とひらがな", {}, "ja", true, {P("日本語とひらがな", "ja")}},
        {"digits and marks before a word go with it", "1. Привет", {}, "", true, {P("1. Привет", "ru")}},
        {"a passage marked French in an English line", "He said bonjour to her", {{8, 7, QStringLiteral("fr")}}, "",
         true, {P("He said "), P("bonjour", "fr"), P(" to her")}},
        {"a passage marked English in a French book is English", "Il dit hello.", {{7, 5, QStringLiteral("en-GB")}},
         "fr", true, {P("Il dit ", "fr"), P("hello"), P(".", "fr")}},
        {"a mark past the line's end stops at it", "Il dit merci", {{7, 99, QStringLiteral("fr")}}, "", true,
         {P("Il dit "), P("merci", "fr")}},
        {"marks out of order are read in the line's order", "un two trois",
         {{7, 5, QStringLiteral("fr")}, {0, 2, QStringLiteral("fr")}}, "", true,
         {P("un", "fr"), P(" two "), P("trois", "fr")}},
        {"a Russian passage marked French is still read by a voice that can", "Да", {{0, 2, QStringLiteral("fr")}},
         "", true, {P("Да", "ru")}},
    };
    // Each row is split with its spans, reading language and switch setting, and must give exactly
    // its pieces.
    for (const PiecesRow &r : rows)
        EXPECT_EQ(speech::LanguagePieces(QString::fromUtf8(r.text), r.spans, QString::fromLatin1(r.reading), r.autoSwitch),
                  r.expected)
            << r.label;
}

TEST(FindLanguage, ByCodeOrEnglishName)
{
    const QList<platform::Language> languages = fakes::StandardLanguages();
    // The lookup ignores case and surrounding spaces and accepts an underscore before the region;
    // an unknown or empty answer gives "".
    const std::pair<const char *, const char *> rows[] = {
        {"fr", "fr"},          {"FR", "fr"},           {" French ", "fr"}, {"french", "fr"},
        {"French (Belgium)", "fr-be"}, {"fr_BE", "fr-be"}, {"Russian", "ru"}, {"English", "en"},
        {"klingon", ""},       {"", ""},
    };
    for (const auto &[answer, code] : rows)
        EXPECT_EQ(speech::FindLanguage(QString::fromUtf8(answer), languages), QString::fromLatin1(code)) << answer;
    EXPECT_EQ(speech::LanguageName(QStringLiteral("fr"), languages), QStringLiteral("French"));
    // An unknown code comes back as its name unchanged.
    EXPECT_EQ(speech::LanguageName(QStringLiteral("xx"), languages), QStringLiteral("xx"));
}

// ---- where the reading language comes from ---------------------------------------------------

struct SourceRow {
    const char *label;
    const char *chosen;
    bool chosenForThisDocument; // else remembered from an earlier run
    const char *book;
    const char *expected;
};

TEST(ReadingLanguage, TheUserChoiceOverTheBookOverEnglish)
{
    // An English book ("en-US") and codes no voice reads ("und", "x-none") all give "", the
    // voices' own English.
    const SourceRow rows[] = {
        {"a plain document is English", "", false, "", ""},
        {"the book's language", "", false, "fr", "fr"},
        {"the book's English is the voices' own", "", false, "en-US", ""},
        {"the user's choice for this book wins over it", "de", true, "fr", "de"},
        {"a remembered choice leaves a book that names its language alone", "de", false, "fr", "fr"},
        {"a remembered choice reads a document that names none", "fr", false, "", "fr"},
        {"a choice without a book", "fr", true, "", "fr"},
        {"a book's language no voice reads is English, with Velnor's rules", "", false, "und", ""},
        {"so is a private code", "", false, "x-none", ""},
    };
    for (const SourceRow &r : rows) {
        Harness h;
        h.v.speech.chosenLanguage = QString::fromLatin1(r.chosen);
        // Setting chosenFor to the current document marks the choice as made for it; otherwise it
        // counts as remembered from an earlier run.
        if (r.chosenForThisDocument)
            h.v.speech.chosenFor = h.v.speech.CurrentDocument();
        h.v.book.language = QString::fromLatin1(r.book);
        h.SetLines({QStringLiteral("Un mot")});
        // The line is read and the language of the last call is checked.
        h.v.MenuCommand(QStringLiteral("mnuLineRead"));
        ASSERT_FALSE(h.spoken().empty()) << r.label;
        EXPECT_EQ(h.spoken().back().text, QStringLiteral("Un mot")) << r.label;
        EXPECT_EQ(h.spoken().back().language, QString::fromLatin1(r.expected)) << r.label;
    }
}

// A book saved as text keeps its language; the user's choice for it must stay the choice for
// the same document under its new name, and no other choice may become one.
TEST(ReadingLanguage, AChoiceForTheDocumentFollowsItsSaveAs)
{
    const struct {
        const char *label;
        const char *chosenFor; // "this": the document as it was before the save; nullptr: none
        const char *expected;
    } rows[] = {
        {"chosen for this document: still the user's", "this", "de"},
        {"remembered from an earlier run: the book's own", nullptr, "fr"},
        {"chosen for another document: the book's own", "/elsewhere/other.txt", "fr"},
    };
    for (const auto &r : rows) {
        QTemporaryDir dir;
        Harness h;
        // The file lives in a temporary directory so the save writes a real file; the directory
        // goes when each row ends.
        h.v.files.fileName = dir.filePath(QStringLiteral("story.txt"));
        h.v.book.language = QStringLiteral("fr");
        h.v.speech.chosenLanguage = QStringLiteral("de");
        if (r.chosenFor)
            h.v.speech.chosenFor = qstrcmp(r.chosenFor, "this") == 0 ? h.v.speech.CurrentDocument()
                                                                      : QString::fromLatin1(r.chosenFor);
        h.SetLines({QStringLiteral("Un mot")});
        h.v.files.WriteDocumentFile(dir.filePath(QStringLiteral("story copy.txt")));
        // The name must have changed before the language read under it means anything.
        ASSERT_EQ(h.v.files.fileName, dir.filePath(QStringLiteral("story copy.txt"))) << r.label;
        // Cleared so back() is the call from reading the line.
        h.spoken().clear();
        h.v.MenuCommand(QStringLiteral("mnuLineRead"));
        ASSERT_FALSE(h.spoken().empty()) << r.label;
        EXPECT_EQ(h.spoken().back().language, QString::fromLatin1(r.expected)) << r.label;
    }
}

// ---- what is read in it ----------------------------------------------------------------------

TEST(ReadingLanguage, AMixedLineIsOneUtteranceInTwoVoices)
{
    Harness h;
    h.SetLines({QStringLiteral("Line 2 says Привет мир")});
    h.v.MenuCommand(QStringLiteral("mnuLineRead"));
    // The English part is spoken with the digit spaced out; the Russian part follows in its own
    // language.
    const std::vector<SpokenCall> expected = {
        {1, 3, QStringLiteral("Line  2  says")}, // Velnor's rules for English
        {1, 1, QStringLiteral("Привет мир"), QStringLiteral("ru")}, // follows without cutting it off
    };
    EXPECT_EQ(h.spoken(), expected);
}

TEST(ReadingLanguage, TheDocumentIsReadInItVelnorsOwnWordsStayEnglish)
{
    Harness h;
    h.v.book.language = QStringLiteral("fr");
    h.SetLines({QStringLiteral("Le 12 mai, à Paris.")});
    h.v.MenuCommand(QStringLiteral("mnuLineRead"));
    ASSERT_FALSE(h.spoken().empty());
    // The French line is sent as written with "fr", not respaced as the English line above was.
    EXPECT_EQ(h.spoken().back(), (SpokenCall{1, 3, QStringLiteral("Le 12 mai, à Paris."), QStringLiteral("fr")}))
        << "read as written, the engine's French deciding";
    h.spoken().clear();
    h.v.speech.SystemSay(QStringLiteral("Saving file."));
    h.v.speech.QuickSay(QStringLiteral("end of line"));
    // Velnor's own messages carry no language, even in a French book.
    for (const SpokenCall &c : h.spoken())
        EXPECT_EQ(c.language, QString()) << c.text.toStdString();
}

TEST(ReadingLanguage, CharactersPassedOverKeepTheirNamesLettersTheirLanguage)
{
    Harness h;
    h.v.book.language = QStringLiteral("fr");
    h.v.speech.SayCharacter(QStringLiteral(","));
    h.v.speech.SayCharacter(QStringLiteral("é"));
    // A mark is spoken by its English name with no language; a letter is sent as itself in the
    // book's language.
    const std::vector<SpokenCall> expected = {{1, 3, QStringLiteral("comma")}, {1, 3, QStringLiteral("é"), QStringLiteral("fr")}};
    EXPECT_EQ(h.spoken(), expected);
}

TEST(ReadingLanguage, ReadToMeReadsEachPartInItsLanguage)
{
    Harness h;
    h.SetLines({QStringLiteral("He wrote Привет.")});
    h.v.MenuCommand(QStringLiteral("mnuReadToMeStartStop"));
    // At most 50 ticks, so the test ends even if reading never stops.
    for (int tick = 0; h.v.reader.readingActive && tick < 50; ++tick)
        h.v.Timer1Tick();
    std::vector<SpokenCall> read;
    // Blank utterances are dropped so only the words read are compared.
    for (const SpokenCall &c : h.spoken())
        if (!c.text.trimmed().isEmpty())
            read.push_back(c);
    const std::vector<SpokenCall> expected = {
        {1, 3, QStringLiteral("starting to reed now.")},
        {1, 3, QStringLiteral("He wrote")},
        {1, 3, QStringLiteral("Привет."), QStringLiteral("ru")},
        {1, 3, QStringLiteral("stopping reeding now.")},
    };
    EXPECT_EQ(read, expected);
}

// ---- the Speech menu ---------------------------------------------------------------------------

struct MenuRow {
    const char *typed;
    const char *said;
    const char *chosen; // afterwards
};

TEST(ReadingLanguageCommand, ConfirmsKeepsOrRefuses)
{
    Harness h;
    // One harness for all rows, so each row starts from the previous one's choice: an empty answer
    // and an unknown one both keep French.
    const MenuRow rows[] = {
        {"French", "Reading language: French.", "fr"},
        {"", "Reading language: French.", "fr"},
        {"klingon", "I do not know the language klingon. The reading language stays French.", "fr"},
        {"ru", "Reading language: Russian.", "ru"},
        {"English", "Reading language: English.", "en"},
    };
    for (const MenuRow &r : rows) {
        h.spoken().clear();
        // The answer the fake window will give to the menu's input prompt.
        h.window.typed = {QString::fromUtf8(r.typed)};
        h.v.MenuCommand(QStringLiteral("mnuSpeechReadingLanguage"));
        ASSERT_FALSE(h.spoken().empty()) << r.typed;
        EXPECT_EQ(h.spoken().back().text, QString::fromUtf8(r.said)) << r.typed;
        EXPECT_EQ(h.spoken().back().language, QString()) << "Velnor's own words are English";
        EXPECT_EQ(h.v.speech.chosenLanguage, QString::fromLatin1(r.chosen)) << r.typed;
    }
    ASSERT_FALSE(h.window.inputPrompts.isEmpty());
    EXPECT_TRUE(h.window.inputPrompts.last().contains(QStringLiteral("French")));
}

TEST(AutoLanguageCommand, SaysAndMarksEachSwitch)
{
    Harness h;
    // Automatic switching starts on, with its menu item checked; each command toggles both and
    // says the new state.
    EXPECT_TRUE(h.v.speech.autoLanguage);
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuSpeechAutoLanguage"))) << "on from the start";
    h.v.MenuCommand(QStringLiteral("mnuSpeechAutoLanguage"));
    EXPECT_FALSE(h.v.speech.autoLanguage);
    EXPECT_EQ(h.spoken().back().text, QStringLiteral("automatic language switching is off"));
    EXPECT_FALSE(h.window.menuChecked.value(QStringLiteral("mnuSpeechAutoLanguage")));
    h.v.MenuCommand(QStringLiteral("mnuSpeechAutoLanguage"));
    EXPECT_TRUE(h.v.speech.autoLanguage);
    EXPECT_EQ(h.spoken().back().text, QStringLiteral("automatic language switching is awn"));
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuSpeechAutoLanguage")));
}

} // namespace
