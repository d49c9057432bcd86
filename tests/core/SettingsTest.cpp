// The user's settings: remembered between runs, written whole, and a damaged file never
// stops a start.
#include "Harness.h"
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fakes::Harness;

namespace {

// Positions of the three named voices as the start-up test in ShellTest finds them in the fakes'
// default voice list: Mary 1, Mike 2, Sam 3.
constexpr int kMary = 1, kMike = 2, kSam = 3;

// A run of the program on the fakes with its settings in file.
struct ProgramRun {
    // Built with false, so that the constructor body can point the settings at file before Load
    // runs. Load is what reads them, as the remembered-rate test shows, so these steps must stay
    // in this order.
    Harness h{false};
    explicit ProgramRun(const QString &file, bool defaults = false)
    {
        h.v.settingsFile = file;
        h.v.startFromDefaults = defaults;
        h.v.Load(QStringLiteral("/opt/velnor"), QString());
        // The start-up speech, such as the welcome, is dropped here, so each test's checks on
        // spoken calls see only what it caused itself.
        h.voices.spoken.clear();
    }
};

// With ASSERT inside a void helper, a failed open or a short write returns only from this function
// and not from the calling test. Truncate makes the given bytes the whole file even if one was
// already there.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(Settings, ChoicesMadeInOneRunAreThereInTheNext)
{
    QTemporaryDir dir;
    // The file sits in a subfolder that does not exist yet, so the first write must also create
    // that folder.
    const QString file = dir.filePath(QStringLiteral("velnor/velnor.conf"));
    {
        ProgramRun first(file);
        EXPECT_FALSE(QFile::exists(file)) << "nothing is written before anything changes";
        Harness &h = first.h;
        h.v.MenuCommand(QStringLiteral("mnuSpeechSelectMainVoiceSam"));
        h.v.MenuCommand(QStringLiteral("mnuSpeechSelectSpecialVoiceMary"));
        // Two speed-ups from the default rate of 3 give the 5 checked in the second run.
        h.v.MenuCommand(QStringLiteral("mnuSpeechSpeedUpVoice"));
        h.v.MenuCommand(QStringLiteral("mnuSpeechSpeedUpVoice"));
        h.v.MenuCommand(QStringLiteral("mnuSpellingOnOff"));
        h.v.MenuCommand(QStringLiteral("mnuReadToMeVerseFilterOnOff"));
        h.v.MenuCommand(QStringLiteral("mnuEditAutoSpaceNever"));
        h.v.MenuCommand(QStringLiteral("mnuMP3SelectMP3OrWav"));
        h.v.MenuCommand(QStringLiteral("mnuMP3QuickRecord"));
        // The typed text and the Ok answer are used up by the breath-size prompt, which is why
        // they are queued just before that command.
        h.window.typed = {QStringLiteral("7")};
        h.window.answers = {platform::AnswerOk};
        h.v.MenuCommand(QStringLiteral("mnuReadToMeBreathSize"));
        // The typed language name is remembered as the code "fr", as checked in the second run.
        h.window.typed = {QStringLiteral("French")};
        h.v.MenuCommand(QStringLiteral("mnuSpeechReadingLanguage"));
        // This toggle is expected to leave autoLanguage off, both in the next run and on its menu
        // item.
        h.v.MenuCommand(QStringLiteral("mnuSpeechAutoLanguage"));
        ASSERT_TRUE(QFile::exists(file));
        // A write made through a temporary file would leave a second entry in this folder if it
        // were not renamed or removed.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("velnor"))).entryList(QDir::Files).size(), 1)
            << "no temporary file is left beside the settings";
    }
    // The first run has gone out of scope, so this run starts fresh and learns everything from the
    // file alone.
    ProgramRun second(file);
    Harness &h = second.h;
    EXPECT_TRUE(second.h.v.settingsProblem.isEmpty()) << second.h.v.settingsProblem.toStdString();
    EXPECT_EQ(h.v.speech.mainVoiceIndex, kSam);
    EXPECT_EQ(h.v.speech.specialVoiceIndex, kMary);
    EXPECT_EQ(h.voice().Rate(), 5);
    EXPECT_TRUE(h.v.pronunciation.spellingOn);
    EXPECT_TRUE(h.v.chapters.verseFilterOn);
    EXPECT_EQ(h.v.blocks.autoSpaceMode, QStringLiteral("Never"));
    EXPECT_TRUE(h.v.recorder.recordWave);
    EXPECT_TRUE(h.v.recorder.quickRecord);
    EXPECT_EQ(h.v.reader.breathSize, 7);
    EXPECT_EQ(h.v.speech.chosenLanguage, QStringLiteral("fr"));
    EXPECT_FALSE(h.v.speech.autoLanguage);
    EXPECT_FALSE(h.window.menuChecked.value(QStringLiteral("mnuSpeechAutoLanguage")));
    EXPECT_FALSE(h.v.recorder.recorderOn) << "a new run never records until asked to";
    // The menus show the remembered choices as the commands would have.
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuSpellingOnOff")));
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuReadToMeVerseFilterOnOff")));
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuReadToMeVerseFilterOnOff")),
              QStringLiteral("Verse Filter is On"));
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuReadToMeBreathSize")),
              QStringLiteral("Sentence Breath Size = 7"));
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuMP3SelectMP3OrWav")),
              QStringLiteral("Selected type is Wave."));
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuMP3QuickRecord")));
    // Spoken in the remembered voice, spelled as remembered.
    h.v.speech.QuickSay(QStringLiteral("Hi"));
    ASSERT_FALSE(h.spoken().empty());
    EXPECT_EQ(h.spoken().back().voice, kSam);
    EXPECT_EQ(h.spoken().back().text, QStringLiteral("Capitl H i"));
}

