// Find, Find Next, Replace and Find Address.
#include "Harness.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fakes::Harness;

namespace {

// Tests the search commands through MenuCommand with scripted input: typed answers and yes/no
// answers are consumed in prompt order. Find asks for the text and searches without regard to case
// from the line after the current one, never wrapping, while Find Next reuses search.findText.
// Replace asks for confirmation, then for the find and replace text. Find Address builds its
// lookup from the loaded file on first use and matches only a line's first word.
QStringList TenLinesWithGen()
{
    QStringList l;
    for (int i = 1; i <= 10; ++i)
        l << QStringLiteral("line %1").arg(i);
    l[2] = QStringLiteral("GENESIS begins here");
    l[7] = QStringLiteral("and GEN again");
    return l;
}

TEST(Find, CaseIgnoredFromTheNextLineWithoutWrapping)
{
    Harness h;
    h.SetLines(TenLinesWithGen(), 5);
    h.window.typed = {QStringLiteral("gen")};
    h.v.MenuCommand(QStringLiteral("mnuEditFind"));
    EXPECT_EQ(h.v.editor.currentLine, 8);
    EXPECT_EQ(h.window.text2.text, QStringLiteral("and GEN again"));
    EXPECT_EQ(h.texts().mid(1), (QStringList{"Thank you.", "finding next", "Found it at line number 8"}));
    h.voices.spoken.clear();
    h.v.MenuCommand(QStringLiteral("mnuEditFindNext"));
    EXPECT_EQ(h.texts(), QStringList{"finding next"}) << "nothing more after line 8";
    EXPECT_EQ(h.v.editor.currentLine, 8);
}

TEST(Find, CancelledInputMakesFindNextSilent)
{
    Harness h;
    h.SetLines(TenLinesWithGen());
    // No typed answer cancels the input, leaving findText empty.
    h.v.MenuCommand(QStringLiteral("mnuEditFind"));
    EXPECT_TRUE(h.v.search.findText.isEmpty());
    EXPECT_EQ(h.texts().last(), QStringLiteral("Thank you."));
    h.voices.spoken.clear();
    h.v.MenuCommand(QStringLiteral("mnuEditFindNext"));
    EXPECT_TRUE(h.spoken().empty());
}

TEST(Find, UnicodeCaseIsIgnored)
{
    Harness h;
    // É and é must match, so the search folds case beyond ASCII.
    h.SetLines({QStringLiteral("start"), QStringLiteral("le CAFÉ noir")});
    h.v.search.findText = QStringLiteral("café");
    h.v.MenuCommand(QStringLiteral("mnuEditFindNext"));
    EXPECT_EQ(h.v.editor.currentLine, 2);
}

TEST(FindNext, SpeaksProgressEveryThousandLinesAndCtrlAborts)
{
    QStringList lines;
    for (int i = 1; i <= 2500; ++i)
        lines << QStringLiteral("nothing here %1").arg(i);
    {
        Harness h;
        h.SetLines(lines);
        h.v.search.findText = QStringLiteral("absent");
        h.v.MenuCommand(QStringLiteral("mnuEditFindNext"));
        EXPECT_EQ(h.texts(), (QStringList{"finding next", "Line 1000", "Line 2000"}));
        EXPECT_EQ(h.v.editor.currentLine, 1);
    }
    {
        Harness h;
        h.SetLines(lines);
        h.window.ctrlDown = true;
        h.v.search.findText = QStringLiteral("absent");
        h.v.MenuCommand(QStringLiteral("mnuEditFindNext"));
        EXPECT_EQ(h.texts(), (QStringList{"finding next", "Line 1000", "abort find operation"}));
    }
}

struct ReplaceRow {
    const char *label;
    QStringList lines;
    QString find, with;
    QStringList after;
    QString spoken; // the count message, or empty when nothing is said
};

TEST(Replace, ExactCaseLeftToRightCountedPerLine)
{
    // "the" inside "theme" is replaced too, giving "a ame", while "The" stays. The count is of
    // lines changed, so three replacements on one line say 1. Replacing "a" with "aa" does not
    // rescan inserted text, so banana becomes baanaanaa. An empty find changes nothing yet counts
    // the two non-empty lines.
    const ReplaceRow rows[] = {
        {"the by a", {"the theme of the day", "The"}, "the", "a", {"a ame of a day", "The"}, "1 items were found and replaced"},
        {"a by aa terminates", {"banana", "x"}, "a", "aa", {"baanaanaa", "x"}, "1 items were found and replaced"},
        {"empty find counts non-empty lines", {"one", "", "two"}, "", "z", {"one", "", "two"}, "2 items were found and replaced"},
        {"no match says nothing", {"one", "two"}, "zz", "y", {"one", "two"}, ""},
    };
    for (const ReplaceRow &r : rows) {
        Harness h;
        h.SetLines(r.lines);
        h.window.answers = {platform::AnswerYes};
        h.window.typed = {r.find, r.with};
        h.v.MenuCommand(QStringLiteral("mnuEditReplace"));
        EXPECT_EQ(h.Lines(), r.after) << r.label;
        EXPECT_EQ(h.texts().last(), r.spoken.isEmpty() ? QStringLiteral("Thank you.") : r.spoken) << r.label;
        // After replacing, the window shows the first line.
        EXPECT_EQ(h.window.text2.text, r.after.first()) << r.label;
    }
}

TEST(Replace, NoToTheQuestionAsksNothingMore)
{
    Harness h;
    h.SetLines({QStringLiteral("the")});
    h.window.answers = {platform::AnswerNo};
    h.v.MenuCommand(QStringLiteral("mnuEditReplace"));
    // Answering No ends the command before either input prompt.
    EXPECT_TRUE(h.window.inputPrompts.isEmpty());
    EXPECT_EQ(h.window.messages.at(0).text,
              QStringLiteral(" This is an automatic process and cannot be undone.  Do you want to perform a mass batch "
                             "search and replace? "));
}

// Loads a real file through Load so Find Address has a document to index, then clears speech so
// each test hears only its own command.
struct AddressHarness : Harness {
    QTemporaryDir dir;
    AddressHarness(const QByteArray &text) : Harness(false)
    {
        QFile f(dir.filePath(QStringLiteral("book.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        v.Load(dir.path(), f.fileName());
        voices.spoken.clear();
    }
};

TEST(FindAddress, FirstWordWholeAndCaseless)
{
    const struct {
        const char *label;
        QString answer;
        int line;
        bool notFound;
    } rows[] = {
        {"padded answer", "  gen1:3 ", 4, false},
        {"first line with that word wins", "Gen1:1", 1, false},
        {"indented line's first word", "GEN1:2", 3, false},
        {"a mention inside a line is not found", "gen1:9", 1, true},
        {"empty answer finds a line of spaces", "", 2, false},
        {"unknown", "rev22:21", 1, true},
    };
    for (const auto &r : rows) {
        AddressHarness h("Gen1:1 In the beginning\r\n   \r\n  gen1:2 And the earth\r\nGen1:3 And God said, as in gen1:9\r\n"
                         "Gen1:1 again\r\n");
        h.window.typed = {r.answer};
        h.v.MenuCommand(QStringLiteral("mnuEditFindAddress"));
        EXPECT_EQ(h.v.editor.currentLine, r.line) << r.label;
        // A fresh harness per row, so every row builds the lookup and announces it first.
        EXPECT_EQ(h.texts().first(), QStringLiteral("Preparing first use.")) << r.label;
        EXPECT_EQ(h.texts().last() == speech::SpeakableText(QStringLiteral("Address not found. This function requires "
                                                                           "the entire first word on the line, such as GEN1:1"),
                                                            false, false),
                  r.notFound)
            << r.label;
    }
}

TEST(FindAddress, BuiltOnceThenALookup)
{
    AddressHarness h("a1 x\r\nb2 y\r\nc3 z\r\n");
    h.window.typed = {QStringLiteral("b2"), QStringLiteral("c3")};
    h.v.MenuCommand(QStringLiteral("mnuEditFindAddress"));
    EXPECT_EQ(h.v.editor.currentLine, 2);
    h.voices.spoken.clear();
    h.v.MenuCommand(QStringLiteral("mnuEditFindAddress"));
    EXPECT_EQ(h.v.editor.currentLine, 3);
    // The lookup survives between commands, so the second search does not announce building it.
    EXPECT_FALSE(h.texts().contains(QStringLiteral("Preparing first use.")));
}

TEST(FindAddress, NothingLoadedFindsNothing)
{
    Harness h;
    h.SetLines({QStringLiteral("gen1:1 x"), QStringLiteral("two")}, 2);
    h.window.typed = {QStringLiteral("gen1:1")};
    h.v.MenuCommand(QStringLiteral("mnuEditFindAddress"));
    EXPECT_EQ(h.v.editor.currentLine, 1);
    EXPECT_TRUE(h.texts().last().startsWith(QStringLiteral("Address not found. ")));
}

} // namespace
