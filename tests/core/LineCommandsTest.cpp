// The Line menu on first, middle, last and only lines, with and without a begun block.
#include "Harness.h"

#include <gtest/gtest.h>

using fakes::Harness;

namespace {

// One row of the Line menu table: the command's item name, the starting lines and 1-based current
// line, the answer queued for its question, whether a block is begun, and the document, current
// line, boxes and last spoken text expected afterwards.
struct LineRow {
    const char *label;
    const char *item;
    QStringList lines;
    int line;
    int answer;
    bool block;
    QStringList after;
    int lineAfter;
    // These are the line above, the current line and the line below after the command, with empty
    // text past either end of the document.
    QStringList boxes; // Text1, Text2, Text3
    QString lastHeard;
};

TEST(LineCommands, Table)
{
    const LineRow rows[] = {
        {"clear the middle line", "mnuLineClear", {"a", "b", "c"}, 2, 6, false, {"a", "", "c"}, 2, {"a", "", "c"}, "Yes."},
        {"clear refused", "mnuLineClear", {"a", "b"}, 1, 7, false, {"a", "b"}, 1, {"", "a", "b"}, "Line was not cleared"},
        {"insert on line 1", "mnuLineInsert", {"a", "b"}, 1, 6, false, {"", "a", "b"}, 1, {"", "", "a"}, "Yes."},
        {"insert with a begun block", "mnuLineInsert", {"a", "b"}, 2, 6, true, {"a", "", "b"}, 2, {"a", "", "b"},
         "Line inserted block reset"},
        {"insert refused says only No.", "mnuLineInsert", {"a"}, 1, 7, true, {"a"}, 1, {"", "a", ""}, "No."},
        {"delete the first line", "mnuLineDelete", {"a", "b", "c"}, 1, 6, false, {"b", "c"}, 1, {"", "b", "c"}, "Yes."},
        {"delete the last line", "mnuLineDelete", {"a", "b", "c"}, 3, 6, false, {"a", "b"}, 2, {"a", "b", ""}, "Yes."},
        {"delete the only line", "mnuLineDelete", {"a"}, 1, 6, true, {}, 1, {"", "", ""}, "Line deleted block reset"},
        {"delete refused", "mnuLineDelete", {"a", "b"}, 2, 7, false, {"a", "b"}, 2, {"a", "b", ""}, "Line was not deleted"},
    };
    for (const LineRow &r : rows) {
        // A fresh harness for each row, so no document, answer or block carries over from one row
        // to the next.
        Harness h;
        h.SetLines(r.lines, r.line);
        if (r.block) {
            h.v.editor.blockStartLine = 1;
            h.v.editor.blockEndLine = 1;
        }
        h.window.answers = {r.answer};
        h.v.MenuCommand(QString::fromLatin1(r.item));
        EXPECT_EQ(h.Lines(), r.after) << r.label;
        EXPECT_EQ(h.v.editor.currentLine, r.lineAfter) << r.label;
        EXPECT_EQ((QStringList{h.window.text1.text, h.window.text2.text, h.window.text3.text}), r.boxes) << r.label;
        EXPECT_EQ(h.texts().last(), r.lastHeard) << r.label;
        // Only an accepted command is expected to reset the block start to 0, so the refused
        // insert row keeps its block unchecked.
        if (r.block && r.answer == 6) {
            EXPECT_EQ(h.v.editor.blockStartLine, 0) << r.label;
        }
    }
}

// The typing in the current-line box is stored before the question, and the clear then empties
// that line; the first message must be the clear question.
TEST(LineCommands, ClearStoresUnsavedTypingFirst)
{
    Harness h;
    h.SetLines({QStringLiteral("old"), QStringLiteral("next")});
    h.window.text2.SetText(QStringLiteral("typed but not stored"));
    h.window.answers = {platform::AnswerYes};
    h.v.MenuCommand(QStringLiteral("mnuLineClear"));
    EXPECT_EQ(h.Lines(), (QStringList{"", "next"}));
    EXPECT_EQ(h.window.messages.at(0).text, QStringLiteral("Do you want to clear this line?"));
}

TEST(LineCommands, ReadSpeaksTheLineAsTyped)
{
    Harness h;
    h.SetLines({QStringLiteral("stored")});
    h.window.text2.SetText(QStringLiteral("typed 42"));
    h.v.MenuCommand(QStringLiteral("mnuLineRead"));
    // Each digit is spoken on its own with two blanks between, as the speakable form gives it.
    EXPECT_EQ(h.texts(), QStringList{QStringLiteral("typed  4  2")});
    h.window.text2.SetText(QString());
    h.v.MenuCommand(QStringLiteral("mnuLineRead"));
    EXPECT_EQ(h.texts().last(), QString()) << "an empty line still cuts off speech";
}

} // namespace