// ProgramRun is not used here because it clears the spoken calls, and this test needs the welcome.
TEST(Settings, TheWelcomeIsHeardAtTheRememberedRate)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velnor.conf"));
    // Only the rate is given; every other setting keeps its default.
    WriteFile(file, "format=1\n[speech]\nrate=-4\n");
    Harness h(false);
    h.v.settingsFile = file;
    h.v.Load(QStringLiteral("/opt/velnor"), QString());
    ASSERT_FALSE(h.spoken().empty());
    EXPECT_TRUE(h.spoken().front().text.startsWith(QStringLiteral("Welcome"))) << h.spoken().front().text.toStdString();
    // The first rate the voice was given is the remembered -4, so the rate was set before the
    // welcome was spoken.
    EXPECT_EQ(h.voice().ratesSpoken.front(), -4);
}

TEST(Settings, ADamagedOrUnreadableFileMeansTheDefaultsAndOneLine)
{
    const struct {
        const char *label;
        // The row labelled "a folder in its place" uses a default-constructed QByteArray, which is
        // null; the others are not, even if short.
        QByteArray content; // null: a folder stands where the file should be
    } rows[] = {
        {"binary garbage", QByteArray("\x00\xff\xfe[[[=\x01\x02\n\x7f", 12)},
        {"rate out of range", "format=1\n[speech]\nrate=99\nspelling=true\n"},
        {"rate not a number", "format=1\n[speech]\nrate=fast\n"},
        {"an unknown voice", "format=1\n[speech]\nmainVoice=Zoe\n"},
        {"main and special the same", "format=1\n[speech]\nmainVoice=Mike\nspecialVoice=Mike\n"},
        {"a breath of zero", "format=1\n[reading]\nbreathSize=0\n"},
        {"spelling neither true nor false", "format=1\n[speech]\nspelling=maybe\n"},
        {"an unknown auto-space mode", "format=1\n[editing]\nautoSpace=Sometimes\n"},
        {"another format", "format=2\n[speech]\nrate=5\n"},
        {"no format", "[speech]\nrate=5\n"},
        {"a folder in its place", QByteArray()},
    };
    for (const auto &r : rows) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("velnor.conf"));
        // isNull rather than isEmpty: only the last row's QByteArray() is null, and for that row a
        // folder is made at the settings path.
        if (r.content.isNull())
            ASSERT_TRUE(QDir().mkpath(file));
        else
            WriteFile(file, r.content);
        ProgramRun run(file);
        const Harness &h = run.h;
        // These are the start-up defaults, also seen in ShellTest: rate 3, spelling off, Mary
        // main, Mike special and breath 3. Each damaged row must give all of them, even a row
        // whose only fault is in one other key.
        EXPECT_EQ(h.v.speech.Rate(), 3) << r.label;
        EXPECT_FALSE(h.v.pronunciation.spellingOn) << r.label;
        EXPECT_EQ(h.v.speech.mainVoiceIndex, kMary) << r.label;
        EXPECT_EQ(h.v.speech.specialVoiceIndex, kMike) << r.label;
        EXPECT_EQ(h.v.reader.breathSize, 3) << r.label;
        const QString problem = h.v.settingsProblem;
        // The problem message must name the file and mention the defaults, and must stay on a
        // single line.
        EXPECT_TRUE(problem.contains(file)) << r.label << ": " << problem.toStdString();
        EXPECT_TRUE(problem.contains(QStringLiteral("default"))) << r.label;
        EXPECT_FALSE(problem.contains(QLatin1Char('\n'))) << r.label << ": one line";
    }
}

