// The current-line box's keys as a table: what is heard, in which voice, and where the
// lines and the caret end up. Add a row for every key bug fixed.
#include "KeySim.h"

#include <gtest/gtest.h>

using namespace fakes;
using namespace editor;

namespace {

// Voice numbers the fake engine records; Heard turns 2 into "S:" and 1 into "M:".
constexpr int kMary = 1, kMike = 2;

// "M:" main voice, "S:" special voice, then the text given to the engine.
QStringList Heard(const Harness &h)
{
    // Any other voice is shown as "?:" so a call in an unexpected voice fails the comparison
    // visibly.
    QStringList out;
    for (const SpokenCall &c : h.voices.spoken)
        out << (c.voice == kMike ? QStringLiteral("S:") : c.voice == kMary ? QStringLiteral("M:") : QStringLiteral("?:")) +
                   c.text;
    return out;
}

QStringList Numbered(int count)
{
    QStringList l;
    for (int i = 1; i <= count; ++i)
        l << QStringLiteral("line %1").arg(i);
    return l;
}

// One key-table row: the document, the 1-based line and column where the caret is clicked, the
// keys, what is heard, and where the lines and caret end up; a column one past the last character
// is the line's end, as "abc" at column 4.
struct KeyRow {
    const char *label;
    QStringList lines;
    int line;
    int column;
    std::vector<Key> keys;
    QStringList heard;
    // An empty list here means the keys must leave the lines as they were.
    QStringList linesAfter; // empty: unchanged
    int lineAfter;
    int columnAfter;
    // autoSpace is copied into the blocks' auto-space mode; rows for "Always" and "Never" override
    // it.
    QString autoSpace = QStringLiteral("Line to Line");
    // answers are given to the fake window for questions the keys raise; the rows show 6 heard as
    // "Yes." and 7 as "No.".
    std::deque<int> answers = {};
};

// Lets gtest print a failing parameter as its label instead of the struct's bytes.
void PrintTo(const KeyRow &r, std::ostream *os) { *os << r.label; }

class KeyTable : public testing::TestWithParam<KeyRow> {};

TEST_P(KeyTable, HeardLinesAndCaret)
{
    const KeyRow &r = GetParam();
    Harness h;
    h.SetLines(r.lines, r.line);
    h.v.blocks.autoSpaceMode = r.autoSpace;
    h.window.answers = r.answers;
    // The caret is placed by a click so the row's column is where the box's caret stands when the
    // keys begin.
    ClickAt(h, r.column);
    // Cleared after the click so only what the keys say is compared.
    h.voices.spoken.clear();
    for (const Key &k : r.keys) {
        // Drain follows each key before the next one is pressed, as the painting tests also do
        // after their keys.
        Press(h, k, 0);
        Drain(h);
    }
    EXPECT_EQ(Heard(h), r.heard);
    EXPECT_EQ(h.Lines(), r.linesAfter.isEmpty() ? r.lines : r.linesAfter);
    EXPECT_EQ(h.v.editor.currentLine, r.lineAfter);
    EXPECT_EQ(h.window.text2.Column(), r.columnAfter);
    // Whatever the keys did, the box must end up showing the current line.
    EXPECT_EQ(h.window.text2.text, h.v.editor.lines.Line(h.v.editor.currentLine)) << "box shows the current line";
}

// Also used by the Typing tests that follow.
const Key kDown{VkDown}, kUp{VkUp}, kLeft{VkLeft}, kRight{VkRight}, kEnter{VkReturn}, kBack{VkBack};

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTable,
    testing::Values(
        KeyRow{"Down speaks the line reached", {"first", "second"}, 1, 1, {kDown}, {"M:", "M:second"}, {}, 2, 1},
        KeyRow{"Down from column 12 lands on column 12",
               {"abcdefghijklmnop", "twenty characters xx"}, 1, 12, {kDown}, {"M:", "M:twenty characters xx"}, {}, 2, 12},
        KeyRow{"Down onto a shorter line: caret at its end", {"abcdefghijklmnop", "short"}, 1, 12, {kDown},
               {"M:", "M:short"}, {}, 2, 6},
        KeyRow{"Up on line 1 stays and speaks it", {"only", "two"}, 1, 1, {kUp}, {"M:", "M:only"}, {}, 1, 1},
        KeyRow{"Page Down near the end stops on the last line", Numbered(3), 2, 1, {{VkNext}}, {"M:", "M:line  3"}, {}, 3, 1},
        KeyRow{"Page Up moves ten", Numbered(30), 25, 1, {{VkPrior}}, {"M:", "M:line  1  5"}, {}, 15, 1},
        KeyRow{"Ctrl+Page Down on fewer than 20 lines stays", Numbered(5), 2, 1, {{VkNext, CtrlBit}},
               {"M:", "M:line  2"}, {}, 2, 1},
        KeyRow{"Ctrl+Page Down on 100 lines moves 5", Numbered(100), 2, 1, {{VkNext, CtrlBit}}, {"M:", "M:line  7"}, {}, 7, 1},
        KeyRow{"Ctrl+Down is silent", Numbered(3), 1, 1, {{VkDown, CtrlBit}}, {"M:"}, {}, 2, 1},
        KeyRow{"Ctrl+Up is silent", Numbered(3), 2, 1, {{VkUp, CtrlBit}}, {"M:"}, {}, 1, 1},
        KeyRow{"Ctrl+End goes to the last line; the box then puts the caret at its end", Numbered(4), 1, 1,
               {{VkEnd, CtrlBit}}, {"M:", "M:line  4"}, {}, 4, 7},
        KeyRow{"Ctrl+Home goes to line 1", Numbered(4), 3, 1, {{VkHome, CtrlBit}}, {"M:", "M:line  1"}, {}, 1, 1},
        KeyRow{"Ctrl+Enter says the line", {"say me"}, 1, 3, {{VkReturn, CtrlBit}}, {"M:say me"}, {}, 1, 3},
        KeyRow{"Right before the last character: end of line", {"abc", "next"}, 1, 3, {kRight}, {"M:end of line"}, {}, 1, 4},
        KeyRow{"Right at the end of a line: down a line", {"abc", "next"}, 1, 4, {kRight}, {"M:down uh line"}, {}, 2, 1},
        KeyRow{"Right at the end of the last line: nothing audible", {"abc"}, 1, 4, {kRight}, {"M:"}, {}, 1, 4},
        KeyRow{"Right speaks the character it reaches, spaces named", {"a b"}, 1, 1, {kRight}, {"M:space"}, {}, 1, 2},
        KeyRow{"Left speaks the character it reaches", {"a.c"}, 1, 3, {kLeft}, {"M:dot"}, {}, 1, 2},
        KeyRow{"Right onto a comma names it", {"a,b"}, 1, 1, {kRight}, {"M:comma"}, {}, 1, 2},
        KeyRow{"Left onto a bracket names it", {"a[b"}, 1, 3, {kLeft}, {"M:left bracket"}, {}, 1, 2},
        KeyRow{"Left at column 1 of line 3: up a line, caret at the end", {"one", "second", "three"}, 3, 1, {kLeft},
               {"M:up uh line"}, {}, 2, 7},
        KeyRow{"Left at column 1 of line 1 speaks the first character", {"xyz"}, 1, 1, {kLeft}, {"M:x"}, {}, 1, 1},
        KeyRow{"Ctrl+Left at column 1: start of line", {"one two"}, 1, 1, {{VkLeft, CtrlBit}}, {"M:start of line"}, {}, 1, 1},
        KeyRow{"Ctrl+Left inside a word speaks the part before the caret", {"one two"}, 1, 7, {{VkLeft, CtrlBit}},
               {"M:tw"}, {}, 1, 5},
        KeyRow{"Ctrl+Left at the start of a word speaks the previous word", {"one two"}, 1, 5, {{VkLeft, CtrlBit}},
               {"M:one"}, {}, 1, 1},
        KeyRow{"Ctrl+Right speaks the next word", {"one two three"}, 1, 1, {{VkRight, CtrlBit}}, {"M:two"}, {}, 1, 5},
        KeyRow{"Ctrl+Right with no space after: end of line", {"word"}, 1, 1, {{VkRight, CtrlBit}}, {"M:end of line"}, {}, 1, 5},
        KeyRow{"Ctrl+Alt+Right as Ctrl+Right", {"one two three"}, 1, 1, {{VkRight, CtrlBit | AltBit}}, {"M:two"}, {}, 1, 5},
        KeyRow{"Enter at column 1 moves the whole line down, trimmed", {"  moved  "}, 1, 1, {kEnter}, {"M:moved"},
               {"", "moved"}, 2, 1},
        KeyRow{"Enter at the end, the caret put there and nothing typed: no word, an empty line", {"hello"}, 1, 6,
               {kEnter}, {"M:"},
               {"hello", ""}, 2, 1},
        KeyRow{"Enter just before the space", {"ab cd"}, 1, 3, {kEnter}, {"M:", "M:cd"}, {"ab", "cd"}, 2, 1},
        KeyRow{"Enter just after the space keeps it on the first line", {"ab cd"}, 1, 4, {kEnter}, {"M:", "M:cd"},
               {"ab ", "cd"}, 2, 1},
        KeyRow{"Backspace at column 1 of line 1 joins nothing", {"first", "second"}, 1, 1, {kBack}, {"M:first"}, {}, 1, 1},
        KeyRow{"Backspace joins with one space where there were two", {"abc ", " def"}, 2, 1, {kBack},
               {"M:abc def"}, {"abc def"}, 1, 5},
        KeyRow{"Backspace joins with a space where there was none", {"abc", "def"}, 2, 1, {kBack}, {"M:abc def"},
               {"abc def"}, 1, 4},
        KeyRow{"Backspace joins in Always as in Line to Line", {"abc", "def"}, 2, 1, {kBack}, {"M:abc def"}, {"abc def"},
               1, 4, QStringLiteral("Always")},
        KeyRow{"Backspace at column 2 removes the character and joins", {"abc", "xdef"}, 2, 2, {kBack},
               {"M:abc def"}, {"abc def"}, 1, 4},
        KeyRow{"Backspace in Never joins as they are", {"abc", "def"}, 2, 1, {kBack}, {"M:abcdef"}, {"abcdef"}, 1, 4,
               QStringLiteral("Never")},
        KeyRow{"Backspace in Never asks to trim; No keeps the spaces",
               {"", "  def"}, 2, 1, {kBack},
               {"M:Would you like me to trim the spaces off the start of this line? Y for yes, N for know. ", "M:No.",
                "M:def"},
               {"  def"}, 1, 1, QStringLiteral("Never"), {7}},
        KeyRow{"Backspace in Never asks to trim; Yes trims", {"", "  def"}, 2, 1, {kBack},
               {"M:Would you like me to trim the spaces off the start of this line? Y for yes, N for know. ", "M:Yes.",
                "M:def"},
               {"def"}, 1, 1, QStringLiteral("Never"), {6}},
        KeyRow{"Delete with no block leaves the line exactly as it was", {"hello"}, 1, 2, {{VkDelete}}, {}, {}, 1, 2},
        KeyRow{"Home and End move silently", {"hello"}, 1, 3, {{VkEnd}, {VkHome}}, {}, {}, 1, 1}),
    [](const testing::TestParamInfo<KeyRow> &info) { return "row" + std::to_string(info.index); });

