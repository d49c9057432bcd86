// Blocks, the copy buffer, the clipboard and automatic spacing.
#include "KeySim.h"
#include "files/TextReader.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>

using namespace fakes;

namespace {

// Writes the four block fields straight into the editor, skipping the Begin and End Block
// commands, so a row can set up a reversed or empty block without the swap and the speech those
// commands bring.
void SetBlock(Harness &h, int startLine, int startColumn, int endLine, int endColumn)
{
    h.v.editor.blockStartLine = startLine;
    h.v.editor.blockStartColumn = startColumn;
    h.v.editor.blockEndLine = endLine;
    h.v.editor.blockEndColumn = endColumn;
}

// Columns are 1-based and the block's end column is not taken: "line one" from column 3 to 6 gives
// "ne ", the characters at columns 3, 4 and 5.
const QStringList kFive = {"line one", "second line", "third", "fourth line", "five"};

TEST(Copy, TakesThePiecesOfTheBlock)
{
    // Each expected clipboard starts with "\r\n". In the second row, "second line" from column 4
    // gives "ond line", "third" comes whole, and "fourth line" up to column 3 gives "fo"; the
    // reversed row must give the same pieces.
    const struct {
        const char *label;
        int sl, sc, el, ec;
        QString clipboard;
    } rows[] = {
        {"one line, columns 3 to 6", 1, 3, 1, 6, "\r\nne "},
        {"line 2 column 4 to line 4 column 3", 2, 4, 4, 3, "\r\nond line\r\nthird\r\nfo"},
        {"reversed block put in order", 4, 3, 2, 4, "\r\nond line\r\nthird\r\nfo"},
        {"empty block copies an empty piece", 1, 1, 1, 1, "\r\n"},
    };
    // A fresh Harness for each row, so the clipboard preset to "old" and the spoken texts of one
    // row cannot leak into the next.
    for (const auto &r : rows) {
        Harness h;
        h.SetLines(kFive);
        h.window.clipboard = QStringLiteral("old");
        SetBlock(h, r.sl, r.sc, r.el, r.ec);
        h.v.MenuCommand(QStringLiteral("mnuEditCopy"));
        EXPECT_EQ(h.window.clipboard, r.clipboard) << r.label;
        EXPECT_EQ(h.texts(), (QStringList{"copy block", "Block is copied."})) << r.label;
        // Copy only reads the block; the text must stay exactly as loaded.
        EXPECT_EQ(h.Lines(), kFive) << r.label;
    }
}

// Unlike the explicit 1,1,1,1 block above, which copies "\r\n", the block a new Harness starts
// with makes Copy say nothing and leave "old" on the clipboard.
TEST(Copy, WithoutABlockIsSilentAndLeavesTheClipboard)
{
    Harness h;
    h.SetLines(kFive);
    h.window.clipboard = QStringLiteral("old");
    h.v.MenuCommand(QStringLiteral("mnuEditCopy"));
    EXPECT_TRUE(h.spoken().empty());
    EXPECT_EQ(h.window.clipboard, QStringLiteral("old"));
}

// The same block as the first Copy row speaks "ne", without the line break in front or the
// trailing space Copy kept, and leaves the copy buffer empty.
TEST(HearBlock, SpeaksWhatCopyTakes)
{
    Harness h;
    h.SetLines(kFive);
    SetBlock(h, 1, 3, 1, 6);
    h.v.MenuCommand(QStringLiteral("mnuEditHearBlock"));
    EXPECT_EQ(h.texts(), (QStringList{"hear block", "ne"}));
    EXPECT_TRUE(h.v.blocks.copyBuffer.isEmpty()) << "the copy buffer is not changed";
}

struct CutRow {
    const char *label;
    QString mode;
    QStringList lines;
    int sl, sc, el, ec;
    QStringList after;
};

// Cutting "cd" (columns 3 and 4) from "abcdef" leaves "ab" and "ef". Always joins them with a
// space; Line to Line and Never do not inside one line. Across two lines Line to Line adds the
// space: "abc" from column 3 to "def" column 2 gives "ab ef". A space that would lead the new line
// is not kept, so cutting "a" from "abc" gives "bc" even under Always.
TEST(Cut, JoinsTheRestByTheAutoSpaceMode)
{
    const CutRow rows[] = {
        {"one line, Line to Line joins directly", "Line to Line", {"abcdef"}, 1, 3, 1, 5, {"abef"}},
        {"one line, Always puts a space", "Always", {"abcdef"}, 1, 3, 1, 5, {"ab ef"}},
        {"one line, Never joins directly", "Never", {"abcdef"}, 1, 3, 1, 5, {"abef"}},
        {"two lines, Line to Line puts a space", "Line to Line", {"abc", "def", "x"}, 1, 3, 2, 2, {"ab ef", "x"}},
        {"two lines, Never joins directly", "Never", {"abc", "def"}, 1, 3, 2, 2, {"abef"}},
        {"leading spaces of the new line go", "Always", {"abc"}, 1, 1, 1, 2, {"bc"}},
        {"three lines to one", "Line to Line", {"one", "two", "three", "four"}, 1, 2, 3, 3, {"o ree", "four"}},
    };
    for (const CutRow &r : rows) {
        Harness h;
        h.SetLines(r.lines);
        h.v.blocks.autoSpaceMode = r.mode;
        SetBlock(h, r.sl, r.sc, r.el, r.ec);
        // The cut asks a question first; only this queued Yes lets it go on.
        h.window.answers = {platform::AnswerYes};
        h.v.MenuCommand(QStringLiteral("mnuEditCut"));
        EXPECT_EQ(h.Lines(), r.after) << r.label;
        // After the cut the caret is on the block's start line, and the edit box shows that line's
        // new text.
        EXPECT_EQ(h.v.editor.currentLine, r.sl) << r.label;
        EXPECT_EQ(h.window.text2.text, r.after.at(r.sl - 1)) << r.label;
        EXPECT_EQ(h.texts().last(), QStringLiteral("Block is deleted, but it's in the copy buffer.")) << r.label;
        // The block is reset to an empty block at the top, so a later Copy or Cut does not reuse
        // the old bounds.
        EXPECT_EQ(h.v.editor.blockStartLine, 1) << "empty block at the top";
        EXPECT_EQ(h.v.editor.blockEndColumn, 1);
    }
}

TEST(Cut, QuestionHasTwoSpacesBeforeEachNumberAndNoKeepsTheText)
{
    Harness h;
    h.SetLines(kFive);
    SetBlock(h, 3, 5, 4, 2);
    h.window.answers = {platform::AnswerNo};
    h.v.MenuCommand(QStringLiteral("mnuEditCut"));
    ASSERT_EQ(h.window.messages.size(), 1u);
    // Each number in the question has two spaces before it, as in "Line  3 position  5".
    EXPECT_EQ(h.window.messages[0].text, QStringLiteral("Cut Block from Line  3 position  5 to Line  4 position  2?"));
    EXPECT_EQ(h.Lines(), kFive);
    EXPECT_EQ(h.texts().first(), QStringLiteral("cut block"));
}

// Delete with the empty block at the top still asks to cut it; saying Yes puts the empty piece
// "\r\n" on the clipboard and drops the leading spaces of the first line.
TEST(Cut, DeleteKeyAfterACutAsksForTheEmptyBlockAtTheTop)
{
    Harness h;
    h.SetLines({QStringLiteral("  indented"), QStringLiteral("two")}, 2);
    SetBlock(h, 1, 1, 1, 1);
    h.window.answers = {platform::AnswerYes};
    Press(h, {editor::VkDelete});
    EXPECT_EQ(h.window.messages.at(0).text, QStringLiteral("Cut Block from Line  1 position  1 to Line  1 position  1?"));
    EXPECT_EQ(h.Lines(), (QStringList{"indented", "two"}));
    EXPECT_EQ(h.v.editor.currentLine, 1);
    EXPECT_EQ(h.window.clipboard, QStringLiteral("\r\n"));
}

TEST(Cut, DeleteKeyOverAPaintedBlockCutsIt)
{
    Harness h;
    h.SetLines({QStringLiteral("hello world")});
    // Painting two Right presses from column 1 marks "he", and Delete cuts it, leaving the caret
    // at column 1 of "llo world".
    ClickAt(h, 1);
    PaintWith(h, {{editor::VkRight}, {editor::VkRight}});
    Drain(h);
    h.window.answers = {platform::AnswerYes};
    Press(h, {editor::VkDelete});
    EXPECT_EQ(h.Lines(), QStringList{"llo world"});
    EXPECT_EQ(h.window.text2.text, QStringLiteral("llo world"));
    EXPECT_EQ(h.window.text2.Column(), 1);
}

struct PasteRow {
    const char *label;
    QString mode;
    QString clipboard;
    QStringList lines;
    int column;
    QStringList after;
};

// A line break at the start of the clipboard makes no empty first piece, so "\r\nXY" pastes like
// "XY". Line breaks may be "\r\n", "\n" or "\r". With several pieces, the first keeps its indent
// ("  one"), blank pieces between are dropped from the lines, and later pieces lose their leading
// spaces. In "ab cd" at column 4 Always adds a space only after "XY", since a blank is already
// before it.
TEST(PasteInsert, PiecesAndSpacingByMode)
{
    const PasteRow rows[] = {
        {"one piece mid-line, Line to Line adds nothing", "Line to Line", "\r\nXY", {"abcd"}, 3, {"abXYcd"}},
        {"one piece at the end, Always spaces both seams", "Always", "\r\nXY", {"abcd"}, 5, {"abcd XY "}},
        {"one piece at the end, Line to Line adds nothing", "Line to Line", "XY", {"abcd"}, 5, {"abcdXY"}},
        {"one piece, Never", "Never", "XY", {"abcd"}, 3, {"abXYcd"}},
        {"two pieces, Line to Line spaces both seams", "Line to Line", "one\r\ntwo", {"abcd"}, 3, {"ab one", "two cd"}},
        {"two pieces, Never", "Never", "one\ntwo", {"abcd"}, 3, {"abone", "twocd"}},
        {"three pieces mid-line", "Never", "one\rtwo\rthree", {"abcd"}, 3, {"abone", "two", "threecd"}},
        {"blank and indented lines", "Never", "\r\n  one\r\n\r\n   two\n\nthree", {"x"}, 2, {"x  one", "two", "three"}},
        {"existing blank kept, no extra", "Always", "XY", {"ab cd"}, 4, {"ab XY cd"}},
    };
    for (const PasteRow &r : rows) {
        Harness h;
        h.SetLines(r.lines);
        h.v.blocks.autoSpaceMode = r.mode;
        h.window.clipboard = r.clipboard;
        // The click sets the caret column where the pasted text goes in.
        ClickAt(h, r.column);
        h.window.answers = {platform::AnswerYes};
        h.v.MenuCommand(QStringLiteral("mnuEditPasteInsert"));
        EXPECT_EQ(h.Lines(), r.after) << r.label;
        EXPECT_EQ(h.texts().last(), QStringLiteral("Block inserted.")) << r.label;
        EXPECT_EQ(h.window.text2.text, r.after.first()) << r.label;
        EXPECT_EQ(h.v.editor.blockStartLine, 1) << r.label;
    }
}

// An empty clipboard is said twice, once in each wording, and the text and the block stay as they
// were.
TEST(PasteInsert, EmptyClipboardSaysSoTwice)
{
    Harness h;
    h.SetLines({QStringLiteral("abc")});
    h.window.clipboard.clear();
    h.v.MenuCommand(QStringLiteral("mnuEditPasteInsert"));
    EXPECT_EQ(h.texts(), (QStringList{"Nothing to paste.", "nothing to paste"}));
    EXPECT_EQ(h.Lines(), QStringList{"abc"});
    EXPECT_EQ(h.v.editor.blockStartLine, 1);
    EXPECT_EQ(h.v.editor.blockEndLine, 1);
}

// Answering No to the paste question leaves the text as it was and says the paste was aborted.
TEST(PasteInsert, NoToTheQuestionAborts)
{
    Harness h;
    h.SetLines({QStringLiteral("abc")});
    h.window.clipboard = QStringLiteral("XY");
    h.window.answers = {platform::AnswerNo};
    h.v.MenuCommand(QStringLiteral("mnuEditPasteInsert"));
    EXPECT_EQ(h.texts().last(), QStringLiteral("Paste operation aborted."));
    EXPECT_EQ(h.Lines(), QStringList{"abc"});
}

// After Shift+Insert the caret is back at column 3, in front of the pasted "XY".
TEST(PasteInsert, ShiftInsertPutsTheCaretBack)
{
    Harness h;
    h.SetLines({QStringLiteral("abcd")});
    h.window.clipboard = QStringLiteral("XY");
    ClickAt(h, 3);
    h.window.answers = {platform::AnswerYes};
    Press(h, {editor::VkInsert, editor::ShiftBit}, 0);
    EXPECT_EQ(h.Lines(), QStringList{"abXYcd"});
    EXPECT_EQ(h.window.text2.Column(), 3);
}

TEST(PasteInsert, WhilePaintingAsksWhetherToReplace)
{
    const struct {
        const char *label;
        int answer;
        QStringList after;
    } rows[] = {
        {"Yes replaces the painted text", platform::AnswerYes, {"hello XY"}},
        {"No pastes at the cursor", platform::AnswerNo, {"hello XYworld"}},
        {"Cancel changes nothing", platform::AnswerCancel, {"hello world"}},
    };
    for (const auto &r : rows) {
        Harness h;
        h.SetLines({QStringLiteral("hello world")});
        h.window.clipboard = QStringLiteral("XY");
        ClickAt(h, 7);
        // Shift and five Shift+Right from column 7 paint "world".
        Press(h, {editor::VkShift, editor::ShiftBit}, editor::ShiftBit);
        for (int i = 0; i < 5; ++i)
            Press(h, {editor::VkRight, editor::ShiftBit}, editor::ShiftBit);
        ClickAt(h, 7); // where the paste goes when nothing is replaced
        // Clicking again and selecting the five characters of "world" keeps the painted text while
        // the caret sits where a plain paste would go in.
        h.window.text2.SetSelection(6, 5);
        // The first Yes answers the paste question; the second answer goes to the three-button
        // question about replacing the painted text, which is why the checked message is the
        // second one.
        h.window.answers = {platform::AnswerYes, r.answer};
        h.v.MenuCommand(QStringLiteral("mnuEditPasteInsert"));
        EXPECT_EQ(h.Lines(), r.after) << r.label;
        EXPECT_EQ(h.window.messages.at(1).text,
                  QStringLiteral("Your block is active. Do you want me to replace its contents with your pasted material?"));
        EXPECT_EQ(h.window.messages.at(1).buttons, 3);
    }
}

// Column 9 of "    one two three" is the "t" of "two"; three painted characters are replaced by
// "2", and the line's indent goes too, giving "one 2 three". With an empty clipboard nothing is
// asked and the painted text stays.
TEST(PasteInsert, ShiftInsertWhilePaintingReplacesThePaintedTextInPlace)
{
    const struct {
        const char *label;
        QStringList lines;
        int column, painted;
        QString clipboard;
        QStringList after;
        bool asked;
    } rows[] = {
        {"an indented line", {"    one two three"}, 9, 3, "2", {"one 2 three"}, true},
        {"at column 1", {"hello world"}, 1, 5, "XY", {"XY world"}, true},
        {"at the end", {"hello world"}, 7, 5, "XY", {"hello XY"}, true},
        {"two pieces", {"abc def ghi"}, 5, 3, "1\r\n2", {"abc 1", "2 ghi"}, true},
        {"an empty clipboard deletes nothing", {"hello world"}, 1, 5, "", {"hello world"}, false},
    };
    for (const auto &r : rows) {
        Harness h;
        h.SetLines(r.lines);
        h.window.clipboard = r.clipboard;
        ClickAt(h, r.column);
        Press(h, {editor::VkShift, editor::ShiftBit}, editor::ShiftBit);
        for (int i = 0; i < r.painted; ++i)
            Press(h, {editor::VkRight, editor::ShiftBit}, editor::ShiftBit);
        h.window.answers = {platform::AnswerYes, platform::AnswerYes};
        Press(h, {editor::VkInsert, editor::ShiftBit}, editor::ShiftBit);
        EXPECT_EQ(h.Lines(), r.after) << r.label;
        EXPECT_EQ(h.window.text2.text, r.after.first()) << r.label;
        EXPECT_EQ(h.window.messages.size(), r.asked ? 2u : 0u) << r.label;
    }
}

TEST(BeginEndBlock, FirstBeginBlockSwapsWithTheUnsetEnd)
{
    Harness h;
    h.SetLines(kFive, 2);
    ClickAt(h, 4);
    h.v.MenuCommand(QStringLiteral("mnuEditBeginBlock"));
    EXPECT_EQ(h.texts(), QStringList{"Your block end was before your block start so I swapped them."});
    EXPECT_EQ(h.v.editor.blockStartLine, 0);
    EXPECT_EQ(h.v.editor.blockEndLine, 2);
    EXPECT_EQ(h.v.editor.blockEndColumn, 4);
}

TEST(BeginEndBlock, MarkedByMenuThenCopied)
{
    Harness h;
    h.SetLines(kFive, 2);
    SetBlock(h, 0, 0, 5, 1); // an end far below, so Begin Block does not swap
    ClickAt(h, 4);
    h.v.MenuCommand(QStringLiteral("mnuEditBeginBlock"));
    Press(h, {editor::VkDown});
    Press(h, {editor::VkDown});
    ClickAt(h, 3);
    h.voices.spoken.clear();
    h.v.MenuCommand(QStringLiteral("mnuEditEndBlock"));
    Drain(h);
    EXPECT_EQ(h.texts(), QStringList{"block set"});
    h.v.MenuCommand(QStringLiteral("mnuEditCopy"));
    EXPECT_EQ(h.window.clipboard, QStringLiteral("\r\nond line\r\nthird\r\nfo"));
}

// The end is marked at column 7, inside the trailing spaces of "abc    ". The block then reports
// "no block", both its columns become 7, and the caret goes back to the anchor column 5 set before
// Begin Block.
TEST(BeginEndBlock, EndBlockInTrailingSpacesCollapses)
{
    Harness h;
    h.SetLines({QStringLiteral("abc    ")});
    SetBlock(h, 0, 0, 1, 8);
    ClickAt(h, 5);
    h.v.editor.anchorCaretColumn = 5;
    h.v.MenuCommand(QStringLiteral("mnuEditBeginBlock"));
    ClickAt(h, 7);
    h.voices.spoken.clear();
    h.v.MenuCommand(QStringLiteral("mnuEditEndBlock"));
    Drain(h);
    EXPECT_EQ(h.texts(), QStringList{"no block"});
    EXPECT_EQ(h.v.editor.blockStartColumn, 7);
    EXPECT_EQ(h.v.editor.blockEndColumn, 7);
    EXPECT_EQ(h.window.text2.Column(), 5) << "caret back at the anchor";
}

TEST(AutoSpace, CommandsSetAndConfirm)
{
    const struct {
        const char *item;
        const char *mode;
    } rows[] = {{"mnuEditAutoSpaceAlways", "Always"},
                {"mnuEditAutoSpaceNever", "Never"},
                {"mnuEditAutoSpaceLineToLine", "Line to Line"}};
    for (const auto &r : rows) {
        Harness h;
        // Each auto-space command stores its mode's name as stored in autoSpaceMode and speaks it
        // after "Auto Space = ".
        h.v.MenuCommand(QString::fromLatin1(r.item));
        EXPECT_EQ(h.v.blocks.autoSpaceMode, QString::fromLatin1(r.mode));
        EXPECT_EQ(h.spoken().at(0).text,
                  speech::SpeakableText(QStringLiteral("Auto Space = ") + QString::fromLatin1(r.mode), false, false));
    }
}

// --- the bytes a save writes after a cut or a paste ----------------------------------------

QByteArray Saved(const Harness &h)
{
    // Writes the editor's lines in their own encoding into a memory buffer, so a row can compare
    // the exact bytes a save would produce, blank lines and line ends included.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    files::WriteLines(h.v.editor.lines, h.v.editor.lines.Encoding(), out);
    return out.data();
}

// Shift and then "painted" Shift+Right presses from the clicked column paint that many characters.
void Paint(Harness &h, int column, int painted)
{
    ClickAt(h, column);
    Press(h, {editor::VkShift, editor::ShiftBit}, editor::ShiftBit);
    for (int i = 0; i < painted; ++i)
        Press(h, {editor::VkRight, editor::ShiftBit}, editor::ShiftBit);
}

// Each row: a file, the line the user is on, what is done there, and the bytes saved.
struct SeamRow {
    const char *label;
    QByteArray file;
    int line;
    std::function<void(Harness &)> edit;
    QByteArray saved;
};

TEST(CutAndPaste, OnlyTheEditedLinesChangeWhenSaved)
{
    // Each helper returns a closure holding its arguments by value, so a row's edit runs later on
    // that row's own Harness.
    auto cut = [](int sl, int sc, int el, int ec) {
        return [=](Harness &h) {
            SetBlock(h, sl, sc, el, ec);
            h.window.answers = {platform::AnswerYes};
            h.v.MenuCommand(QStringLiteral("mnuEditCut"));
        };
    };
    auto paste = [](int column, const char *clipboard) {
        return [=](Harness &h) {
            h.window.clipboard = QString::fromLatin1(clipboard);
            ClickAt(h, column);
            h.window.answers = {platform::AnswerYes};
            h.v.MenuCommand(QStringLiteral("mnuEditPasteInsert"));
        };
    };
    auto pasteOver = [](int column, int painted, const char *clipboard) {
        return [=](Harness &h) {
            h.window.clipboard = QString::fromLatin1(clipboard);
            Paint(h, column, painted);
            // Two Yes answers: one to paste, one to replace the painted text.
            h.window.answers = {platform::AnswerYes, platform::AnswerYes};
            Press(h, {editor::VkInsert, editor::ShiftBit}, editor::ShiftBit);
        };
    };
    const QByteArray paras = "para one\n\npara two words\n\npara three\n";
    // A pasted "\r\n" is written with the file's "\n", blank lines inside pasted text are kept,
    // and those before or after it are not. In "a1 a2" to "b1 b2", columns 4 to 4 keep "a1 " and
    // "b2", and a space is added between them.
    const SeamRow rows[] = {
        {"a word cut from the middle paragraph", paras, 2, cut(2, 10, 2, 15), "para one\n\npara two \n\npara three\n"},
        {"a cut over two paragraphs takes the blank line inside it only", "a1 a2\r\n\r\nb1 b2\r\n\r\nc\r\n", 1,
         cut(1, 4, 2, 4), "a1  b2\r\n\r\nc\r\n"},
        {"a cut of the last line's end", "x\n\ny z\n", 2, cut(2, 2, 2, 4), "x\n\ny\n"},
        {"one pasted piece", paras, 2, paste(10, "new "), "para one\n\npara two new words\n\npara three\n"},
        {"pasted lines take the file's line end", paras, 2, paste(15, "X\r\nY"),
         "para one\n\npara two words X\nY \n\npara three\n"},
        {"a blank line inside pasted text is kept", paras, 1, paste(9, "P1\n\nP2"),
         "para one P1\n\nP2 \n\npara two words\n\npara three\n"},
        {"blank lines around pasted text are not", "a\r\n\r\nb\r\n", 1, paste(2, "\r\n\r\nP1\r\nP2\r\n\r\n"),
         "a P1\r\nP2 \r\n\r\nb\r\n"},
        {"a paste over a painted word", paras, 2, pasteOver(6, 3, "2"), "para one\n\npara 2 words\n\npara three\n"},
        {"two pieces over a painted word", paras, 2, pasteOver(6, 3, "A\r\n\r\n\r\nB"),
         "para one\n\npara A\n\n\nB words\n\npara three\n"},
    };
    for (const SeamRow &r : rows) {
        Harness h;
        // Load takes raw file bytes, and GoToLine puts the user on a counted line, so blank lines
        // keep their bytes without moving the line numbers.
        h.v.editor.lines.Load(r.file);
        h.v.editor.GoToLine(r.line);
        r.edit(h);
        EXPECT_EQ(Saved(h), r.saved) << r.label;
    }
}

TEST(CutAndPaste, PastedBlankLinesTakeNoPlaceAmongTheLines)
{
    Harness h;
    h.SetLines({QStringLiteral("ab")});
    h.v.blocks.autoSpaceMode = QStringLiteral("Never");
    h.window.clipboard = QStringLiteral("1\n\n2\r\n\r\n\r\n3");
    ClickAt(h, 2);
    h.window.answers = {platform::AnswerYes};
    h.v.MenuCommand(QStringLiteral("mnuEditPasteInsert"));
    // The lines hold only "a1", "2" and "3b", yet the saved bytes keep one blank line after "1"
    // and two after "2", all written with "\n".
    EXPECT_EQ(h.Lines(), (QStringList{"a1", "2", "3b"}));
    EXPECT_EQ(Saved(h), QByteArray("a1\n\n2\n\n\n3b\n"));
}

} // namespace