TEST(Settings, AMissingFileIsTheDefaultsQuietly)
{
    QTemporaryDir dir;
    // Neither the folder nor the file exists, and that is not reported as a problem.
    ProgramRun run(dir.filePath(QStringLiteral("none/velnor.conf")));
    EXPECT_TRUE(run.h.v.settingsProblem.isEmpty());
    EXPECT_EQ(run.h.v.speech.Rate(), 3);
}

TEST(Settings, StartingFromTheDefaultsIgnoresTheFileUntilSomethingChanges)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velnor.conf"));
    const QByteArray kept = "format=1\n[speech]\nrate=8\nmainVoice=Mike\nspecialVoice=Sam\n";
    WriteFile(file, kept);
    // true sets startFromDefaults, so the rate 8 and the voices in the file are not applied.
    ProgramRun run(file, true);
    Harness &h = run.h;
    EXPECT_EQ(h.v.speech.Rate(), 3);
    EXPECT_EQ(h.v.speech.mainVoiceIndex, kMary);
    // A command that changes no setting must leave the file as it was, byte for byte.
    h.v.MenuCommand(QStringLiteral("mnuHelpAbout")); // changes no setting
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kept);
    f.close();
    // Slowing down from the default 3 gives 2. The file is then rewritten from this run's state,
    // so the Mike kept on disk becomes Mary.
    h.v.MenuCommand(QStringLiteral("mnuSpeechSlowDownVoice"));
    const app::SettingsRead read = app::ReadSettings(file);
    EXPECT_TRUE(read.problem.isEmpty());
    EXPECT_EQ(read.settings.rate, 2);
    EXPECT_EQ(read.settings.mainVoice, QStringLiteral("Mary")) << "the file is written whole, from this run";
}

TEST(Settings, TheChapterPhraseKeepsItsExactText)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velnor.conf"));
    app::Settings s;
    // The phrase holds ';', '=', brackets, quotes, a non-ASCII letter and a trailing space, which
    // all have to come back unchanged.
    s.chapterPhrase = QStringLiteral("Kapitel; and = [odd] \"Bücher\" ");
    s.mp3Quality = 10;
    ASSERT_TRUE(app::WriteSettings(file, s));
    const app::SettingsRead read = app::ReadSettings(file);
    EXPECT_TRUE(read.problem.isEmpty());
    // Comparing whole Settings values means every field, not just the phrase, has to survive the
    // round trip.
    EXPECT_EQ(read.settings, s);
}

} // namespace