TEST(Typing, WordsAreEchoedWithTheirMark)
{
    Harness h;
    TypeText(h, QStringLiteral("hello world, "));
    // The comma ends "world" and is said with it; the space after it then ends an empty word,
    // heard as an empty utterance.
    EXPECT_EQ(Heard(h), (QStringList{"M:hello", "M:world,", "M:"}));
    EXPECT_EQ(h.window.text2.text, QStringLiteral("hello world, "));
}

TEST(Typing, EveryWordEndingKeySpeaks)
{
    const struct {
        const char *typed;
        const char *heard;
    } rows[] = {{"wait;", "wait;"}, {"what?", "what?"}, {"yes!", "yes!"}, {"note:", "note:"}, {"end.", "end."}};
    for (const auto &r : rows) {
        Harness h;
        TypeText(h, QString::fromLatin1(r.typed));
        EXPECT_EQ(Heard(h), QStringList{QStringLiteral("M:") + QString::fromLatin1(r.heard)}) << r.typed;
    }
}

// Enter between the two words makes two lines; Up after typing "def" must find it already stored
// in the line list.
TEST(Typing, StoredBeforeMovingAway)
{
    Harness h;
    TypeText(h, QStringLiteral("abc"));
    Press(h, kEnter);
    TypeText(h, QStringLiteral("def"));
    Press(h, kUp);
    EXPECT_EQ(h.Lines(), (QStringList{"abc", "def"}));
    EXPECT_EQ(h.v.editor.currentLine, 1);
}

