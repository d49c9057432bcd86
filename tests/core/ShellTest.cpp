// Start-up, the heartbeat, resizing and the Exit command.
#include "Harness.h"

#include "editor/VirtualKeys.h"

#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using fakes::Harness;
using fakes::SpokenCall;
using platform::AnswerNo;
using platform::AnswerYes;

namespace {

// The folder is given with a trailing slash, and appDir is expected without it.
TEST(StartUp, WelcomesInTheEngineDefaultVoiceThenLooksUpTheVoices)
{
    Harness h(false);
    h.v.Load(QStringLiteral("/opt/velnor/"), QString());
    // The welcome is the only call during start-up; looking up the voices speaks nothing.
    ASSERT_EQ(h.spoken().size(), 1u);
    // -1: no voice was ever set, so the engine's default speaks the welcome.
    EXPECT_EQ(h.spoken()[0], (SpokenCall{-1, 3, QStringLiteral("Welcome to Vel Nor, the talking text editor. Vel Nor is ready.")}));
    EXPECT_EQ(h.v.speech.maryIndex, 1);
    EXPECT_EQ(h.v.speech.mikeIndex, 2);
    EXPECT_EQ(h.v.speech.samIndex, 3);
    EXPECT_EQ(h.v.speech.mainVoiceIndex, 1);
    EXPECT_EQ(h.v.speech.specialVoiceIndex, 2);
    EXPECT_EQ(h.v.speech.activeVoiceIndex, 0);
    EXPECT_EQ(h.voice().Rate(), 3);
    EXPECT_EQ(h.v.reader.breathSize, 3);
    EXPECT_EQ(h.v.blocks.autoSpaceMode, QStringLiteral("Line to Line"));
    EXPECT_EQ(h.v.appDir, QStringLiteral("/opt/velnor"));
    // The heartbeat timer is left disabled after start-up, with its 100 interval, until something
    // needs it.
    EXPECT_FALSE(h.window.timer.enabled);
    EXPECT_EQ(h.window.timer.interval, 100);
    EXPECT_TRUE(h.v.editor.lines.IsEmpty());
    EXPECT_EQ(h.v.editor.currentLine, 0);
}

TEST(StartUp, RootFolderKeepsItsSeparator)
{
    Harness h(false);
    // Unlike "/opt/velnor/", the root folder keeps its slash, because stripping it would leave an
    // empty path.
    h.v.Load(QStringLiteral("/"), QString());
    EXPECT_EQ(h.v.appDir, QStringLiteral("/"));
}

TEST(StartUp, NothingIsSpokenWhileAltIsHeld)
{
    Harness h(false);
    // The fake reports Alt held for three polls; Load keeps polling until it reads the key
    // released, and the fake's count ends at -1.
    h.window.altPolls = 3;
    h.v.Load(QStringLiteral("/x"), QString());
    EXPECT_EQ(h.window.altPolls, -1); // polled until it read released
    EXPECT_EQ(h.spoken().size(), 1u);
}

struct LookupRow {
    const char *label;
    QStringList voices;
    int mike, mary, sam;
};

// The rows show how voices are found by name. Matching ignores case (MARY B) and finds a name
// inside a word (Samuel). A later match replaces an earlier one, only the Mike match is taken from
// a description that names all three, and 0 means the name was not found.
TEST(StartUp, VoiceLookupTable)
{
    const LookupRow rows[] = {
        {"none installed by name", {QStringLiteral("Alpha"), QStringLiteral("Beta")}, 0, 0, 0},
        {"later voice overwrites", {QStringLiteral("Mary A"), QStringLiteral("x"), QStringLiteral("MARY B")}, 0, 2, 0},
        {"mike tested first in one description", {QStringLiteral("d"), QStringLiteral("Mike and Mary and Sam")}, 1, 0, 0},
        {"sam found inside a word", {QStringLiteral("d"), QStringLiteral("Samuel")}, 0, 0, 1},
    };
    for (const LookupRow &r : rows) {
        // Each row gets a fresh harness, because Load looks the voices up only once.
        Harness h(false);
        h.voices.voices = r.voices;
        h.v.Load(QStringLiteral("/x"), QString());
        EXPECT_EQ(h.v.speech.mikeIndex, r.mike) << r.label;
        EXPECT_EQ(h.v.speech.maryIndex, r.mary) << r.label;
        EXPECT_EQ(h.v.speech.samIndex, r.sam) << r.label;
    }
}

TEST(Heartbeat, QuietTickDoesNothing)
{
    Harness h;
    h.window.timer.enabled = true;
    // A tick with nothing pending speaks nothing, leaves the timer running and does not quit.
    h.v.Timer1Tick();
    EXPECT_TRUE(h.spoken().empty());
    EXPECT_TRUE(h.window.timer.enabled);
    EXPECT_FALSE(h.window.quit);
}

// ---- ending while something else is under way ---------------------------------------------

const QString kGoodbye = QStringLiteral("Vel Nor is ending. Goodbye.");

// Answers the Exit question with Yes from inside whatever pumps events next.
void ExitInsidePump(Harness &h, const std::function<bool()> &when)
{
    // done is captured by value and marked mutable, so Exit is chosen in only one pump however
    // often events are pumped. h is captured by reference, so the harness must outlive the hook.
    h.window.onProcessEvents = [&h, when, done = false]() mutable {
        if (done || !when())
            return;
        done = true;
        // Yes is queued just before the command, so it answers this Exit question and no earlier
        // one.
        h.window.answers = {AnswerYes};
        h.v.MenuCommand(QStringLiteral("mnuFileExit"));
    };
}

TEST(Ending, ExitInsideAReadingPumpEndsTheReadingAndTheGoodbyeIsTheLastWord)
{
    Harness h;
    h.SetLines({QStringLiteral("First part; second part; third part."), QStringLiteral("Next sentence.")});
    h.v.MenuCommand(QStringLiteral("mnuReadToMeStartStop"));
    h.v.Timer1Tick(); // fetches the first piece
    // The trigger is the first piece having been spoken once, which is inside the pump after its
    // first chunk.
    ExitInsidePump(h, [&] { return h.texts().filter(QStringLiteral("First part")).size() == 1; });
    h.v.Timer1Tick(); // speaks it; Exit is chosen after its first chunk
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_EQ(h.texts().last(), kGoodbye);
    EXPECT_TRUE(h.texts().filter(QStringLiteral("second part")).isEmpty()) << "the rest of the piece is not read";
    EXPECT_FALSE(h.texts().contains(QStringLiteral("stopping reeding now.")));
    // Quitting does not end the program at once: the timer stays running, and only the next tick
    // sets quit.
    EXPECT_TRUE(h.window.timer.enabled);
    h.v.Timer1Tick();
    EXPECT_TRUE(h.window.quit);
    EXPECT_EQ(h.texts().last(), kGoodbye);
}

// Whatever the user does in the second between the goodbye and the end runs no command,
// says nothing and cannot keep the program from ending.
TEST(Ending, NothingRunsOrIsSpokenAfterTheGoodbye)
{
    // act is run twice: once in the pump right after the goodbye, and once more after Exit has
    // returned.
    struct Row {
        const char *label;
        std::function<void(Harness &)> act;
    };
    const Row rows[] = {
        {"Ctrl+S", [](Harness &h) { h.v.MenuCommand(QStringLiteral("mnuFileSave")); }},
        {"Shift+Right", [](Harness &h) { h.v.keyboard.KeyDown(editor::VkRight, editor::ShiftBit); }},
        {"Ctrl+K", [](Harness &h) { h.v.MenuCommand(QStringLiteral("mnuEditEndBlock")); }},
        {"an announcement already queued", [](Harness &h) { h.v.speech.SpecialSay(QStringLiteral("Selecting x")); }},
        {"a menu opened", [](Harness &h) { h.v.menus.MenuTitleClick(QStringLiteral("mnuFile")); }},
    };
    for (const Row &r : rows) {
        Harness h;
        QTemporaryDir tmp;
        // The file on disk holds "old text" while the editor holds "new text". Any save that runs
        // would change the file, and the check at the end of the loop catches that.
        const QString path = tmp.filePath(QStringLiteral("letter.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old text\r\n");
        file.close();
        h.v.files.fileName = path;
        h.SetLines({QStringLiteral("new text")});
        h.window.answers = {AnswerYes};
        bool acted = false;
        // quitting is already set when this pump runs, so act runs inside the goodbye's own event
        // pump.
        h.window.onProcessEvents = [&] {
            if (h.v.quitting && !acted) { // the pump right after the goodbye
                acted = true;
                r.act(h);
            }
        };
        h.v.MenuCommand(QStringLiteral("mnuFileExit"));
        // The hook is removed before the second act, so it cannot fire again.
        h.window.onProcessEvents = nullptr;
        // Three Yes answers are queued, so any question the late actions raised would be answered,
        // and a save would go ahead. That is why the message count and the file contents prove
        // that nothing ran.
        h.window.answers = {AnswerYes, AnswerYes, AnswerYes};
        r.act(h); // and once more before the tick
        EXPECT_EQ(h.window.messages.size(), 1u) << r.label << ": only the Exit question was shown";
        // Up to three ticks are given; the program must reach quit within them.
        for (int tick = 0; tick < 3 && !h.window.quit; ++tick)
            h.v.Timer1Tick();
        EXPECT_TRUE(h.window.quit) << r.label;
        EXPECT_EQ(h.texts().last(), kGoodbye) << r.label;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old text\r\n")) << r.label;
    }
}

TEST(Ending, ClosingTheWindowDuringAReadingStopsItSilently)
{
    Harness h;
    h.SetLines({QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")});
    h.v.MenuCommand(QStringLiteral("mnuReadToMeStartStop"));
    h.v.Timer1Tick();
    bool closed = false;
    h.window.onProcessEvents = [&] {
        if (!closed && h.texts().contains(QStringLiteral("One."))) {
            closed = true;
            // Unload runs inside the pump that follows the first sentence, as it would when the
            // window is closed in the middle of speech.
            h.v.Unload();
        }
    };
    for (int tick = 0; tick < 5; ++tick)
        h.v.Timer1Tick();
    ASSERT_TRUE(closed);
    EXPECT_FALSE(h.v.reader.readingActive);
    // Neither a stop message nor the goodbye follows the close.
    EXPECT_EQ(h.texts().last(), QStringLiteral("One.")) << "nothing is said after the close";
    EXPECT_TRUE(h.window.quit);
}

struct ExitRow {
    const char *label;
    QStringList lines;
    QString box;
    int answer;
    QString question;
    bool quits;
    QStringList spokenAfterAnswer;
};

TEST(ExitCommand, QuestionsAndOutcomes)
{
    // Which question is asked depends on whether the document has text. A single empty line with
    // an empty box counts as empty, while text typed in the box counts as text even when there are
    // no lines.
    const QString emptyQ = QStringLiteral("Do you want to quit from Velnor?");
    const QString textQ = QStringLiteral("Quitting now? If you need to save first say no.");
    // The empty QString is an empty speech call between "Yes." and "Releasing resources.".
    const QStringList goodbye = {QStringLiteral("Yes."), QString(), QStringLiteral("Releasing resources."),
                                 QStringLiteral("Vel Nor is ending. Goodbye.")};
    const ExitRow rows[] = {
        {"no lines, empty box, yes", {}, QString(), AnswerYes, emptyQ, true, goodbye},
        {"no lines, empty box, no", {}, QString(), AnswerNo, emptyQ, false, {QStringLiteral("No.")}},
        {"one empty line, closed box", {QString()}, QString(), 0, emptyQ, false, {QStringLiteral("Thank you.")}},
        {"text, yes", {QStringLiteral("hello")}, QStringLiteral("hello"), AnswerYes, textQ, true, goodbye},
        {"text, no",
         {QStringLiteral("hello")},
         QStringLiteral("hello"),
         AnswerNo,
         textQ,
         false,
         {QStringLiteral("No."), QStringLiteral("Not Quitting yet.  Please save your file then quit.")}},
        {"no lines but text typed in the box", {}, QStringLiteral("typed"), AnswerYes, textQ, true, goodbye},
    };
    // The row labelled as a closed box answers 0; the outcome is no quit and "Thank you.".
    for (const ExitRow &r : rows) {
        Harness h;
        if (!r.lines.isEmpty())
            h.SetLines(r.lines);
        h.window.text2.SetText(r.box);
        h.window.answers = {r.answer};
        h.v.MenuCommand(QStringLiteral("mnuFileExit"));
        ASSERT_EQ(h.window.messages.size(), 1u) << r.label;
        EXPECT_EQ(h.window.messages[0].text, r.question) << r.label;
        EXPECT_EQ(h.window.messages[0].buttons, 4) << r.label;
        QStringList spoken = h.texts();
        ASSERT_FALSE(spoken.isEmpty()) << r.label;
        // The first spoken text is the question itself, so removing it leaves only what followed
        // the answer.
        spoken.removeFirst(); // the question itself
        EXPECT_EQ(spoken, r.spokenAfterAnswer) << r.label;
        EXPECT_EQ(h.v.quitting, r.quits) << r.label;
        if (r.quits) {
            // flags 2 is the same value FullSay uses in SpeechChannelsTest.
            EXPECT_EQ(h.spoken().back().flags, 2) << "goodbye is heard out";
            EXPECT_TRUE(h.v.editor.lines.IsEmpty());
            EXPECT_TRUE(h.window.timer.enabled);
            // After Yes, the lines are emptied and the timer is set to 1000, and the program ends
            // on the next tick.
            EXPECT_EQ(h.window.timer.interval, 1000);
            EXPECT_FALSE(h.window.quit);
            h.v.Timer1Tick();
            EXPECT_TRUE(h.window.quit) << r.label;
        } else {
            EXPECT_FALSE(h.window.quit);
        }
    }
}

TEST(ExitCommand, QuestionIsSpokenWithItsTail)
{
    Harness h;
    h.window.answers = {AnswerNo};
    h.v.MenuCommand(QStringLiteral("mnuFileExit"));
    // The spoken question is not the text shown in the message box: it spells "Vel Nor" as two
    // words and adds a tail about the keys.
    EXPECT_EQ(h.texts().first(), QStringLiteral("Do you want to quit from Vel Nor? Y for yes, N for know. "));
}

TEST(Resize, StacksTheBoxesAndSkipsImpossibleSizes)
{
    Harness h;
    // The three boxes are stacked with no gap: each top is the previous top plus 595. Each width
    // is 5565, which is 240 less than the 5805 given.
    h.v.Resize(5805, 2025, false);
    // u = 1905, h = round(1785 / 3) = 595
    for (auto *b : {&h.window.text1, &h.window.text2, &h.window.text3}) {
        EXPECT_EQ(b->height, 595);
        EXPECT_EQ(b->width, 5565);
    }
    EXPECT_EQ(h.window.text1.top, 120);
    EXPECT_EQ(h.window.text2.top, 715);
    EXPECT_EQ(h.window.text3.top, 1310);

    h.v.Resize(9000, 9000, true); // minimised: nothing changes
    EXPECT_EQ(h.window.text2.width, 5565);

    // A negative box height is refused, but the tops are still worked out from it: 120 + (-13) =
    // 107.
    h.v.Resize(100, 200, false); // too small: height and width refused, tops still set
    EXPECT_EQ(h.window.text2.height, 595);
    EXPECT_EQ(h.window.text2.width, 5565);
    // u = 80, h = round(-40 / 3) = -13
    EXPECT_EQ(h.window.text2.top, 107);
}

TEST(Resize, HalvesRoundToEven)
{
    Harness h;
    // u = 1000 - 120 = 880; (880 - 120) / 3 = 253.33 -> 253
    h.v.Resize(1000, 1000, false);
    EXPECT_EQ(h.window.text1.height, 253);
    // inner height 1921.5: u = 1801.5 -> 1802 (even); (1802 - 120) / 3 = 560.67 -> 561
    h.v.Resize(1000, 1921.5, false);
    EXPECT_EQ(h.window.text1.height, 561);
    // inner height 1920.5: u = 1800.5 -> 1800 (even); 1680 / 3 = 560
    h.v.Resize(1000, 1920.5, false);
    EXPECT_EQ(h.window.text1.height, 560);
}

} // namespace

// The window manager's close (or a logout) with the document in each state: only unsaved
// edits bring the question, and No keeps the window.
TEST(CloseWindow, AsksOnlyWhenEditsWouldBeLost)
{
    // Questions are asked here through QueryUnload, not through the Exit command, and No must keep
    // the window open.
    const QString textQ = QStringLiteral("Quitting now? If you need to save first say no.");
    struct Row {
        const char *label;
        std::function<void(Harness &, const QString &file)> before;
        std::deque<int> answers;
        bool asks;
        bool mayClose;
    } rows[] = {
        {"nothing typed", [](Harness &, const QString &) {}, {}, false, true},
        {"a loaded file, only read", [](Harness &h, const QString &f) { h.v.files.LoadFile(f); }, {}, false, true},
        {"a loaded file, a word typed and not stored yet",
         [](Harness &h, const QString &f) {
             h.v.files.LoadFile(f);
             h.window.text2.SetText(QStringLiteral("first line changed"));
         },
         {AnswerNo}, true, false},
        {"the same, Yes", [](Harness &h, const QString &f) {
             h.v.files.LoadFile(f);
             h.window.text2.SetText(QStringLiteral("first line changed"));
         },
         {AnswerYes}, true, true},
        {"edited, then saved",
         [](Harness &h, const QString &f) {
             h.v.files.LoadFile(f);
             // fileName is set so that Save writes back to the loaded file. The two Yes answers
             // are used up by the save's questions.
             h.v.files.fileName = f;
             h.window.text2.SetText(QStringLiteral("first line changed"));
             h.window.answers = {AnswerYes, AnswerYes};
             h.v.MenuCommand(QStringLiteral("mnuFileSave"));
         },
         {}, false, true},
        {"a line moved past unchanged", [](Harness &h, const QString &f) {
             h.v.files.LoadFile(f);
             // Moving down and back up over a line without changing it must not count as an edit.
             h.v.keyboard.KeyDown(editor::VkDown, 0);
             h.v.keyboard.KeyUp(editor::VkDown, 0);
         },
         {}, false, true},
    };
    for (const Row &r : rows) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("story.txt"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first line\r\nsecond line\r\n");
        f.close();
        Harness h;
        r.before(h, file);
        // Messages and speech from the setup step are cleared, so that only QueryUnload's own
        // question is counted.
        h.window.messages.clear();
        h.spoken().clear();
        h.window.answers = r.answers;
        EXPECT_EQ(h.v.QueryUnload(), r.mayClose) << r.label;
        EXPECT_EQ(h.window.messages.size(), r.asks ? 1u : 0u) << r.label;
        if (r.asks)
            EXPECT_EQ(h.window.messages[0].text, textQ) << r.label;
        if (!r.mayClose)
            EXPECT_EQ(h.texts().last(), QStringLiteral("Not Quitting yet.  Please save your file then quit.")) << r.label;
        // Even when QueryUnload allows the close, ending stays false; this call only asks.
        EXPECT_FALSE(h.v.ending) << "asking ends nothing: " << r.label;
    }
}
