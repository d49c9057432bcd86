// Read To Me against the fakes: pieces, chunks, breaths, whole readings, stops and pauses.
#include "Harness.h"
#include "reader/Pieces.h"

#include <gtest/gtest.h>

using fakes::Harness;
using fakes::SpokenCall;

namespace {

// The one menu item that both starts and stops reading. Each test sends it through MenuCommand; a
// second send while reading runs is the stop.
const QString kStartStop = QStringLiteral("mnuReadToMeStartStop");
// The spoken texts of every reading test begin with this announcement, and h.texts() is compared
// against it.
const QString kStarting = QStringLiteral("starting to reed now."); // as the voice gets it
const QString kStopping = QStringLiteral("stopping reeding now.");
// Each breath is spoken as one such blank. How many blanks come before a piece depends on the
// breath size.
const QString kBlank = QStringLiteral(" ");

// Every piece of the document from line `start`, as NextReadingPiece cuts them.
QStringList AllPieces(Harness &h, const QStringList &lines, int start = 1)
{
    // SetLines loads the document and puts the current line at `start`. Pieces are then cut from
    // that line onward.
    h.SetLines(lines, start);
    // Cutting begins at the first character of the start line. Without this reset, a leftover
    // offset would skip text.
    h.v.reader.pieceStart = 0;
    QStringList pieces;
    // The loop ends once the current line moves past the last line. The cap of 50 pieces turns a
    // NextReadingPiece that never moves on into a failed comparison instead of a hang.
    while (h.v.editor.currentLine <= h.v.editor.lines.Count() && pieces.size() < 50)
        pieces << h.v.reader.NextReadingPiece();
    return pieces;
}

// One case for NextReadingPiece: a document, the 1-based line to start on, and the exact pieces
// expected, with their blanks.
struct PieceRow {
    const char *label;
    QStringList lines;
    int start;
    QStringList pieces;
};

TEST(NextReadingPiece, Table)
{
    // The expected strings keep their leading and trailing blanks exactly as cut. For example,
    // "Hello. World." gives " Hello." and then "  World. ", so the final piece of the document
    // ends with a blank. Joined lines are separated by blanks: "One", "" and "two." become " One
    // two.".
    const PieceRow rows[] = {
        {"the last line is cut at its sentences too", {"Hello. World."}, 1, {" Hello.", "  World. "}},
        {"a document on one line, its last sentence without a terminator", {"One! Two? Three"}, 1,
         {" One!", "  Two?", "  Three "}},
        {"blanks after the last terminator end the final piece", {"A b.  ", "Last. One.   "}, 1,
         {" A b.", "    Last.", "  One.   "}},
        {"lines join until a terminator; the blank after it opens the next piece",
         {"Hello there", "my friend. Next.", "More here."}, 1,
         {" Hello there  my friend.", "  Next.", "   More here. "}},
        {"every dot ends a piece", {"Dr. Smith came.", "Then more."}, 1, {" Dr.", "  Smith came.", "   Then more. "}},
        {"question and exclamation marks", {"Wow!", "Why? Because.", "End"}, 1,
         {" Wow!", "   Why?", "  Because.", "   End "}},
        {"a one-character line gets no blank", {"A", "b."}, 1, {" A b. "}},
        {"a terminator that ends its line moves to the next line", {".", "x"}, 1, {" .", " x"}},
        {"reading starts at the current line", {"Skipped.", "Read this."}, 2, {" Read this. "}},
        {"an empty line is joined", {"One", "", "two.", "Three"}, 1, {" One   two.", "   Three "}},
    };
    // Each row gets a fresh Harness, so the current line and pieceStart left by one row cannot
    // leak into the next.
    for (const PieceRow &r : rows) {
        Harness h;
        EXPECT_EQ(AllPieces(h, r.lines, r.start), r.pieces) << r.label;
    }
}

TEST(NextReadingPiece, BeyondTheEndGivesNothing)
{
    Harness h;
    h.SetLines({QStringLiteral("Only.")});
    // This is one past the only line, so nothing is left to read.
    h.v.editor.currentLine = 2;
    EXPECT_EQ(h.v.reader.NextReadingPiece(), QString());
    // Asking past the end returns an empty string and leaves the position where it was.
    EXPECT_EQ(h.v.editor.currentLine, 2);
}

TEST(NextReadingPiece, HeadingStartsAChapterOnlyForItsFirstPiece)
{
    Harness h;
    h.SetLines({QStringLiteral("Chapter 1. The Start."), QStringLiteral("Text.")});
    reader::Reader &r = h.v.reader;
    // The heading line "Chapter 1. The Start." is cut at its first dot, like any sentence.
    EXPECT_EQ(r.NextReadingPiece(), QStringLiteral(" Chapter 1."));
    EXPECT_TRUE(h.v.chapters.chapterStart);
    // The chapter name is the heading's first piece with its blank removed: "Chapter 1" becomes
    // "Chapter1".
    EXPECT_EQ(h.v.chapters.chapterName, QStringLiteral("Chapter1"));
    // The second piece comes from the same heading line, so it must not start the chapter again.
    EXPECT_EQ(r.NextReadingPiece(), QStringLiteral("  The Start."));
    EXPECT_FALSE(h.v.chapters.chapterStart) << "the heading line read again for its second piece";
}

TEST(NextReadingPiece, VerseFilterRewritesTheLinesRead)
{
    Harness h;
    h.v.chapters.verseFilterOn = true;
    const QStringList pieces = AllPieces(h, {QStringLiteral("Gen 1:1 In the beginning."),
                                             QStringLiteral("Gen 1:2 And the earth. Was void."),
                                             QStringLiteral("Gen 1:3 Light.")});
    // With the filter on, the first verse reference is rewritten as book and chapter plus a comma
    // ("Gen 1:1" becomes "Gen1,"). Later references, such as "Gen 1:2", are dropped from the text
    // read.
    EXPECT_EQ(pieces, (QStringList{QStringLiteral(" Gen1, In the beginning."), QStringLiteral("   And the earth."),
                                   QStringLiteral("  Was void."), QStringLiteral("   Light. ")}));
    // The chapter name comes from the first reference, so it is "Gen1".
    EXPECT_EQ(h.v.chapters.chapterName, QStringLiteral("Gen1"));
}

// A text of `length` letters with commas at the given 1-based positions.
QString WithCommas(int length, std::initializer_list<int> commas)
{
    // Every other character is 'a', so the only cut points are the commas placed below.
    QString text(length, QLatin1Char('a'));
    for (int c : commas)
        text[c - 1] = QLatin1Char(',');
    return text;
}

struct ChunkRow {
    const char *label;
    QString piece;
    // For example, {101, 150} means the 50 characters from the 101st through the 150th.
    std::vector<std::pair<int, int>> chunks; // 1-based first and last position in the piece
};

TEST(SplitIntoChunks, Table)
{
    // The rows fix where pieces are cut, by example. Colons and semicolons end a segment and stay
    // in it, and the blank after them starts the next one: "a: b; c" gives "a:", " b;" and " c".
    // In the last non-empty row, the 151-character segment up to the colon is itself cut at its
    // comma at 90.
    const ChunkRow rows[] = {
        {"commas at 50, 100, 150 and 190", WithCommas(200, {50, 100, 150, 190}), {{1, 100}, {101, 150}, {151, 200}}},
        {"commas at 50 and 100", WithCommas(200, {50, 100}), {{1, 100}, {101, 200}}},
        {"shorter than 140 is whole", WithCommas(139, {20, 90, 120}), {{1, 139}}},
        {"140 is cut; no comma past the reach ends the cutting", WithCommas(140, {100, 130}), {{1, 100}, {101, 140}}},
        {"no comma past the reach: whole", WithCommas(150, {50}), {{1, 150}}},
        {"a comma as the last character", WithCommas(150, {90, 150}), {{1, 90}, {91, 150}}},
        {"segments at colons and semicolons", QStringLiteral("a: b; c"), {{1, 2}, {3, 5}, {6, 7}}},
        {"the earlier mark ends the segment", QStringLiteral("a;b:c"), {{1, 2}, {3, 4}, {5, 5}}},
        {"a mark at the end leaves no empty segment", QStringLiteral("x:"), {{1, 2}}},
        {"a long segment before a short one",
         WithCommas(150, {90}) + QStringLiteral(": tail"), {{1, 90}, {91, 151}, {152, 156}}},
        {"empty", QString(), {}},
    };
    for (const ChunkRow &r : rows) {
        QStringList expected;
        for (const auto &[first, last] : r.chunks)
            expected << r.piece.mid(first - 1, last - first + 1);
        // An empty piece must give an empty list, not one empty chunk.
        EXPECT_EQ(reader::SplitIntoChunks(r.piece), expected) << r.label;
    }
}

TEST(SplitForRecording, Table)
{
    // Every size below is given relative to this limit, so the rows hold whatever the limit is.
    const int n = reader::kLongestRecordedText;
    // This character lies outside the basic plane. It takes two UTF-16 units, so QString::size
    // counts it as 2.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // Words of four letters and a blank: every fifth character is a blank.
    const auto words = [](int length) {
        QString text;
        while (text.size() < length)
            text += QStringLiteral("word ");
        // The text is cut to exactly `length`. Blanks fall at every fifth position, so the last
        // word may be cut short.
        return text.left(length);
    };
    struct Row {
        const char *label;
        QString text;
        QList<qsizetype> partSizes;
    };
    // In the "one longer" row, the first part has exactly n characters only if position n is a
    // blank. The row "cut after the last blank" expects n-5, the blank before the long word.
    const Row rows[] = {
        {"as long as allowed: whole", words(n), {n}},
        {"one longer: cut after the last blank", words(n + 1), {n, 1}},
        {"cut after the last blank within the limit", words(n - 3) + QStringLiteral("longword"),
         {n - 5, 10}},
        {"many parts", words(3 * n + 7), {n, n, n, 7}},
        {"one word longer than the limit is cut at it", QString(n + 5, QLatin1Char('x')), {n, 5}},
        {"never between the halves of a character", QString(n - 1, QLatin1Char('x')) + clef + QStringLiteral("y"),
         {n - 1, 3}},
        {"empty", QString(), {0}},
    };
    for (const Row &row : rows) {
        const QStringList parts = reader::SplitForRecording(row.text);
        QList<qsizetype> sizes;
        for (const QString &part : parts)
            sizes << part.size();
        EXPECT_EQ(sizes, row.partSizes) << row.label;
        // Joining the parts must rebuild the text. This checks that a cut keeps its blank in one
        // part and drops nothing.
        EXPECT_EQ(parts.join(QString()), row.text) << row.label << ": nothing lost or added";
    }
}

TEST(BreathCount, HalvesWithHalvesToEven)
{
    // The breath count is half the size, with a half rounded to the even number. For example, 5
    // gives 2.5, which becomes 2; 7 gives 3.5, which becomes 4; 9 gives 4.5, which becomes 4.
    const int expected[] = {0, 1, 2, 2, 2, 3, 4, 4, 4, 5};
    for (int size = 1; size <= 10; ++size)
        EXPECT_EQ(reader::BreathCount(size), expected[size - 1]) << "breath size " << size;
}

// Ticks the heartbeat while reading runs, as the timer would.
int RunReading(Harness &h, int limit = 200)
{
    int ticks = 0;
    // The limit stops a reading that never ends. Callers can compare the returned tick count with
    // it to tell a natural end from the cap.
    while (h.v.reader.readingActive && ticks < limit) {
        // Each tick taken while reading is active needs the timer on. Otherwise nothing in the
        // real program would drive the next step.
        EXPECT_TRUE(h.window.timer.enabled) << "reading without a heartbeat, tick " << ticks;
        h.v.Timer1Tick();
        ++ticks;
    }
    return ticks;
}

// Flags 3 (async, purge) on a breath blank too: the reader waits for each blank itself, in
// short slices, so that the window keeps answering while the breath is heard.
SpokenCall Main(int flags, const char *text) { return {1, flags, QString::fromUtf8(text)}; }

TEST(Reading, WholeDocumentSpeaksEachPieceAfterItsBreathAndStopsAtTheEnd)
{
    Harness h;
    h.SetLines({QStringLiteral("Hello there"), QStringLiteral("my friend. Next."), QStringLiteral("The end.")});
    // Starting turns the menu item's check on, turns the timer on and disables the current-line
    // box, text2, while reading runs.
    h.v.MenuCommand(kStartStop);
    EXPECT_TRUE(h.v.reader.readingActive);
    EXPECT_FALSE(h.window.text2.enabled);
    EXPECT_TRUE(h.window.menuChecked.value(kStartStop));
    EXPECT_TRUE(h.window.timer.enabled);
    RunReading(h);

    // With the default breath size, two blanks come before each piece. Pieces are spoken without
    // the blanks they were cut with: " Hello there  my friend." is said as "Hello there  my
    // friend.".
    const std::vector<SpokenCall> expected = {
        Main(3, "starting to reed now."),
        Main(3, " "), Main(3, " "), Main(3, "Hello there  my friend."),
        Main(3, " "), Main(3, " "), Main(3, "Next."),
        Main(3, " "), Main(3, " "), Main(3, "The end."),
        Main(3, "stopping reeding now."),
    };
    EXPECT_EQ(h.spoken(), expected);
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_FALSE(h.window.timer.enabled);
    EXPECT_TRUE(h.window.text2.enabled);
    EXPECT_FALSE(h.window.menuChecked.value(kStartStop));
    // The piece in progress is cleared once the end of the document stops the reading.
    EXPECT_EQ(h.v.reader.readingPiece, QString());
    // The position stays on the last line read, not one past it.
    EXPECT_EQ(h.v.editor.currentLine, 3);
    EXPECT_EQ(h.window.text1.text, QStringLiteral("my friend. Next."));
    EXPECT_EQ(h.window.text2.text, QStringLiteral("The end."));
    EXPECT_EQ(h.window.text3.text, QString());
    EXPECT_EQ(h.v.editor.lines.Count(), 3) << "reading never changes the document";
}

TEST(Reading, ADocumentOnOneLineIsReadASentenceAtATimeToItsLastOne)
{
    Harness h;
    h.SetLines({QStringLiteral("First one. Second one! The last one.")});
    h.v.MenuCommand(kStartStop);
    RunReading(h);
    const std::vector<SpokenCall> expected = {
        Main(3, "starting to reed now."),
        Main(3, " "), Main(3, " "), Main(3, "First one."),
        Main(3, " "), Main(3, " "), Main(3, "Second one!"),
        Main(3, " "), Main(3, " "), Main(3, "The last one."),
        Main(3, "stopping reeding now."),
    };
    EXPECT_EQ(h.spoken(), expected);
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_EQ(h.v.editor.currentLine, 1);
}

TEST(Reading, BreathSizeSetsTheBlanksBeforeEachPiece)
{
    // Each pair is a breath size and the blanks it gives, matching BreathCount: 1 gives 0, 2 gives
    // 1, 3 gives 2, 10 gives 5.
    const std::pair<int, int> rows[] = {{1, 0}, {2, 1}, {3, 2}, {10, 5}};
    for (const auto &[size, blanks] : rows) {
        Harness h;
        h.v.reader.breathSize = size;
        h.SetLines({QStringLiteral("One."), QStringLiteral("Two.")});
        h.v.MenuCommand(kStartStop);
        RunReading(h);
        QStringList expected{kStarting};
        for (const char *piece : {"One.", "Two."}) {
            for (int i = 0; i < blanks; ++i)
                expected << kBlank;
            expected << QString::fromLatin1(piece);
        }
        expected << kStopping;
        EXPECT_EQ(h.texts(), expected) << "breath size " << size;
    }
}

TEST(Reading, StopDuringTheBreathSilencesThePieceAtOnce)
{
    Harness h;
    h.SetLines({QStringLiteral("One."), QStringLiteral("Two.")});
    h.v.MenuCommand(kStartStop);
    // The fake voice reports busy for three waits on each text. The reader therefore pumps events
    // while the blank is heard, which gives the hook below a chance to press stop.
    h.voice().busyWaits = 3; // each blank is still being heard for a few slices
    bool pressed = false;
    h.window.onProcessEvents = [&] {
        // The flag makes the stop happen once, on the first blank heard.
        if (!pressed && h.texts().endsWith(kBlank)) {
            pressed = true;
            h.v.MenuCommand(kStartStop);
        }
    };
    RunReading(h);
    EXPECT_TRUE(pressed);
    // Only one blank is heard: the second blank and "One." are never spoken, and the stop is
    // announced at once.
    EXPECT_EQ(h.texts(), (QStringList{kStarting, kBlank, kStopping}));
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_FALSE(h.window.timer.enabled);
}

TEST(Reading, StopWhileTheStartIsAnnouncedReadsNothing)
{
    Harness h;
    h.SetLines({QStringLiteral("One."), QStringLiteral("Two.")});
    // The delay comes from the first text spoken, so the hook can act while the start announcement
    // is still being heard.
    h.voice().busyWaits = 3; // "starting to read" is still being heard for a few slices
    bool pressed = false;
    h.window.onProcessEvents = [&] {
        if (!pressed && h.texts().endsWith(kStarting)) {
            pressed = true;
            h.v.MenuCommand(kStartStop);
        }
    };
    // The stop is pressed from inside this call, while it waits for the announcement to end.
    h.v.MenuCommand(kStartStop);
    EXPECT_TRUE(pressed);
    // Once the start call returns, the stop has already taken effect: nothing is active and the
    // timer is off.
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_FALSE(h.window.timer.enabled);
    // The loop is never entered, so no tick reads anything.
    RunReading(h);
    EXPECT_EQ(h.texts(), (QStringList{kStarting, kStopping}));
    // After the stop, the current-line box can be edited again.
    EXPECT_TRUE(h.window.text2.enabled);
}

TEST(Reading, LongPieceIsSpokenInChunksWithOneBreath)
{
    Harness h;
    h.SetLines({QStringLiteral("First part; second part: third part.")});
    h.v.MenuCommand(kStartStop);
    RunReading(h);
    // The piece is cut at its semicolon and colon, and the breath comes only once, before the
    // first chunk. Later chunks keep their leading blank, as in " second part:".
    const std::vector<SpokenCall> expected = {
        Main(3, "starting to reed now."), Main(3, " "), Main(3, " "),
        Main(3, "First part;"), Main(3, " second part:"), Main(3, " third part."),
        Main(3, "stopping reeding now."),
    };
    EXPECT_EQ(h.spoken(), expected);
}

TEST(Reading, EmptyDocumentReadsTheCurrentLineBox)
{
    Harness h;
    // The document has no lines; the text in the current-line box is all there is to read.
    h.window.text2.text = QStringLiteral("Just this.");
    h.v.MenuCommand(kStartStop);
    RunReading(h);
    // The box's text is read once, after a full breath.
    EXPECT_EQ(h.texts(), (QStringList{kStarting, kBlank, kBlank, QStringLiteral("Just this."), kStopping}));
    // Reading makes the box's text the document's single line.
    EXPECT_EQ(h.v.editor.lines.Count(), 1);
    EXPECT_EQ(h.window.text2.text, QStringLiteral("Just this."));
}

TEST(Reading, DocumentOfBlanksStopsInsteadOfWaitingForever)
{
    Harness h;
    h.window.text2.text = QStringLiteral("   ");
    h.v.MenuCommand(kStartStop);
    // A document of blanks has no piece to speak. The reading must end by itself before the tick
    // cap.
    EXPECT_LT(RunReading(h), 200);
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_EQ(h.texts(), (QStringList{kStarting, kStopping}));
}

TEST(Reading, WhatWasTypedInTheBoxIsReadAndKept)
{
    Harness h;
    h.SetLines({QStringLiteral("Old text."), QStringLiteral("Second.")});
    h.window.text2.text = QStringLiteral("New text.");
    h.v.MenuCommand(kStartStop);
    RunReading(h);
    // Index 3 comes after the start announcement and the two breath blanks.
    EXPECT_EQ(h.texts().at(3), QStringLiteral("New text."));
    EXPECT_EQ(h.v.editor.lines.Line(1), QStringLiteral("New text."));
}

TEST(Reading, StopDuringALongPieceSilencesTheRestAndKeepsThePosition)
{
    Harness h;
    h.SetLines({QStringLiteral("Short."), QStringLiteral("First part; second part; third part."),
                QStringLiteral("Next sentence."), QStringLiteral("Last.")});
    bool stopped = false;
    h.window.onProcessEvents = [&] {
        if (!stopped && !h.spoken().empty() && h.spoken().back().text == QStringLiteral("First part;")) {
            stopped = true;
            h.v.MenuCommand(kStartStop); // F5 pressed while the chunk is spoken
        }
    };
    h.v.MenuCommand(kStartStop);
    RunReading(h);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(h.texts(), (QStringList{kStarting, kBlank, kBlank, QStringLiteral("Short."), kBlank, kBlank,
                                      QStringLiteral("First part;"), kStopping}));
    EXPECT_FALSE(h.window.timer.enabled) << "the heartbeat stays off after the stop";
    // The position stays on the line that was being read, so a restart begins from there.
    EXPECT_EQ(h.v.editor.currentLine, 2);
    EXPECT_EQ(h.window.text1.text, QStringLiteral("Short."));
    EXPECT_EQ(h.window.text2.text, QStringLiteral("First part; second part; third part."));
    EXPECT_EQ(h.window.text3.text, QStringLiteral("Next sentence."));
    EXPECT_TRUE(h.window.text2.enabled);

    // A stray tick afterwards changes nothing.
    const size_t said = h.spoken().size();
    // A tick left over after the stop finds reading inactive and must neither speak nor move.
    h.v.Timer1Tick();
    EXPECT_EQ(h.spoken().size(), said);
    EXPECT_EQ(h.v.editor.currentLine, 2);
}

TEST(Reading, AMenuOpenedDuringAPieceHoldsItsNextSegment)
{
    // The menu opens while "First part;" is spoken and stays open for a while: no segment is
    // spoken until it is left, then the piece goes on.
    Harness h;
    h.SetLines({QStringLiteral("First part; second part; third part."), QStringLiteral("Last.")});
    // The fake menu goes from closed, to open, to left. Each state is entered once.
    enum { Closed, Open, Left } menu = Closed;
    int pumpsWhileOpen = 0;
    bool inside = false;
    h.window.onProcessEvents = [&] {
        // The guard stops the hook from running inside itself when MenuTitleClick or
        // MenuWindowProc pump events of their own.
        if (inside)
            return;
        inside = true;
        if (menu == Closed && !h.spoken().empty() && h.spoken().back().text == QStringLiteral("First part;")) {
            menu = Open;
            h.v.menus.MenuTitleClick(QStringLiteral("mnuFile"));
        } else if (menu == Open && ++pumpsWhileOpen == 20) {
            menu = Left;
            // An empty highlight path means no item is open. MenuWindowProc then sees that the
            // menu was left.
            h.window.menuTree.HighlightPath({}); // Escape closed the drop-down
            h.v.menus.MenuWindowProc();
        }
        inside = false;
    };
    h.v.MenuCommand(kStartStop);
    RunReading(h);
    ASSERT_EQ(menu, Left);
    const QStringList texts = h.texts();
    const qsizetype opened = texts.indexOf(QStringLiteral("File menu. new is active."));
    ASSERT_GE(opened, 0);
    // The menu's announcement is followed directly by "Leaving Menu" and then the held chunk. No
    // other text is spoken while the menu is open.
    EXPECT_EQ(texts.mid(opened, 3), (QStringList{QStringLiteral("File menu. new is active."),
                                                  QStringLiteral("Leaving Menu"), QStringLiteral(" second part;")}));
    EXPECT_EQ(texts.last(), kStopping);
}

TEST(Reading, StopDuringTheFinalPieceDoesNotStartAgain)
{
    Harness h;
    h.SetLines({QStringLiteral("One."), QStringLiteral("Two; three.")});
    bool stopped = false;
    h.window.onProcessEvents = [&] {
        if (!stopped && !h.spoken().empty() && h.spoken().back().text == QStringLiteral("Two;")) {
            stopped = true;
            h.v.MenuCommand(kStartStop);
        }
    };
    h.v.MenuCommand(kStartStop);
    RunReading(h);
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(h.v.reader.readingActive);
    // Stopping during the last chunk of the document must not let the end-of-document handling
    // start a new reading.
    EXPECT_EQ(h.texts().count(kStarting), 1);
    EXPECT_EQ(h.texts().last(), kStopping);
    EXPECT_EQ(h.v.editor.currentLine, 2) << "the position is a line of the document";
    EXPECT_EQ(h.window.text2.text, QStringLiteral("Two; three."));
}

TEST(Reading, RestartBeginsAtTheStartOfTheCurrentLine)
{
    Harness h;
    h.SetLines({QStringLiteral("A. B. C.")});
    h.v.editor.lines.Append(QStringLiteral("D."));
    h.v.MenuCommand(kStartStop);
    h.v.Timer1Tick(); // fetches " A."
    h.v.Timer1Tick(); // speaks "A.", fetches "  B."
    h.v.MenuCommand(kStartStop);
    // Only what is said from the restart on is compared.
    h.spoken().clear();
    h.v.MenuCommand(kStartStop);
    RunReading(h);
    // The restart says "A." again: reading goes back to the start of the line the stop left it on,
    // not to the piece that was already fetched.
    EXPECT_EQ(h.texts(), (QStringList{kStarting, kBlank, kBlank, QStringLiteral("A."), kBlank, kBlank,
                                      QStringLiteral("B."), kBlank, kBlank, QStringLiteral("C."), kBlank, kBlank,
                                      QStringLiteral("D."), kStopping}));
}

TEST(Reading, OpenMenuPausesAndClosingItResumesWithTheNextPiece)
{
    Harness h;
    // Breath size 1 gives no blanks, so each tick after the first speaks one piece.
    h.v.reader.breathSize = 1;
    h.SetLines({QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three."), QStringLiteral("Four.")});
    h.v.MenuCommand(kStartStop);
    h.v.Timer1Tick();
    h.v.Timer1Tick();
    EXPECT_EQ(h.texts().last(), QStringLiteral("One."));
    // Setting the hook flag directly stands for an open menu. Each tick then leaves the reading
    // where it is.
    h.v.menus.menuHookInstalled = true;
    for (int i = 0; i < 5; ++i)
        h.v.Timer1Tick();
    EXPECT_EQ(h.texts().last(), QStringLiteral("One.")) << "nothing read while the menu is open";
    // Reading stays active while it is held, so it resumes without being started again.
    EXPECT_TRUE(h.v.reader.readingActive);
    h.v.menus.menuHookInstalled = false;
    // The first tick after the menu closes speaks the piece that was held.
    h.v.Timer1Tick();
    EXPECT_EQ(h.texts().last(), QStringLiteral("Two."));
    RunReading(h);
    EXPECT_EQ(h.texts(), (QStringList{kStarting, QStringLiteral("One."), QStringLiteral("Two."),
                                      QStringLiteral("Three."), QStringLiteral("Four."), kStopping}));
}

TEST(Reading, ATickInsideAModalBoxOfAReadingStepReadsNothing)
{
    Harness h;
    h.SetLines({QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")});
    h.v.MenuCommand(kStartStop);
    h.v.Timer1Tick();
    int nested = 0;
    // The pump runs inside the reading step. A tick from there stands for a timer tick inside a
    // modal box.
    h.window.onProcessEvents = [&] {
        // A box opened from the pump lets the heartbeat tick inside it.
        if (nested++ == 0)
            h.v.Timer1Tick();
    };
    h.v.Timer1Tick();
    h.window.onProcessEvents = nullptr;
    // The nested tick reads nothing. "One." is spoken only once, and "Two." is not fetched early.
    EXPECT_EQ(h.texts().count(QStringLiteral("One.")), 1);
    EXPECT_FALSE(h.texts().contains(QStringLiteral("Two.")));
}

TEST(Reading, AnAnnouncementBetweenPiecesNeitherStallsTheReadingNorTakesItsVoice)
{
    Harness h;
    h.v.reader.breathSize = 1;
    h.SetLines({QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three."), QStringLiteral("Four.")});
    h.v.MenuCommand(kStartStop);
    h.v.Timer1Tick();
    h.v.Timer1Tick();
    ASSERT_EQ(h.texts().last(), QStringLiteral("One."));
    // This command announces something between two pieces.
    h.v.MenuCommand(QStringLiteral("mnuEditEndBlock")); // Ctrl+K: an announcement in the special voice
    h.v.Timer1Tick();
    // The next tick speaks that announcement in the special voice, not the main one.
    EXPECT_EQ(h.spoken().back().voice, h.v.speech.specialVoiceIndex);
    EXPECT_TRUE(h.window.timer.enabled) << "the heartbeat still paces the reading";
    h.v.Timer1Tick();
    // The tick after that returns to the main voice and goes on with the next piece.
    EXPECT_EQ(h.spoken().back(), (SpokenCall{h.v.speech.mainVoiceIndex, 3, QStringLiteral("Two.")}));
    RunReading(h);
    EXPECT_TRUE(h.texts().contains(QStringLiteral("Four.")));
}

struct SpeakRow {
    const char *label;
    bool verseFilter;
    bool quickRecord;
    bool chapterStart;
    std::vector<SpokenCall> spoken;
};

TEST(SpeakReadingPiece, Table)
{
    // Quick record outside a chapter start speaks nothing. At a chapter start it speaks without a
    // breath. With the filter on, the spaced "L O R D" is said as "LORD".
    const SpeakRow rows[] = {
        {"verse filter mends the spaced LORD", true, false, false,
         {Main(3, " "), Main(3, " "), Main(3, "the LORD said;"), Main(3, " go.")}},
        {"without the filter it stays", false, false, false,
         {Main(3, " "), Main(3, " "), Main(3, "the L O R D said;"), Main(3, " go.")}},
        {"quick record outside a chapter start is silent", false, true, false, {}},
        {"quick record at a chapter start: no breath", false, true, true,
         {Main(3, "the L O R D said;"), Main(3, " go.")}},
    };
    for (const SpeakRow &r : rows) {
        Harness h;
        h.SetLines({QStringLiteral("x")});
        h.v.chapters.verseFilterOn = r.verseFilter;
        h.v.recorder.quickRecord = r.quickRecord;
        h.v.chapters.chapterStart = r.chapterStart;
        // Voice 1 is chosen so the calls match those built by Main.
        h.v.speech.ChooseVoice(1);
        h.v.reader.readingActive = true;
        // Marking this as the last piece keeps SpeakReadingPiece from fetching another piece into
        // `piece`. That is why the string is unchanged afterward.
        h.v.reader.lastPiece = true;
        QString piece = QStringLiteral("the L O R D said; go.");
        h.v.reader.SpeakReadingPiece(piece);
        EXPECT_EQ(h.spoken(), r.spoken) << r.label;
        EXPECT_EQ(piece, QStringLiteral("the L O R D said; go.")) << r.label << ": nothing fetched after the last piece";
    }
}

struct BreathRow {
    const char *label;
    int before;
    const char *typed;
    int after;
    bool chosenForYou;
};

TEST(BreathSizeCommand, Table)
{
    // Sizes above 10 become 10. Zero or less means no choice, so 3 is chosen. Empty text or text
    // that is not a number keeps the size. "2.5" becomes 2, its half rounded to the even number.
    // Blanks around a number are ignored.
    const BreathRow rows[] = {
        {"a size", 3, "5", 5, false},
        {"above 10", 3, "15", 10, false},
        {"zero", 7, "0", 3, true},
        {"below zero", 7, "-2", 3, true},
        {"empty keeps the size", 7, "", 7, false},
        {"not a number keeps the size", 6, "abc", 6, false},
        {"a half goes to the even size", 3, "2.5", 2, false},
        {"blanks around a number", 3, " 4 ", 4, false},
    };
    for (const BreathRow &r : rows) {
        Harness h;
        h.v.reader.breathSize = r.before;
        // One typed answer is queued for the fake input box and one OK for the notice that follows
        // it.
        h.window.typed.push_back(QString::fromUtf8(r.typed));
        h.window.answers.push_back(platform::AnswerOk);
        h.v.MenuCommand(QStringLiteral("mnuReadToMeBreathSize"));
        EXPECT_EQ(h.v.reader.breathSize, r.after) << r.label;
        ASSERT_EQ(h.window.inputPrompts.size(), 1) << r.label;
        EXPECT_EQ(h.window.inputPrompts[0],
                  QStringLiteral("Velnor's ReadToMe feature takes a breath between every sentence.\r\n"
                                 "The length of that breath is currently set to a size of three.\r\n"
                                 "You can set it to anything from 1 to 10.\r\n"
                                 "Please select your Sentence Breath Size.|Input Box"))
            << r.label;
        // Exactly one notice is shown in every row, including those that keep the size.
        ASSERT_EQ(h.window.messages.size(), 1u) << r.label;
        const QString notice = QStringLiteral("Your Sentence Breath Size will be %1 out of 10.").arg(r.after);
        EXPECT_EQ(h.window.messages[0].text,
                  r.chosenForYou ? QStringLiteral("Since you have not made a Sentence Breath Size selection, I have "
                                                  "chosen for you.  ") + notice
                                 : notice)
            << r.label;
        EXPECT_EQ(h.window.messages[0].buttons, platform::ButtonsOk) << r.label;
        // The menu item's caption always shows the resulting size.
        EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuReadToMeBreathSize")),
                  QStringLiteral("Sentence Breath Size = %1").arg(r.after))
            << r.label;
    }
}

struct RecorderQuestionRow {
    const char *label;
    bool wave;
    bool verseFilter;
    std::vector<int> answers;
    bool reads;
    QStringList messages;
    bool oneFilePerBook;
};

TEST(StartStopReading, RecorderQuestionsComeFirst)
{
    // This question is asked only when the verse filter is on and MP3 files are made. In the Wave
    // row, the filter is on and the question is not asked.
    const QString separate = QStringLiteral(
        "Do you want a separate MP3 file for every chapter? (To make only one MP3 file for each book, say no.)");
    // Declining the recorder's question cancels before reading starts, so nothing is read and the
    // menu item stays unchecked. Answering No to the separate-file question gives one file per
    // book.
    const RecorderQuestionRow rows[] = {
        {"MP3 declined", false, false, {platform::AnswerNo, platform::AnswerOk}, false,
         {QStringLiteral("Recorder is on. Begin creating MP3 files?"), QStringLiteral("MP3 file set creation cancelled.")},
         false},
        {"Wave accepted", true, true, {platform::AnswerYes, platform::AnswerOk}, true,
         {QStringLiteral("Recorder is on. Begin creating Wave files?"), QStringLiteral("Creating Wave file set now.")},
         false},
        {"scripture, one file per book", false, true, {platform::AnswerNo, platform::AnswerYes, platform::AnswerOk}, true,
         {separate, QStringLiteral("Recorder is on. Begin creating MP3 files?"), QStringLiteral("Creating MP3 file set now.")},
         true},
    };
    for (const RecorderQuestionRow &r : rows) {
        Harness h;
        h.SetLines({QStringLiteral("Text.")});
        h.v.recorder.recorderOn = true;
        h.v.recorder.recordWave = r.wave;
        h.v.chapters.verseFilterOn = r.verseFilter;
        for (int a : r.answers)
            h.window.answers.push_back(a);
        // The recorder is on, so its questions are asked before any reading begins.
        h.v.MenuCommand(kStartStop);
        EXPECT_EQ(h.v.reader.readingActive, r.reads) << r.label;
        QStringList shown;
        for (const auto &m : h.window.messages)
            shown << m.text;
        EXPECT_EQ(shown, r.messages) << r.label;
        EXPECT_EQ(h.v.chapters.oneFilePerBook, r.oneFilePerBook) << r.label;
        // Reading is announced only when the recording was accepted.
        EXPECT_EQ(h.texts().contains(kStarting), r.reads) << r.label;
        EXPECT_EQ(h.window.menuChecked.value(kStartStop), r.reads) << r.label;
    }
}

} // namespace