TEST(Typing, EnterResetsABegunBlock)
{
    Harness h;
    h.SetLines({QStringLiteral("one two")});
    h.v.editor.blockStartLine = 1;
    h.v.editor.blockEndLine = 1;
    ClickAt(h, 4);
    h.voices.spoken.clear();
    Press(h, kEnter);
    EXPECT_EQ(h.v.editor.blockStartLine, 0);
    EXPECT_TRUE(Heard(h).contains(QStringLiteral("M:Line inserted Block reset")));
}

// A caret moved by a key or the mouse, not by typing, starts the word being typed where it
// stands: the echo is of the word typed, never of the text the caret moved over.
TEST(Typing, TheEchoIsOfTheWordTypedWhereTheCaretWasMoved)
{
    // kShiftAlone is the Shift key itself with the shift bit, a key that moves nothing.
    const Key kEnd{VkEnd}, kShiftAlone{VkShift, ShiftBit};
    const struct {
        const char *label;
        QStringList lines;
        int line;
        int column;
        // A move with vk -1 is a click, and its shift field then holds the column clicked.
        std::vector<Key> moves; // -1 as vk: a click at the column in shift
        const char *typed;
        const char *heard; // what the last word-ending key says
    } rows[] = {
        {"End, then a word", {"Now it came "}, 1, 1, {kEnd}, "big ", "M:big"},
        {"Right into the line", {"Now it came"}, 1, 1, {kRight, kRight, kRight, kRight}, "so ", "M:so"},
        {"Ctrl+Right to the next word", {"Now it came"}, 1, 1, {{VkRight, CtrlBit}}, "so ", "M:so"},
        {"Ctrl+Left back a word", {"Now it came"}, 1, 12, {{VkLeft, CtrlBit}}, "so ", "M:so"},
        {"Down onto a line at column 5", {"abcdefgh", "Now it came"}, 1, 5, {kDown}, "so ", "M:so"},
        {"a click inside the line", {"Now it came"}, 1, 1, {{-1, 5}}, "so ", "M:so"},
        {"a word typed, the caret moved back into it", {"Now"}, 1, 4, {kLeft}, "w,", "M:w,"},
        // Typing and keys that move nothing keep the word together.
        {"Shift alone inside a word", {"hel"}, 1, 4, {kShiftAlone}, "Lo ", "M:hel Lo"},
        {"Backspace while typing", {"hellp"}, 1, 6, {kBack}, "o ", "M:hello"},
        {"a click where the caret already is", {"hel"}, 1, 4, {{-1, 4}}, "lo ", "M:hello"},
    };
    for (const auto &r : rows) {
        Harness h;
        h.SetLines(r.lines, r.line);
        ClickAt(h, r.column);
        // Every row begins as though the word had started at the start of the line, so moves that
        // shift the word's start show up in the echo: after End, "big " is heard alone, not the
        // line before it.
        h.v.editor.typedWordStart = 0; // the word began at the start of the line
        for (const Key &k : r.moves) {
            if (k.vk < 0)
                ClickAt(h, k.shift);
            else
                Press(h, k, 0);
        }
        TypeText(h, QString::fromLatin1(r.typed));
        // ASSERT stops the row before last() would be called on an empty list.
        ASSERT_FALSE(Heard(h).isEmpty()) << r.label;
        EXPECT_EQ(Heard(h).last(), QString::fromLatin1(r.heard)) << r.label;
    }
}

