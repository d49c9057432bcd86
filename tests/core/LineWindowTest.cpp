// The document, the three-line window and the cursor column.
#include "Harness.h"

#include <gtest/gtest.h>

using fakes::Harness;

namespace {

// StoreLine takes its line number by reference. A number past the end pads the document with empty
// lines, and a number below 1 is raised to 1, so "negative n" gives {"T"} with n 1.
TEST(StoreLine, GrowsReplacesAndRaisesTheLineNumber)
{
    const struct {
        const char *label;
        QStringList before;
        int n;
        QStringList after;
        int nAfter;
    } rows[] = {
        {"beyond the end grows with empty lines", {"a", "b"}, 5, {"a", "b", "", "", "T"}, 5},
        {"last line replaced", {"a", "b"}, 2, {"a", "T"}, 2},
        {"first of several", {"a", "b", "c"}, 1, {"T", "b", "c"}, 1},
        {"empty document, n 0", {}, 0, {"T"}, 1},
        {"negative n", {"a"}, -4, {"T"}, 1},
    };
    for (const auto &r : rows) {
        Harness h;
        for (const QString &l : r.before)
            h.v.editor.lines.Append(l);
        // A copy is needed because StoreLine writes the raised number back into it.
        int n = r.n;
        h.v.editor.StoreLine(QStringLiteral("T"), n);
        EXPECT_EQ(h.Lines(), r.after) << r.label;
        EXPECT_EQ(n, r.nAfter) << r.label;
    }
}

TEST(StoreLine, CurrentLineIsRaisedFromZero)
{
    Harness h;
    h.v.editor.StoreLine(QStringLiteral("T"), h.v.editor.currentLine);
    EXPECT_EQ(h.v.editor.currentLine, 1);
    EXPECT_EQ(h.Lines(), QStringList{QStringLiteral("T")});
}

// While reading is active, StoreLine changes neither the document nor the number.
TEST(StoreLine, InertWhileReading)
{
    Harness h;
    h.SetLines({QStringLiteral("a")});
    h.v.reader.readingActive = true;
    int n = 3;
    h.v.editor.StoreLine(QStringLiteral("T"), n);
    EXPECT_EQ(h.Lines(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(n, 3);
}

TEST(GoToLine, ClampsAndFillsTheThreeBoxes)
{
    const struct {
        const char *label;
        int lineCount;
        int target;
        int current;
        QString above, here, below;
    } rows[] = {
        {"0 shows line 1", 5, 0, 1, "", "L1", "L2"},
        {"count + 7 shows the last", 5, 12, 5, "L4", "L5", ""},
        {"middle", 5, 3, 3, "L2", "L3", "L4"},
        {"one-line document", 1, 1, 1, "", "L1", ""},
    };
    for (const auto &r : rows) {
        Harness h;
        QStringList lines;
        for (int i = 1; i <= r.lineCount; ++i)
            lines << QStringLiteral("L%1").arg(i);
        h.SetLines(lines);
        // The caret and typedWordStart are moved off zero first, so their reset can be seen.
        h.window.text2.SetSelection(1, 0);
        h.v.editor.typedWordStart = 4;
        h.v.editor.GoToLine(r.target);
        EXPECT_EQ(h.v.editor.currentLine, r.current) << r.label;
        EXPECT_EQ(h.window.text1.text, r.above) << r.label;
        EXPECT_EQ(h.window.text2.text, r.here) << r.label;
        EXPECT_EQ(h.window.text3.text, r.below) << r.label;
        EXPECT_EQ(h.window.text2.cursor, 0) << "caret at the start";
        EXPECT_EQ(h.v.editor.typedWordStart, 0);
    }
}

// With no lines, the current line stays 0 and the boxes keep what they showed; only typedWordStart
// is reset.
TEST(GoToLine, EmptyDocumentChangesNothingButTheTypedWordStart)
{
    Harness h;
    h.window.text1.text = QStringLiteral("one");
    h.window.text2.text = QStringLiteral("two");
    h.v.editor.typedWordStart = 3;
    h.v.editor.GoToLine(4);
    EXPECT_EQ(h.v.editor.currentLine, 0);
    EXPECT_EQ(h.window.text1.text, QStringLiteral("one"));
    EXPECT_EQ(h.window.text2.text, QStringLiteral("two"));
    EXPECT_EQ(h.v.editor.typedWordStart, 0);
}

TEST(MoveLines, StopsAtTheEnds)
{
    Harness h;
    h.SetLines({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 3);
    h.v.editor.MoveLines(-10);
    EXPECT_EQ(h.v.editor.currentLine, 1);
    h.v.editor.MoveLines(10);
    EXPECT_EQ(h.v.editor.currentLine, 3);
}

// CursorColumn gives the 1-based column of whichever selection end moved since its last call, so
// it keeps the previous selection; if nothing changed, it repeats its last answer.
TEST(CursorColumn, ReportsTheEndThatMovedLast)
{
    Harness h;
    h.SetLines({QStringLiteral("hello world")});
    auto &box = h.window.text2;
    box.SetSelection(2, 0); // caret at column 3
    EXPECT_EQ(h.v.editor.CursorColumn(), 3);
    // The selection now runs from 2 to 4 and its right end moved, so the column is 4 + 1 = 5.
    box.SetSelection(2, 2); // Shift+Right twice
    EXPECT_EQ(h.v.editor.CursorColumn(), 5);
    EXPECT_EQ(h.v.editor.CursorColumn(), 5) << "no change repeats the answer";

    box.SetSelection(6, 0); // caret at column 7
    EXPECT_EQ(h.v.editor.CursorColumn(), 7);
    // After a caret at 6, the selection runs from 4 to 6 and its left end moved, so the column is
    // 4 + 1 = 5.
    box.SetSelection(4, 2); // Shift+Left twice: the left end moved
    EXPECT_EQ(h.v.editor.CursorColumn(), 5);
    EXPECT_EQ(h.v.editor.CursorColumn(), 5);
}

TEST(EnsureFirstLine, OnlyAnEmptyDocumentTakesTheBox)
{
    Harness h;
    h.window.text2.text = QStringLiteral("typed");
    h.v.editor.EnsureFirstLine();
    EXPECT_EQ(h.Lines(), QStringList{QStringLiteral("typed")});
    EXPECT_EQ(h.v.editor.currentLine, 1);
    h.window.text2.text = QStringLiteral("other");
    h.v.editor.EnsureFirstLine();
    EXPECT_EQ(h.Lines(), QStringList{QStringLiteral("typed")});
}

} // namespace