TEST(Typing, EnterSpeaksTheWordTypedSinceTheCaretWasPut)
{
    const struct {
        // For the empty line no lines are set and nothing is clicked, so the row types into a new
        // document.
        const char *line; // empty: a new document
        int column;
        std::vector<Key> moves;
        const char *typed;
        QStringList heard;
    } rows[] = {
        {"", 1, {}, "hello", {"M:hello"}},
        {"Now it came ", 1, {{VkEnd}}, "big", {"M:big"}},
        {"one two", 5, {}, "x", {"M:x", "M:two"}},
    };
    for (const auto &r : rows) {
        Harness h;
        // Tests the first character, so the empty string skips the setup.
        if (*r.line) {
            h.SetLines({QString::fromLatin1(r.line)});
            ClickAt(h, r.column);
        }
        for (const Key &k : r.moves)
            Press(h, k, 0);
        TypeText(h, QString::fromLatin1(r.typed));
        // Cleared after typing so only what Enter says is compared.
        h.voices.spoken.clear();
        Press(h, kEnter, 0);
        EXPECT_EQ(Heard(h), r.heard) << r.line;
    }
}

TEST(Painting, AMarkTheEngineWouldNotSayIsNamed)
{
    Harness h;
    h.SetLines({QStringLiteral("yes, no")});
    // Column 4 of "yes, no" is the comma, so one painted step covers it and it is named in the
    // special voice.
    ClickAt(h, 4);
    h.voices.spoken.clear();
    Press(h, {VkShift, ShiftBit}, ShiftBit);
    Press(h, {VkRight, ShiftBit}, ShiftBit);
    Drain(h);
    EXPECT_EQ(Heard(h), QStringList{"S:Selecting comma"});
}

TEST(Typing, WithSpellingOnTheLetterAIsSpelledAsALetter)
{
    Harness h;
    // The menu command toggles spelling; the ASSERT confirms it came on before the echo is
    // checked.
    h.v.MenuCommand(QStringLiteral("mnuSpellingOnOff")); // F7
    ASSERT_TRUE(h.v.pronunciation.spellingOn);
    h.voices.spoken.clear();
    TypeText(h, QStringLiteral("Cat a "));
    EXPECT_EQ(Heard(h), (QStringList{"M:Capitl C eigh t", "M:eigh"}));
}

TEST(Painting, FirstStepSelectingThenNewBlockNotThenBlockSet)
{
    Harness h;
    h.SetLines({QStringLiteral("hello world")});
    // From column 5 of "hello world" one step paints "o" and the caret goes to 6; Left then undoes
    // it, heard as "new block o Not?", and two more steps cross the blank, which is named "space".
    ClickAt(h, 5);
    h.voices.spoken.clear();
    Press(h, {VkShift, ShiftBit}, ShiftBit);
    Press(h, {VkRight, ShiftBit}, ShiftBit);
    Drain(h);
    EXPECT_EQ(Heard(h), QStringList{"S:Selecting o"});
    EXPECT_EQ(h.v.editor.CursorColumn(), 6);
    Press(h, {VkLeft, ShiftBit}, ShiftBit);
    Drain(h);
    EXPECT_EQ(Heard(h).last(), QStringLiteral("S:new block o Not?"));
    Press(h, {VkRight, ShiftBit}, ShiftBit);
    Press(h, {VkRight, ShiftBit}, ShiftBit);
    Drain(h);
    EXPECT_EQ(Heard(h).last(), QStringLiteral("S:space")) << "painting over the blank names it";
    h.v.keyboard.KeyUp(VkShift, 0);
    Drain(h);
    EXPECT_EQ(Heard(h).last(), QStringLiteral("S:block set"));
    EXPECT_EQ(h.v.editor.blockStartLine, 1);
    EXPECT_EQ(h.v.editor.blockStartColumn, 5);
    EXPECT_EQ(h.v.editor.blockEndLine, 1);
    EXPECT_EQ(h.v.editor.blockEndColumn, 7);
    EXPECT_FALSE(h.v.keyboard.Selecting());
}

TEST(Painting, LeftwardsTheCursorIsTheLeftEnd)
{
    Harness h;
    h.SetLines({QStringLiteral("hello world")});
    // Painting two steps left from column 7 leaves the end at 5 and the start at 7 until
    // NormaliseBlock puts them in order.
    ClickAt(h, 7);
    PaintWith(h, {{VkLeft}, {VkLeft}});
    Drain(h);
    EXPECT_EQ(h.v.editor.blockEndColumn, 5);
    EXPECT_EQ(h.v.editor.blockStartColumn, 7) << "kept as painted; put in order by the block commands";
    h.v.blocks.NormaliseBlock();
    EXPECT_EQ(h.v.editor.blockStartColumn, 5);
    EXPECT_EQ(h.v.editor.blockEndColumn, 7);
}

TEST(Painting, ReleasingShiftWithoutPaintingRunsNoEndBlock)
{
    Harness h;
    h.SetLines({QStringLiteral("hello")});
    // Shift pressed and released with nothing painted: nothing is said and no block end is set.
    Press(h, {VkShift, ShiftBit}, ShiftBit);
    h.v.keyboard.KeyUp(VkShift, 0);
    Drain(h);
    EXPECT_TRUE(h.voices.spoken.empty());
    EXPECT_EQ(h.v.editor.blockEndLine, 0);
}

TEST(Painting, ShiftDownPaintsLinesInTheSpecialVoice)
{
    Harness h;
    h.SetLines({QStringLiteral("first"), QStringLiteral("second")});
    ClickAt(h, 3);
    h.voices.spoken.clear();
    Press(h, {VkShift, ShiftBit}, ShiftBit);
    Press(h, {VkDown, ShiftBit}, ShiftBit);
    Drain(h);
    EXPECT_EQ(Heard(h), (QStringList{"M:first", "S:Selecting down uh line"}));
    EXPECT_EQ(h.v.editor.currentLine, 2);
    EXPECT_EQ(h.window.text2.Column(), 3);
    h.v.keyboard.KeyUp(VkShift, 0);
    Drain(h);
    EXPECT_EQ(Heard(h).last(), QStringLiteral("S:block set"));
    EXPECT_EQ(h.v.editor.blockStartLine, 1);
    EXPECT_EQ(h.v.editor.blockEndLine, 2);
}

TEST(Painting, CtrlShiftRightPaintsToTheNextSpace)
{
    Harness h;
    h.SetLines({QStringLiteral("one two three")});
    ClickAt(h, 1);
    h.voices.spoken.clear();
    Press(h, {VkShift, ShiftBit}, ShiftBit);
    // Ctrl+Shift+Right from column 1 of "one two three" paints up to the next space, so only "one"
    // is selected.
    Press(h, {VkRight, ShiftBit | CtrlBit}, ShiftBit);
    Drain(h);
    EXPECT_EQ(Heard(h), QStringList{"S:Selecting one"});
}

TEST(CursorColumnTracking, ReportsTheMovingEndWhilePainting)
{
    Harness h;
    h.SetLines({QStringLiteral("hello world")});
    ClickAt(h, 3);
    Press(h, {VkShift, ShiftBit}, ShiftBit);
    Press(h, {VkRight, ShiftBit}, ShiftBit);
    Press(h, {VkRight, ShiftBit}, ShiftBit);
    // Two painted steps from column 3 leave cursorColumn at 5, the moving end.
    EXPECT_EQ(h.v.editor.cursorColumn, 5);
}

} // namespace

// A display key is posted as the Qt key that gives its code: each code's key gives it back.
TEST(VirtualKeys, EachCodesQtKeyGivesTheCodeBack)
{
    // Counts codes with a Qt key, so the check below can catch a mapping that covers almost
    // nothing.
    int mapped = 0;
    for (int vk = 1; vk < 256; ++vk) {
        const int qtKey = editor::QtKeyFromVirtualKey(vk);
        // 0 means the code has no Qt key and is skipped.
        if (qtKey == 0)
            continue;
        ++mapped;
        EXPECT_EQ(editor::VirtualKeyFromQtKey(qtKey), vk) << "code " << vk;
    }
    EXPECT_EQ(editor::QtKeyFromVirtualKey(editor::VkReturn), Qt::Key_Return) << "the unshifted key, not Enter";
    EXPECT_EQ(editor::QtKeyFromVirtualKey(editor::VkUp), Qt::Key_Up);
    EXPECT_EQ(editor::QtKeyFromVirtualKey(0), 0);
    // Without this floor the loop would pass on a mapping that returned 0 for every code.
    EXPECT_GT(mapped, 80) << "letters, digits, F-keys and the table";
}
