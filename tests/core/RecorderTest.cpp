// The sound-file recorder against the fakes: numbering, names, playlists, the encoder's
// arguments, how many encoders run, failures, and whole recordings.
#include "FakeProcess.h"
#include "FakeTagger.h"
#include "Mp3Fixture.h"
#include "reader/BookPlaylist.h"
#include "files/FileNames.h"
#include "reader/Pieces.h"
#include "Harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include "ByteNamedDir.h"
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <thread>

using fakes::Harness;

namespace {

const QString kStartStop = QStringLiteral("mnuReadToMeStartStop");
// As the voice gets it, after the pronunciation rewriting.
const QString kDone = QStringLiteral("reeding is done. To reenable the Recorder, Please exit and then reenter Vel Nor.");

void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

QString ReadAll(const QString &path)
{
    QFile f(path);
    // An unreadable file gives "<missing>" rather than an empty string, so it cannot match an
    // expected empty or short text by accident.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

QStringList Listing(const QString &dir)
{
    // Only plain files, sorted by name; without QDir::Hidden the dot-files (the numbers lock,
    // leftover copies) never appear here, which is why the tests check those with
    // QFileInfo::exists instead.
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// A started Velnor whose recorder writes into a temporary folder, with a scripted encoder
// that is found on a private search path.
struct RecorderHarness : Harness {
    // Root for everything the harness writes: the recording folder and the private "bin" folder
    // with the scripted encoder.
    fakes::ByteNamedDir tmp;
    QString dir;
    // Created with new and handed to r.encoders.processes below, which takes ownership; the
    // harness keeps the raw pointer only to script the fake encoders and read their book.
    fakes::FakeProcessLauncher *encoders = new fakes::FakeProcessLauncher;
    reader::Recorder &r = v.recorder;

    explicit RecorderHarness(const QString &folderName = QStringLiteral("MP3story.txt"))
    {
        // The folder name defaults to "MP3story.txt", beside the document name "/texts/story.txt"
        // set at the end, which is why the file names in the tests end in "_story.txt".
        dir = tmp.filePath(folderName);
        files::MakePath(dir);
        r.recordingDir = dir;
        // From here on the recorder starts every encoder through the fake launcher rather than a
        // real process.
        r.encoders.processes.reset(encoders);
        const QString bin = tmp.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        // A shell script that exits 0, made executable for its owner, so that EncoderPath finds a
        // program called lame on the search path below.
        QFile lame(bin + QStringLiteral("/lame"));
        lame.open(QIODevice::WriteOnly);
        lame.write("#!/bin/sh\nexit 0\n");
        lame.close();
        lame.setPermissions(lame.permissions() | QFileDevice::ExeOwner);
        // The search path holds only this folder, so the machine's own lame never takes part.
        r.encoders.searchPath = {bin};
        v.files.fileName = QStringLiteral("/texts/story.txt");
    }
    // Points the search path at a folder that is never made, so no encoder is found there.
    void NoEncoder() { r.encoders.searchPath = {tmp.filePath(QStringLiteral("nowhere"))}; }
    QString File(const QString &name) const { return dir + QLatin1Char('/') + name; }
    // The record of every process the fake launcher started; it is shared with the launcher
    // through its book pointer.
    const fakes::ProcessBook &book() const { return *encoders->book; }

    // Starts Read To Me with the recorder on (answering its questions) and ticks to the end.
    void Record(const QStringList &lines)
    {
        SetLines(lines);
        // A recording that cannot be started fails the test here and returns from Record at once.
        ASSERT_TRUE(RecordReading());
    }
    QStringList Notices() const
    {
        QStringList texts;
        // Only messages with an OK button are notices; questions that take Yes/No answers are left
        // out.
        for (const auto &m : window.messages)
            if (m.buttons == platform::ButtonsOk)
                texts << m.text;
        return texts;
    }
    // Records the document, stopping it (F5) from within the recording as soon as when() holds;
    // false when it never did.
    bool RecordStoppedWhen(const std::function<bool()> &when)
    {
        StartRecording();
        bool stopped = false;
        // Runs on each pump of the event loop during the recording, and sends the start/stop
        // command at most once, the first time when() holds.
        window.onProcessEvents = [&] {
            if (!stopped && when()) {
                stopped = true;
                v.MenuCommand(kStartStop);
            }
        };
        // At most 500 ticks, so a reading that never ends fails the test instead of hanging it.
        for (int ticks = 0; v.reader.readingActive && ticks < 500; ++ticks)
            v.Timer1Tick();
        // The hook captures locals by reference, so it is cleared before they go out of scope and
        // before any later recording.
        window.onProcessEvents = nullptr;
        return stopped;
    }
};

// Two headings, each followed by text; the second line holds two sentences, which the recording
// voice speaks as two pieces.
const QStringList kThreeChapters = {QStringLiteral("Chapter 1."), QStringLiteral("In the start. More."),
                                    QStringLiteral("Chapter 2."), QStringLiteral("The end.")};

// ---- numbering and names -------------------------------------------------------------------

struct NumberRow {
    const char *label;
    QStringList present;
    int expected;
};

// FreeSoundFileNumber gives the lowest number not yet held by a name beginning with "!" and five
// digits; each row gets a fresh folder, removed at the end of its iteration.
TEST(FreeSoundFileNumber, Table)
{
    const NumberRow rows[] = {
        {"empty folder", {}, 0},
        {"a gap is used", {"!00000_a.mp3", "!00002_b.wav"}, 1},
        {"any file beginning with the number takes it", {"!00000_a.m3u", "!00001"}, 2},
        {"other files do not count", {"00000_a.mp3", "notes.txt", "!x"}, 0},
    };
    for (const NumberRow &r : rows) {
        QTemporaryDir tmp;
        for (const QString &name : r.present)
            Touch(tmp.filePath(name));
        // Rows: 0 for an empty folder; 1 when 0 and 2 are taken; 2 when a bare "!00001" with no
        // suffix holds 1; 0 when only names without "!" or without digits are present.
        EXPECT_EQ(reader::FreeSoundFileNumber(tmp.path()), r.expected) << r.label;
    }
}

TEST(RecorderStep, OpensTheFileAndItsPlaylistNamedAfterTheChapter)
{
    // File names take 255 bytes here; the number, "_" and ".wav" take 11 of them.
    const QString e = QStringLiteral("\u00e9");
    // One "a" and 122 two-byte letters: 1 + 244 = 245 bytes, and 245 + 11 = 256 is one byte over;
    // the name loses a whole letter rather than half of one, leaving 121 of them (1 + 242 + 11 =
    // 254 bytes).
    const QString longDocument = QStringLiteral("a") + e.repeated(122); // 245 bytes
    struct Row {
        const char *label;
        QString chapter;
        QString document;
        bool wave;
        QString wav;
        QString playlistLine;
    };
    const QString story = QStringLiteral("/texts/story.txt");
    // Without Wave files the sound is still written as .wav first, while its playlist already
    // names the .mp3 it will become.
    const Row rows[] = {
        {"chapter name", QStringLiteral("Intro"), story, false, QStringLiteral("!00000_Intro.wav"),
         QStringLiteral("!00000_Intro.mp3\r\n")},
        {"no chapter yet: the document's name", QStringLiteral("  "), story, false,
         QStringLiteral("!00000_story.txt.wav"), QStringLiteral("!00000_story.txt.mp3\r\n")},
        {"Wave files: the playlist names the WAV file", QStringLiteral("Intro"), story, true,
         QStringLiteral("!00000_Intro.wav"), QStringLiteral("!00000_Intro.wav\r\n")},
        {"a chapter name too long for a file name is cut", QString(300, QLatin1Char('x')), story, false,
         QStringLiteral("!00000_") + QString(244, QLatin1Char('x')) + QStringLiteral(".wav"),
         QStringLiteral("!00000_") + QString(244, QLatin1Char('x')) + QStringLiteral(".mp3\r\n")},
        {"a long document name is cut between two letters", QStringLiteral("  "),
         QStringLiteral("/texts/") + longDocument, true,
         QStringLiteral("!00000_a") + e.repeated(121) + QStringLiteral(".wav"),
         QStringLiteral("!00000_a") + e.repeated(121) + QStringLiteral(".wav\r\n")},
    };
    for (const Row &row : rows) {
        // A fresh harness each row, so every row begins at number 0 in an empty folder.
        RecorderHarness h;
        h.v.files.fileName = row.document;
        h.v.chapters.chapterName = row.chapter;
        h.r.recordWave = row.wave;
        // A rate and a persona that differ from the harness's own, to show the recording voice
        // copies them from the main voice.
        h.v.speech.SetRate(4);
        h.v.speech.mainVoiceIndex = 2;
        // One step opens the sound file for the current chapter and its one-line playlist, and
        // gives the recorder a recording voice that writes into it.
        h.r.RecorderStep();
        const QString wav = h.File(row.wav);
        EXPECT_EQ(h.r.fileSet.soundFilePath, wav) << row.label;
        EXPECT_EQ(h.r.fileSet.soundFileNumber, 0) << row.label;
        ASSERT_TRUE(h.r.recordingVoice) << row.label;
        auto &voice = static_cast<fakes::FakeVoice &>(*h.r.recordingVoice);
        EXPECT_EQ(voice.outputFile, wav) << row.label;
        EXPECT_TRUE(QFileInfo::exists(wav)) << row.label;
        EXPECT_EQ(voice.Rate(), 4) << row.label << ": the main voice's rate";
        // Speaking once makes the fake record the persona in use, read back from the last spoken
        // call.
        voice.Speak(QStringLiteral("x"), 0);
        EXPECT_EQ(h.spoken().back().voice, 2) << row.label << ": the main voice's persona";
        // The playlist sits beside the sound file with the same name and ".m3u", holding one
        // CRLF-ended line.
        EXPECT_EQ(ReadAll(reader::WithExtension(wav, QStringLiteral(".m3u"))), row.playlistLine) << row.label;
    }
}

// The names of a folder by their bytes, in hex for a readable failure.
QStringList RawListing(const QByteArray &folder)
{
    QStringList names;
    // Names are taken as the folder's raw bytes, so a name that is not UTF-8 is compared exactly
    // instead of as a decoded string.
    for (const files::Path &name : files::FolderEntries(files::Path::FromBytes(folder), files::Entries::All))
        names << QString::fromLatin1(name.Bytes().toHex());
    return names;
}

QString Hex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

TEST(RecorderStep, ABookNameThatIsNotUtf8NamesTheFolderAndFilesByItsBytes)
{
    // A lone 0xE9 byte is not valid UTF-8, so the folder and document name can only be matched by
    // their bytes.
    RecorderHarness h(files::NameFromBytes("MP3caf\xE9.txt"));
    const QByteArray folder = QFile::encodeName(h.tmp.path()) + "/MP3caf\xE9.txt";
    h.v.files.fileName = files::NameFromBytes("/texts/caf\xE9.txt");
    h.v.chapters.chapterName = QStringLiteral("  ");
    // Two steps reserve numbers 0 and 1; each file name keeps the document name's bytes unchanged.
    for (int n = 0; n < 2; ++n) {
        h.r.RecorderStep();
        ASSERT_TRUE(h.r.recordingVoice) << n;
        EXPECT_EQ(h.r.fileSet.soundFileNumber, n);
        EXPECT_EQ(files::NameBytes(h.r.fileSet.soundFilePath), folder + "/!0000" + QByteArray::number(n) + "_caf\xE9.txt.wav");
    }
    // Exactly two playlists and two sound files: no number is taken twice, and the numbers lock
    // does not remain.
    EXPECT_EQ(RawListing(folder), QStringList({Hex("!00000_caf\xE9.txt.m3u"), Hex("!00000_caf\xE9.txt.wav"),
                                               Hex("!00001_caf\xE9.txt.m3u"), Hex("!00001_caf\xE9.txt.wav")}))
        << "each number once, and the lock gone with its reservation";
    QFile playlist;
    // The playlist is opened by its byte name and must hold the sound file's byte name, since the
    // player looks the file up by those bytes.
    ASSERT_TRUE(files::OpenFile(playlist, files::NameFromBytes(folder + "/!00000_caf\xE9.txt.m3u"), QIODevice::ReadOnly));
    EXPECT_EQ(Hex(playlist.readAll()), Hex("!00000_caf\xE9.txt.mp3\r\n")) << "the player finds the file by these bytes";
}

// QProcess would hand the encoder "caf\xEF\xBF\xBD.wav" (or "caf?.wav"): no such file.
TEST(ProcessLauncher, AFileNameThatIsNotUtf8ReachesTheProgramAsItsBytes)
{
    fakes::ByteNamedDir tmp;
    const QByteArray root = QFile::encodeName(tmp.path());
    // The source file is made with fopen on raw bytes, so no Qt name conversion is involved;
    // "sound" is 5 bytes, the size each copy must have.
    FILE *f = std::fopen((root + "/caf\xE9.wav").constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("sound", f);
    std::fclose(f);
    // The real Qt launcher, not the fake: /bin/cp must get each non-UTF-8 path as its own bytes.
    const std::unique_ptr<platform::ProcessLauncher> launcher = platform::MakeQtProcessLauncher();
    const struct {
        QByteArray from, to;
    } rows[] = {{"/caf\xE9.wav", "/caf\xE9.mp3"}, {"/caf\xE9.wav", "/plain.mp3"}};
    for (const auto &r : rows) {
        const std::unique_ptr<platform::Process> cp = launcher->Start(
            QStringLiteral("/bin/cp"), {files::NameFromBytes(root + r.from), files::NameFromBytes(root + r.to)}, QString());
        ASSERT_TRUE(cp);
        ASSERT_TRUE(cp->WaitForFinished(10000));
        EXPECT_TRUE(cp->Succeeded()) << r.to.constData();
        EXPECT_EQ(files::FileSize(files::NameFromBytes(root + r.to)), 5) << r.to.constData();
    }
}

TEST(ReserveSoundFile, ANumberIsChosenAndItsFileMadeInOneStepUnderTheFoldersLock)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    Touch(dir + QStringLiteral("/!00000_Taken.wav"));
    // 0 is held by "!00000_Taken.wav", so 1 is reserved and its file made at once.
    EXPECT_EQ(reader::ReserveSoundFile(dir, QStringLiteral("Intro")), 1);
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/!00001_Intro.wav"))) << "made at once, so no one else takes 1";

    // Another recording holds the lock: it has listed the folder and is about to make its
    // file for number 2 under another name. This one waits, then takes the next number.
    QLockFile other(dir + QStringLiteral("/.velnor-numbers.lock"));
    ASSERT_TRUE(other.lock());
    int reserved = -1;
    // The second reservation runs on its own thread, since it must block on the lock while this
    // thread goes on.
    std::thread second([&] { reserved = reader::ReserveSoundFile(dir, QStringLiteral("Intro")); });
    // Gives the thread time to reach the lock; meanwhile the "other recording" makes its file for
    // number 2, then lets go.
    QThread::msleep(200);
    Touch(dir + QStringLiteral("/!00002_Other.wav"));
    other.unlock();
    second.join();
    // The waiting reservation lists the folder only after it gets the lock, so it sees 0 to 2
    // taken and takes 3.
    EXPECT_EQ(reserved, 3);
    EXPECT_EQ(Listing(dir), (QStringList{QStringLiteral("!00000_Taken.wav"), QStringLiteral("!00001_Intro.wav"),
                                         QStringLiteral("!00002_Other.wav"), QStringLiteral("!00003_Intro.wav")}));
    // Listing skips dot-files, so the lock's removal is checked by name.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/.velnor-numbers.lock"))) << "the lock goes with the reservation";
}

// Numbers end at a limit (99999 unless a test lowers it): the last one below it is given, and
// once every number is taken the recording stops, a new one or a resumed one alike.
TEST(RecorderStep, NoFreeNumberStopsReadingAndTheRecorder)
{
    // The limit is lowered to 3, so only numbers 0, 1 and 2 exist; rows either fill all three or
    // leave 2 free, each for a new and a resumed recording.
    const struct {
        const char *label;
        int taken; // numbers 0 to this less one hold a file
        bool resume;
        bool recorded; // into the last number, 2
    } rows[] = {
        {"every number taken", 3, false, false},
        {"every number taken, resuming", 3, true, false},
        {"the last number free", 2, false, true},
        {"the last number free, resuming", 2, true, true},
    };
    for (const auto &row : rows) {
        RecorderHarness h;
        h.r.fileSet.numberLimit = 3;
        // Only the first six characters count, so one file per number is enough.
        for (int n = 0; n < row.taken; ++n)
            Touch(h.File(QStringLiteral("!%1").arg(n, 5, 10, QLatin1Char('0'))));
        // Wave files, so a successful recording leaves its file as it is and the recorder on.
        h.r.recordWave = true;
        h.r.resume = row.resume;
        // "Text." has no heading, so the file is named after the document and needs just the one
        // number.
        h.Record({QStringLiteral("Text.")});
        // With no free number the user is asked for another folder, and nothing is recorded.
        EXPECT_EQ(h.Notices().contains(QStringLiteral("Please select a different sound file directory!")), !row.recorded)
            << row.label;
        EXPECT_EQ(QFileInfo::exists(h.File(QStringLiteral("!00002_story.txt.wav"))), row.recorded) << row.label;
        EXPECT_EQ(h.r.recorderOn, row.recorded) << row.label << ": a Wave recording leaves the recorder on";
        EXPECT_FALSE(h.r.recordingVoice) << row.label;
    }
}

// ---- the encoder's settings ----------------------------------------------------------------

TEST(QualitySettings, Table)
{
    // q falls from 2 to 0 by quality 3 and stays there; the highest bit rate is 24 + 8 × (quality
    // − 1), so quality 10 gives 24 + 72 = 96.
    const reader::EncoderQuality expected[] = {{2, 24}, {1, 32}, {0, 40}, {0, 48}, {0, 56},
                                               {0, 64}, {0, 72}, {0, 80}, {0, 88}, {0, 96}};
    for (int quality = 1; quality <= 10; ++quality) {
        const reader::EncoderQuality got = reader::QualitySettings(quality);
        EXPECT_EQ(got.q, expected[quality - 1].q) << "quality " << quality;
        EXPECT_EQ(got.maxBitRate, expected[quality - 1].maxBitRate) << "quality " << quality;
    }
}

TEST(ConvertToMp3, UnchosenQualityConvertsAsTwoAndEachPathIsOneArgument)
{
    // A space in the folder and document names checks that each path reaches the encoder as a
    // single argument.
    RecorderHarness h(QStringLiteral("MP3my story.txt"));
    h.v.files.fileName = QStringLiteral("/texts/my story.txt");
    h.r.RecorderStep();
    const QString wav = h.File(QStringLiteral("!00000_my story.txt.wav"));
    // Writes some text into the open file, then closing it hands the file to an encoder.
    h.r.Record(QStringLiteral("Some text."), 1);
    h.r.CloseSoundFile();
    ASSERT_EQ(h.book().started.size(), 1u);
    const fakes::ProcessRecord &run = h.book().started[0];
    EXPECT_EQ(run.program, h.r.encoders.EncoderPath());
    // "-q1" and "-B32" are QualitySettings(2), {1, 32}: a quality never chosen is taken as 2; the
    // last two arguments are the WAV file in and the MP3 file out.
    EXPECT_EQ(run.args, (QStringList{QStringLiteral("-mm"), QStringLiteral("-q1"), QStringLiteral("-v"),
                                     QStringLiteral("-b0"), QStringLiteral("-F"), QStringLiteral("-B32"), wav,
                                     h.File(QStringLiteral("!00000_my story.txt.mp3"))}));
    EXPECT_EQ(h.r.mp3Quality, 2) << "stored back";
}

TEST(EncoderPath, TheProgramFolderComesBeforeThePath)
{
    RecorderHarness h;
    QTemporaryDir app;
    h.v.appDir = app.path();
    // The application folder has no lame yet, so the path comes from the harness's search path
    // under tmp.
    EXPECT_TRUE(h.r.encoders.EncoderPath().startsWith(h.tmp.path())) << "only on the search path";
    QFile lame(app.filePath(QStringLiteral("lame")));
    ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
    lame.close();
    // An empty file, made executable, is enough to be chosen over the one on the search path.
    lame.setPermissions(lame.permissions() | QFileDevice::ExeOwner);
    EXPECT_EQ(h.r.encoders.EncoderPath(), app.filePath(QStringLiteral("lame")));
    // With neither the search path nor the application folder holding lame, the path is empty.
    h.NoEncoder();
    QFile::remove(app.filePath(QStringLiteral("lame")));
    EXPECT_EQ(h.r.encoders.EncoderPath(), QString());
}

// ---- whole recordings ----------------------------------------------------------------------

TEST(Recording, Mp3FilesReplaceTheWaveFilesAndTheMenuIsDisabledAtTheEnd)
{
    RecorderHarness h;
    // Each chapter's WAV file is converted and then removed, leaving its MP3 and a playlist naming
    // it.
    h.Record(kThreeChapters);
    // The document begins with a heading: the first file holds only the opening blanks, and
    // is not kept; the numbers go on after it.
    EXPECT_EQ(Listing(h.dir), (QStringList{QStringLiteral("!00001_Chapter1.m3u"), QStringLiteral("!00001_Chapter1.mp3"),
                                           QStringLiteral("!00002_Chapter2.m3u"), QStringLiteral("!00002_Chapter2.mp3"),
                                           QStringLiteral("story.m3u8")}));
    EXPECT_EQ(ReadAll(h.File(QStringLiteral("!00001_Chapter1.m3u"))), QStringLiteral("!00001_Chapter1.mp3\r\n"));
    // One encoder for each of the two kept files, none for the dropped file 0.
    EXPECT_EQ(h.book().started.size(), 2u);
    EXPECT_TRUE(h.r.encoders.pending.empty());
    EXPECT_TRUE(h.r.encoders.failed.isEmpty());
    EXPECT_EQ(h.texts().last(), kDone);
    EXPECT_FALSE(h.r.recorderOn);
    // An item that was never set counts as enabled through the default true, so each of the three
    // must have been turned off.
    for (const char *item : {"mnuReadToMeStartStop", "mnuMP3", "mnuMP3RecorderOnOff"})
        EXPECT_FALSE(h.window.menuEnabled.value(QString::fromLatin1(item), true)) << item;

    // The recording voice (it never purges; the main voice always does) speaks each piece
    // after the breath, and two blanks as it closes each file.
    QStringList recorded;
    for (const auto &call : h.spoken())
        if (!(call.flags & platform::SpeakPurge))
            recorded << call.text;
    const QString b = QStringLiteral(" ");
    // Three blanks before each piece and two as each file closes; file 0 holds only its closing
    // blanks.
    EXPECT_EQ(recorded, (QStringList{b, b,                                   // file 0 closed: blanks only
                                     b, b, b, QStringLiteral("Chapter  1 ."), // file 1: breath, text
                                     b, b, b, QStringLiteral("In the start."),
                                     b, b, b, QStringLiteral("More."),
                                     b, b,                                   // file 1 closed
                                     b, b, b, QStringLiteral("Chapter  2 ."), // file 2
                                     b, b, b, QStringLiteral("The end."),
                                     b, b}));
}

TEST(Recording, WaveFilesStartNoEncoderAndStay)
{
    RecorderHarness h;
    h.r.recordWave = true;
    h.Record(kThreeChapters);
    // No encoder is started at all for Wave files.
    EXPECT_TRUE(h.book().started.empty());
    EXPECT_TRUE(h.r.encoders.pending.empty());
    EXPECT_EQ(Listing(h.dir).filter(QStringLiteral(".wav")).size(), 2);
    EXPECT_EQ(ReadAll(h.File(QStringLiteral("!00002_Chapter2.m3u"))), QStringLiteral("!00002_Chapter2.wav\r\n"));
    EXPECT_TRUE(h.r.recorderOn) << "a Wave recording leaves the recorder on";
    // kDone is not spoken, matching the recorder staying on.
    EXPECT_FALSE(h.texts().contains(kDone));
}

TEST(Recording, MissingEncoderIsToldOnceAndTheWaveFilesStay)
{
    RecorderHarness h;
    // The notice names this folder as the place to put lame.
    h.v.appDir = QStringLiteral("/opt/velnor");
    h.NoEncoder();
    // Both chapter files are closed without an encoder, yet the notice comes once, and
    // encoderMissingTold records that it was given.
    h.Record(kThreeChapters);
    const QStringList notices = h.Notices().filter(QStringLiteral("Lame M P 3 encoder"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], QStringLiteral("Velnor does not contain the Lame M P 3 encoder.But Velnor is willing to ask "
                                         "Lame to work on its behalf.Therefore Velnoqr does not infringe the M P 3 "
                                         "software patents.In order to use Lame you must install the lame package, or "
                                         "place a program called lame intothe /opt/velnor folder.  The package is "
                                         "called lame, spelled L A M E."));
    EXPECT_TRUE(h.r.encoderMissingTold);
    EXPECT_EQ(Listing(h.dir).filter(QStringLiteral(".wav")).size(), 2);
    // The playlist names the WAV file, since that is the file that stays.
    EXPECT_EQ(ReadAll(h.File(QStringLiteral("!00001_Chapter1.m3u"))), QStringLiteral("!00001_Chapter1.wav\r\n"));
}

TEST(Recording, NoMoreEncodersRunThanAllowedAndRecordingWaitsForOne)
{
    RecorderHarness h;
    // At most two encoders at once, each finishing only after 20 polls, so the third file must
    // wait for one of them.
    h.r.encoders.maxRunning = 2;
    h.encoders->script.pollsToFinish = 20;
    QStringList lines;
    for (int i = 1; i <= 6; ++i)
        lines << QStringLiteral("Chapter %1").arg(i) << QStringLiteral("Text %1.").arg(i);
    h.Record(lines);
    // Six chapters give six files, each converted once; mostRunning is the highest number of fakes
    // running at once.
    EXPECT_EQ(h.book().started.size(), 6u);
    EXPECT_EQ(h.book().mostRunning, 2);
    EXPECT_EQ(Listing(h.dir).filter(QStringLiteral(".mp3")).size(), 6);
    EXPECT_TRUE(Listing(h.dir).filter(QStringLiteral(".wav")).isEmpty());
}

TEST(Recording, FailedOrHungEncodersLeaveTheWaveFileAndSaySo)
{
    struct Row {
        const char *label;
        fakes::ProcessScript script;
        qint64 limitMs;
        bool killed;
    };
    const Row rows[] = {
        {"exit code 1", {1, true, 1, false}, 120000, false},
        {"clean exit but no MP3 file", {0, false, 1, false}, 120000, false},
        {"clean exit after its last write failed", {0, true, 1, false, true}, 120000, false},
        {"runs past the limit", {0, true, -1, false}, -1, true},
        {"cannot be started", {0, true, 1, true}, 120000, false},
    };
    for (const Row &row : rows) {
        RecorderHarness h;
        h.encoders->script = row.script;
        // The fixed part of the time limit comes from the row; the per-megabyte part is 0 in every
        // row.
        h.r.encoders.limitBaseMs = row.limitMs;
        h.r.encoders.limitPerMbMs = 0;
        h.Record({QStringLiteral("Just one chapter.")});
        // In every case the WAV file stays, its playlist names it, and its path is in the failed
        // list and in one notice.
        EXPECT_EQ(Listing(h.dir), (QStringList{QStringLiteral("!00000_story.txt.m3u"), QStringLiteral("!00000_story.txt.wav"),
                                               QStringLiteral("story.m3u8")}))
            << row.label;
        EXPECT_EQ(ReadAll(h.File(QStringLiteral("!00000_story.txt.m3u"))), QStringLiteral("!00000_story.txt.wav\r\n"))
            << row.label;
        EXPECT_EQ(h.r.encoders.failed, QStringList{h.File(QStringLiteral("!00000_story.txt.wav"))}) << row.label;
        EXPECT_TRUE(h.Notices().contains(QStringLiteral(
            "The M P 3 encoder failed on 1 file, which stays a Wave file: !00000_story.txt.wav.")))
            << row.label;
        // A failed conversion does not stop the recording from ending as usual.
        EXPECT_EQ(h.texts().last(), kDone) << row.label << ": the recording still ends";
        // Only a started encoder can be killed, so the check is skipped when none was started;
        // only the hung row expects a kill.
        if (!h.book().started.empty()) {
            EXPECT_EQ(h.book().started[0].killed, row.killed) << row.label;
        }
    }
}

TEST(Recording, QuickRecordReadsBackToBackAndSpeaksOnlyChapterStartsAloud)
{
    RecorderHarness h;
    // Quick record reads every piece without waiting between them, so one tick runs the whole
    // document.
    h.r.quickRecord = true;
    h.SetLines(kThreeChapters);
    h.StartRecording();
    h.v.Timer1Tick();
    EXPECT_FALSE(h.v.reader.readingActive) << "one heartbeat tick records the whole document";
    // Aloud (flags 3) after the start: only the first chunk of each chapter.
    QStringList aloud;
    bool started = false;
    for (const auto &call : h.spoken()) {
        // Calls before the start announcement are left out; from there on, only calls with flags 3
        // count as spoken aloud.
        if (call.text == QStringLiteral("starting to reed now.")) {
            started = true;
            continue;
        }
        if (started && call.flags == 3)
            aloud << call.text;
    }
    // Only the first piece of each chapter is heard aloud, then the stop notice and kDone.
    EXPECT_EQ(aloud, (QStringList{QStringLiteral("Chapter  1 ."), QStringLiteral("Chapter  2 ."),
                                  QStringLiteral("stopping reeding now.  Please wait for uh minute or so as the last "
                                                 "sound file conversions complete."),
                                  kDone}));
    EXPECT_EQ(Listing(h.dir).filter(QStringLiteral(".mp3")).size(), 2);
}

TEST(Recording, TheRecordingVoiceReadsInTheSpeakersLanguages)
{
    RecorderHarness h;
    h.r.recordWave = true;
    // French for the book; the Russian word in the second line must be recorded in Russian.
    h.v.book.language = QStringLiteral("fr");
    h.SetLines({QStringLiteral("Chapitre 1."), QStringLiteral("Il dit Привет.")});
    h.StartRecording();
    for (int tick = 0; h.v.reader.readingActive && tick < 50; ++tick)
        h.v.Timer1Tick();
    // Written into the sound files (flags 1), blanks aside: each part as the speaker read it.
    std::vector<std::pair<QString, QString>> recorded, aloud;
    for (const auto &call : h.spoken()) {
        // Blank breaths are skipped; flags 1 marks what went into the sound files, and any other
        // call with a language is taken as aloud.
        if (call.text.trimmed().isEmpty())
            continue;
        if (call.flags == 1)
            recorded.emplace_back(call.text, call.language);
        else if (call.language != QString())
            aloud.emplace_back(call.text, call.language);
    }
    // The line is cut where the language changes, so "Il dit" and "Привет." are separate pieces,
    // each with its own language.
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Chapitre 1."), QStringLiteral("fr")},
        {QStringLiteral("Il dit"), QStringLiteral("fr")},
        {QStringLiteral("Привет."), QStringLiteral("ru")},
    };
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(aloud, expected);
}

TEST(Recording, QuickRecordYieldsToAnOpenMenuAndResumes)
{
    RecorderHarness h;
    h.r.quickRecord = true;
    h.r.recordWave = true;
    h.SetLines(kThreeChapters);
    h.StartRecording();
    int pumps = 0;
    // On the third pump a menu is open, as if the user opened one partway through the quick
    // reading.
    h.window.onProcessEvents = [&] {
        if (++pumps == 3)
            h.v.menus.menuHookInstalled = true; // the user opens a menu meanwhile
    };
    h.v.Timer1Tick();
    // The tick returns with the reading unfinished rather than going on behind the open menu.
    EXPECT_TRUE(h.v.reader.readingActive) << "reading waits while the menu is open";
    h.window.onProcessEvents = nullptr;
    h.v.menus.menuHookInstalled = false;
    // With the menu closed, the next tick reads to the end; both chapter files are there.
    h.v.Timer1Tick();
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_EQ(Listing(h.dir).filter(QStringLiteral(".wav")).size(), 2);
}

TEST(Recording, StopWhileAFileIsClosedFinishesOnce)
{
    RecorderHarness h;
    // One encoder at a time, each finishing after 3 polls, so the second file is still being
    // handed over when the first one's encoder is busy.
    h.encoders->script.pollsToFinish = 3;
    h.r.encoders.maxRunning = 1;
    h.SetLines(kThreeChapters);
    h.StartRecording();
    bool stopped = false;
    h.window.onProcessEvents = [&] {
        // F5 while the second chapter's file is being handed to the encoder.
        if (!stopped && h.book().started.size() == 1 && h.r.fileSet.soundFiles.size() == 2 && !h.r.recordingVoice) {
            stopped = true;
            h.v.MenuCommand(kStartStop);
        }
    };
    for (int ticks = 0; h.v.reader.readingActive && ticks < 100; ++ticks)
        h.v.Timer1Tick();
    ASSERT_TRUE(stopped);
    // A stop that comes while a file is being closed ends the recording once, not twice.
    EXPECT_EQ(h.texts().count(kDone), 1);
    EXPECT_EQ(h.r.fileSet.soundFiles.size(), 2) << "no file is opened after the stop";
    // Both files are still converted after the stop, and none is left as a WAV file.
    EXPECT_EQ(Listing(h.dir).filter(QStringLiteral(".mp3")).size(), 2);
    EXPECT_TRUE(Listing(h.dir).filter(QStringLiteral(".wav")).isEmpty());
}

// ---- failures, folders and the end of the program under way --------------------------------

const QString kCannotWrite = QStringLiteral("Velnor cannot write the sound file ");

// Every playlist in the folder names a file that is there, and no WAV file stands beside
// its MP3 file.
void ExpectWholeSet(const QString &dir, const char *label)
{
    // Listing skips dot-files, so only the visible set is checked.
    const QStringList files = Listing(dir);
    for (const QString &name : files) {
        if (name.endsWith(QLatin1String(".m3u"))) {
            // The playlist's one line, trimmed of its CRLF, must be the name of a file in the
            // folder.
            const QString named = ReadAll(dir + QLatin1Char('/') + name).trimmed();
            EXPECT_TRUE(files.contains(named)) << label << ": " << name.toStdString() << " names " << named.toStdString();
        }
        if (name.endsWith(QLatin1String(".wav"))) {
            // A WAV file beside the MP3 of the same name means a conversion that did not clean up
            // after itself.
            EXPECT_FALSE(files.contains(reader::WithExtension(name, QStringLiteral(".mp3")))) << label;
        }
    }
}

TEST(Recording, AnEmptyRecordingFolderMeansTheDocumentsFolderMadeWithItsParents)
{
    RecorderHarness h;
    // An empty recording folder sends the files to the documents folder instead.
    h.r.recordingDir.clear();
    h.r.recordWave = true;
    // This folder and its parent do not exist yet; the recording must make both.
    h.v.myDocumentsShort = h.tmp.filePath(QStringLiteral("home/Documents"));
    h.Record(kThreeChapters);
    EXPECT_EQ(Listing(h.v.myDocumentsShort).filter(QStringLiteral(".wav")).size(), 2);
    EXPECT_TRUE(h.Notices().filter(kCannotWrite).isEmpty());
}

// A file that cannot be made or written is said once, with its path; the recording stops,
// what was made before is finished, and nothing claims success or disables the menus.
TEST(Recording, ASoundFileThatCannotBeWrittenIsSaidAndStopsTheRecording)
{
    struct Row {
        const char *label;
        bool unwritableFolder;
        int writesBeforeFailure;
        const char *failingFile;
        int wholeFiles; // made before the failure (the lead-in of breaths alone is none)
    };
    // Two ways to fail: the folder cannot be made at all, or the 19th write (into chapter 2's
    // file) fails as a full disk would; each is run for Wave and MP3.
    const Row rows[] = {
        {"folder cannot be made", true, -1, "!00000_story.txt.m3u", 0},
        {"disk full in the second chapter", false, 18, "!00002_Chapter2.wav", 1},
    };
    for (const Row &r : rows) {
        for (const bool wave : {true, false}) {
            RecorderHarness h;
            h.r.recordWave = wave;
            if (r.unwritableFolder) {
                // A plain file where a folder is needed makes every path below it impossible to
                // create.
                Touch(h.tmp.filePath(QStringLiteral("plain-file")));
                h.r.recordingDir = h.tmp.filePath(QStringLiteral("plain-file/MP3story.txt"));
            }
            // How many file writes the fake voices allow before one fails.
            h.voices.fileWritesBeforeFailure = r.writesBeforeFailure;
            h.Record(kThreeChapters);
            const QString failing = h.r.recordingDir + QLatin1Char('/') + QString::fromLatin1(r.failingFile);
            // Only one notice about the failure, naming the full path of the file that failed.
            EXPECT_EQ(h.Notices().filter(kCannotWrite), QStringList{kCannotWrite + failing + QStringLiteral(". The recording stops.")})
                << r.label << wave;
            EXPECT_EQ(h.r.FailedFile(), failing) << r.label;
            EXPECT_EQ(h.r.fileSet.soundFiles.size(), r.wholeFiles) << r.label;
            // The half-made file is removed, so no playlist points at it.
            EXPECT_FALSE(QFileInfo::exists(failing)) << r.label;
            // Files made before the failure are finished: in the MP3 runs they are converted as
            // well.
            EXPECT_EQ(Listing(h.r.recordingDir).filter(wave ? QStringLiteral(".wav") : QStringLiteral(".mp3")).size(),
                      r.wholeFiles)
                << r.label;
            ExpectWholeSet(h.r.recordingDir, r.label);
            // The recording is not reported as done, and the menus stay enabled; the default true
            // lets untouched items pass.
            EXPECT_FALSE(h.texts().contains(kDone)) << r.label;
            EXPECT_FALSE(h.r.recorderOn) << r.label;
            EXPECT_TRUE(h.window.menuEnabled.value(kStartStop, true)) << r.label;
            EXPECT_TRUE(h.window.menuEnabled.value(QStringLiteral("mnuMP3"), true)) << r.label;
        }
    }
}

// Switching the recorder or running the wizard during a reading stops the reading first, and
// a stop that made no recording ends no recording.
TEST(Recording, TheRecorderSwitchDuringAReadingStopsItAndNothingIsEnded)
{
    RecorderHarness h;
    h.SetLines(kThreeChapters);
    // The recorder is off here, so this starts a plain reading.
    h.v.MenuCommand(kStartStop);
    h.v.Timer1Tick();
    // Two ticks to get the reading under way before the switch.
    h.v.Timer1Tick();
    ASSERT_TRUE(h.v.reader.readingActive);
    // Turning the recorder on mid-reading stops that reading first, so none of it goes into a
    // file.
    h.v.MenuCommand(QStringLiteral("mnuMP3RecorderOnOff"));
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_TRUE(h.r.recorderOn);
    // The first answer declines to record now and the second dismisses the notice that follows.
    h.window.answers = {platform::AnswerNo, platform::AnswerOk}; // F5: not now
    h.v.MenuCommand(kStartStop);
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_FALSE(h.texts().contains(kDone));
    EXPECT_TRUE(h.window.menuEnabled.value(kStartStop, true));
    // The folder stays empty: a stop that made no recording leaves nothing behind.
    EXPECT_TRUE(Listing(h.dir).isEmpty());
    // The next reading records.
    h.Record(kThreeChapters);
    EXPECT_EQ(Listing(h.dir).filter(QStringLiteral(".mp3")).size(), 2);
    EXPECT_EQ(h.texts().count(kDone), 1);
}

TEST(Recording, TheWizardDuringAReadingStopsItBeforeItsQuestions)
{
    RecorderHarness h;
    h.SetLines(kThreeChapters);
    h.v.MenuCommand(kStartStop);
    h.v.Timer1Tick();
    h.v.Timer1Tick();
    bool readingDuringQuestion = false;
    // Records whether any question or notice was shown while the reading was still running.
    h.window.onMessageBox = [&](const QString &) { readingDuringQuestion |= h.v.reader.readingActive; };
    // No answers are queued, so the wizard stops after its first question.
    h.v.MenuCommand(QStringLiteral("mnuMP3Wizard")); // the first question goes unanswered
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_FALSE(readingDuringQuestion);
    EXPECT_FALSE(h.window.messages.empty());
}

TEST(Recording, ExitDuringAnMp3RecordingFinishesEveryFileBeforeTheGoodbye)
{
    // Run once with the exit menu command and once with the window being closed.
    for (const bool close : {false, true}) {
        RecorderHarness h;
        // Each encoder takes 4 polls and only one runs, so the first file's conversion is still
        // going when the program is told to end.
        h.encoders->script.pollsToFinish = 4;
        h.r.encoders.maxRunning = 1;
        h.SetLines(kThreeChapters);
        h.StartRecording();
        bool ended = false;
        h.window.onProcessEvents = [&] {
            // In the second chapter, with the first file's encoder still running.
            if (ended || h.r.fileSet.soundFiles.size() != 2 || h.book().started.size() != 1 || !h.r.recordingVoice)
                return;
            ended = true;
            if (close) {
                h.v.Unload();
            } else {
                // Yes answers the exit command's question.
                h.window.answers = {platform::AnswerYes};
                h.v.MenuCommand(QStringLiteral("mnuFileExit"));
            }
        };
        // The loop runs until the window is told to quit, not until the reading ends.
        for (int ticks = 0; !h.window.quit && ticks < 100; ++ticks)
            h.v.Timer1Tick();
        ASSERT_TRUE(ended) << close;
        EXPECT_TRUE(h.window.quit) << close;
        EXPECT_TRUE(h.r.encoders.pending.empty()) << close;
        for (const auto &p : h.book().started)
            EXPECT_FALSE(p.killed) << close;
        EXPECT_EQ(Listing(h.dir).filter(QStringLiteral(".mp3")).size(), 2) << close;
        EXPECT_TRUE(Listing(h.dir).filter(QStringLiteral(".wav")).isEmpty()) << close;
        ExpectWholeSet(h.dir, close ? "close" : "exit");
        const QStringList said = h.texts();
        // The user is told how many files are still being finished; on exit the goodbye must come
        // after that.
        const qsizetype finishing = said.indexOf(QStringLiteral("Vel Nor is finishing 2 sound files. Please wait."));
        EXPECT_GE(finishing, 0) << said.join(QLatin1Char('|')).toStdString();
        if (!close) {
            EXPECT_GT(said.indexOf(QStringLiteral("Vel Nor is ending. Goodbye.")), finishing);
        }
        // Ending the program is not the end of a recording, so kDone is not spoken.
        EXPECT_FALSE(said.contains(kDone)) << close;
    }
}

// A heartbeat tick nested inside a quick-record reading step (a menu left mid-piece restarts
// the heartbeat) must not start a loop of its own that spins until the step ends.
TEST(Recording, ATickNestedInAQuickRecordStepReturns)
{
    RecorderHarness h;
    h.r.quickRecord = true;
    h.r.recordWave = true;
    h.SetLines(kThreeChapters);
    h.StartRecording();
    int depth = 0, nestedPumps = 0;
    bool spun = false;
    h.window.onProcessEvents = [&] {
        // Inside the nested tick every pump is counted; more than 1000 means it is looping on its
        // own, so the reading is stopped to let the test finish.
        if (depth > 0) {
            if (++nestedPumps > 1000) { // the nested tick never returned
                spun = true;
                h.v.reader.StopForEnding();
            }
            return;
        }
        // The depth counter allows only one nested tick, run from a pump of the outer tick's
        // reading step.
        ++depth;
        h.v.Timer1Tick();
        --depth;
    };
    for (int ticks = 0; h.v.reader.readingActive && ticks < 50; ++ticks)
        h.v.Timer1Tick();
    EXPECT_FALSE(spun);
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_EQ(Listing(h.dir).filter(QStringLiteral(".wav")).size(), 2);
}

// ---- the book: tags, the book playlist, resuming -------------------------------------------

// A recorder with a tagger that keeps what it was given; the fake voice writes real WAV data
// (ten bytes a character) so that lengths can be read back.
struct BookHarness : RecorderHarness {
    // Created with new and owned by fileSet.tagger once reset below; the shared tag book outlives
    // it so the test can read what was written.
    fakes::FakeTagger *tagger = new fakes::FakeTagger;
    std::shared_ptr<fakes::TagBook> tags = tagger->book;
    BookHarness()
    {
        r.fileSet.tagger.reset(tagger);
        // Ten bytes for each character spoken, so the WAV files have lengths the tests can work
        // out.
        voices.bytesPerCharacter = 10;
        // A book title and author; the third field is left empty.
        v.book = {QStringLiteral("A Story"), QStringLiteral("Jane Doe"), QString()};
    }
};

const QStringList kTitledChapters = {QStringLiteral("Chapter 1. The Start"), QStringLiteral("It began."),
                                     QStringLiteral("Chapter 2. The Storm"), QStringLiteral("Rain fell.")};

TEST(Book, EveryFileIsTaggedInReadingOrderAndTheBookPlaylistNamesThem)
{
    for (const bool wave : {false, true}) {
        BookHarness h;
        h.r.recordWave = wave;
        // The foreword before the first heading makes file 0 worth keeping, titled with the book's
        // title and named after the document.
        h.Record(QStringList{QStringLiteral("A foreword.")} + kTitledChapters);
        const QString ext = wave ? QStringLiteral(".wav") : QStringLiteral(".mp3");
        const QStringList files = {h.File(QStringLiteral("!00000_story.txt") + ext),
                                   h.File(QStringLiteral("!00001_Chapter1") + ext),
                                   h.File(QStringLiteral("!00002_Chapter2") + ext)};
        const QStringList titles = {QStringLiteral("A Story"), QStringLiteral("Chapter 1. The Start"),
                                    QStringLiteral("Chapter 2. The Storm")};
        for (int i = 0; i < 3; ++i) {
            // Book title as album, chapter heading as title, the author, "Audiobook", the language
            // code, and the track of 3.
            const platform::SoundTags expected{QStringLiteral("A Story"), titles[i], QStringLiteral("Jane Doe"),
                                               QStringLiteral("Audiobook"), QStringLiteral("eng"), i + 1, 3};
            EXPECT_EQ(h.tags->tags.value(files[i]), expected) << wave << i;
            // Tagged once as it was finished (n alone), once more when the book was done.
            EXPECT_EQ(h.tags->writes.count(files[i]), 2) << wave << i;
        }
        // The book playlist is named after the book title, not the document.
        EXPECT_EQ(h.r.fileSet.bookPlaylistPath, h.File(QStringLiteral("A Story.m3u8")));
        if (wave) {
            // Ten bytes a character of 22050 Hz 16-bit sound: the fake's lengths are known.
            const QStringList lines = ReadAll(h.r.fileSet.bookPlaylistPath).split(QLatin1Char('\n'));
            // Seven lines are needed at least: the header, then a length-and-title line and a file
            // name for each of three files.
            ASSERT_GE(lines.size(), 7) << ReadAll(h.r.fileSet.bookPlaylistPath).toStdString();
            EXPECT_EQ(lines[0], QStringLiteral("#EXTM3U"));
            EXPECT_EQ(lines[1].section(QLatin1Char(','), 1), QStringLiteral("A Story"));
            // Playlist lines name files relative to the folder, without a path.
            EXPECT_EQ(lines[2], QStringLiteral("!00000_story.txt.wav"));
            EXPECT_EQ(lines[3].section(QLatin1Char(','), 1), QStringLiteral("Chapter 1. The Start"));
            EXPECT_EQ(lines[6], QStringLiteral("!00002_Chapter2.wav"));
        }
    }
}

TEST(BookPlaylist, TextTable)
{
    const struct {
        const char *label;
        std::vector<reader::BookPlaylistEntry> entries;
        QByteArray text;
    } rows[] = {
        {"none", {}, "#EXTM3U\n"},
        {"whole seconds, rounded",
         {{QStringLiteral("!00001_Ge1.mp3"), 165499, QStringLiteral("Genesis 1")},
          {QStringLiteral("!00002_Ge2.mp3"), 500, QStringLiteral("Genesis 2")}},
         "#EXTM3U\n#EXTINF:165,Genesis 1\n!00001_Ge1.mp3\n#EXTINF:1,Genesis 2\n!00002_Ge2.mp3\n"},
        {"UTF-8, and a title stays on its line",
         {{QStringLiteral("!00001_Chapitre1.mp3"), 2000, QStringLiteral("Chapitre 1\r\nL\u2019\u00e9t\u00e9")}},
         "#EXTM3U\n#EXTINF:2,Chapitre 1  L\xe2\x80\x99\xc3\xa9t\xc3\xa9\n!00001_Chapitre1.mp3\n"},
        {"an unreadable length is 0", {{QStringLiteral("a.mp3"), -1, QStringLiteral("A")}}, "#EXTM3U\n#EXTINF:0,A\na.mp3\n"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(reader::BookPlaylistText(r.entries), r.text) << r.label;
    // "/" in a title becomes "_" so the title cannot name a subfolder; the colon is kept.
    EXPECT_EQ(reader::BookPlaylistName(QStringLiteral("AC/DC: a life"), 255), QStringLiteral("AC_DC: a life.m3u8"));
    EXPECT_EQ(reader::BookPlaylistName(QStringLiteral("  "), 255), QStringLiteral("book.m3u8"));
    // Only the last extension goes, and a name beginning with a dot keeps its dot.
    EXPECT_EQ(reader::BookTitleFromFileName(QStringLiteral("/texts/my.story.txt")), QStringLiteral("my.story"));
    EXPECT_EQ(reader::BookTitleFromFileName(QStringLiteral("/texts/.hidden")), QStringLiteral(".hidden"));
    EXPECT_EQ(reader::BookTitleFromFileName(files::NameFromBytes("/texts/caf\xE9.txt")), QStringLiteral("caf\u00e9"))
        << "a name that is not UTF-8 is read as it is shown";
    // An empty language and an English variant give "eng"; "fr" gives "fre".
    EXPECT_EQ(reader::TagLanguage(QString()), QStringLiteral("eng"));
    EXPECT_EQ(reader::TagLanguage(QStringLiteral("en-us")), QStringLiteral("eng"));
    EXPECT_EQ(reader::TagLanguage(QStringLiteral("fr")), QStringLiteral("fre"));
}

TEST(Book, NoBookTitleGivenMeansTheFilesNameWithoutItsExtension)
{
    BookHarness h;
    // No title or author, so the album comes from the document's name and the artist is empty.
    h.v.book = {};
    h.r.recordWave = true;
    h.Record(kTitledChapters);
    EXPECT_EQ(h.tags->tags.value(h.File(QStringLiteral("!00001_Chapter1.wav"))).album, QStringLiteral("story"));
    EXPECT_EQ(h.tags->tags.value(h.File(QStringLiteral("!00001_Chapter1.wav"))).artist, QString());
    EXPECT_TRUE(QFileInfo::exists(h.File(QStringLiteral("story.m3u8"))));
}

// A file the tagger cannot rewrite (a full disk) stays as it was; the user hears it once
// with its name, and the recording is not taken for a whole one.
TEST(Book, ATagThatCannotBeWrittenIsToldOnceNamingTheFile)
{
    BookHarness h;
    h.r.recordWave = true;
    const QString first = h.File(QStringLiteral("!00001_Chapter1.wav"));
    // Both chapter files fail to be tagged, but only the first is named, and only once.
    h.tags->failing = {first, h.File(QStringLiteral("!00002_Chapter2.wav"))};
    h.Record(kTitledChapters);
    EXPECT_EQ(h.Notices().filter(QStringLiteral("cannot write")),
              QStringList{QStringLiteral("Velnor cannot write the file ") + first + QStringLiteral(". The disk may be full.")});
    EXPECT_EQ(h.r.FailedFile(), first);
    // The file stays where it was, untagged.
    EXPECT_TRUE(QFileInfo::exists(first));
}

TEST(Book, AnUnwritableBookPlaylistIsToldAndNoneIsLeft)
{
    BookHarness h;
    h.r.recordWave = true;
    // A folder in the book playlist's place, with something inside it, so the playlist cannot be
    // written.
    QDir().mkpath(h.File(QStringLiteral("A Story.m3u8/in the way")));
    h.Record(kTitledChapters);
    EXPECT_EQ(h.Notices().filter(QStringLiteral("cannot write")).size(), 1);
    EXPECT_EQ(h.r.FailedFile(), h.File(QStringLiteral("A Story.m3u8")));
    // The playlist path is cleared, so the recording does not claim a playlist it could not write.
    EXPECT_TRUE(h.r.fileSet.bookPlaylistPath.isEmpty());
}

// Resuming, every file of the earlier run that is complete and tagged is kept untouched (and
// nothing is spoken into it); a file cut short is made again under its own number.
TEST(Book, ResumeKeepsCompleteFilesAndRecordsTheRest)
{
    const QStringList lines = {QStringLiteral("Chapter 1."), QStringLiteral("One."), QStringLiteral("Chapter 2."),
                               QStringLiteral("Two."),       QStringLiteral("Chapter 3."), QStringLiteral("Three.")};
    // A run never interrupted, whose listing is what the resumed folder must match.
    BookHarness whole;
    whole.r.recordWave = true;
    whole.Record(lines);
    const QStringList made = Listing(whole.dir);

    BookHarness h;
    h.r.recordWave = true;
    h.Record(lines);
    // As an interrupted run leaves it: chapter 2 cut short (untagged), chapter 3 never begun.
    const QString second = h.File(QStringLiteral("!00002_Chapter2.wav"));
    // Removing the tag and cutting the file to 100 bytes is how an interrupted run leaves a
    // chapter: untagged and short.
    h.tags->tags.remove(second);
    QFile::resize(second, 100);
    for (const QString &name : {QStringLiteral("!00003_Chapter3.wav"), QStringLiteral("!00003_Chapter3.m3u"),
                                QStringLiteral("A Story.m3u8")})
        QFile::remove(h.File(name));
    // A snapshot of chapter 1's contents, to show that resuming leaves it byte for byte.
    const QByteArray firstBytes = ReadAll(h.File(QStringLiteral("!00001_Chapter1.wav"))).toUtf8();

    // The second run, into the same folder with the tags as the files carry them.
    BookHarness again;
    again.r.recordWave = true;
    again.r.recordingDir = h.dir;
    // The resumed run sees the same tags as the earlier one, as if reading them from the files.
    again.tagger->book = h.tags;
    again.r.resume = true;
    again.Record(lines);
    EXPECT_EQ(Listing(h.dir), made);
    EXPECT_EQ(ReadAll(h.File(QStringLiteral("!00001_Chapter1.wav"))).toUtf8(), firstBytes) << "kept as it was";
    // More than 100 bytes shows chapter 2 was recorded again, not left cut.
    EXPECT_GT(QFileInfo(second).size(), 100) << "made again";
    QStringList recorded;
    for (const auto &call : again.spoken())
        if (!(call.flags & platform::SpeakPurge) && !call.text.trimmed().isEmpty())
            recorded << call.text;
    EXPECT_FALSE(recorded.contains(QStringLiteral("One."))) << "nothing spoken into a kept file";
    EXPECT_TRUE(recorded.contains(QStringLiteral("Two.")));
    // Chapter 3, made fresh, is tagged as one of three tracks, so the whole book is counted.
    EXPECT_EQ(h.tags->tags.value(h.File(QStringLiteral("!00003_Chapter3.wav"))).trackCount, 3);
    EXPECT_EQ(ReadAll(h.File(QStringLiteral("A Story.m3u8"))), ReadAll(whole.File(QStringLiteral("A Story.m3u8"))));
}

const QStringList kThreeTitledChapters = {QStringLiteral("Chapter 1."), QStringLiteral("One."),
                                          QStringLiteral("Chapter 2."), QStringLiteral("Two."),
                                          QStringLiteral("Chapter 3."), QStringLiteral("Three.")};

// What the recording voice was given to say, blanks left out.
QStringList RecordedText(const std::vector<fakes::SpokenCall> &calls)
{
    QStringList texts;
    for (const auto &call : calls)
        if (!(call.flags & platform::SpeakPurge) && !call.text.trimmed().isEmpty())
            texts << call.text;
    return texts;
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    // An unreadable file gives "<missing>", so a removed file never equals a real one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A folder shared with another book: resuming takes the numbers this book had, past the other
// book's files (which have the same chapter names), and never touches them; Velnor's own
// half-written copies left by a killed run go, and nothing else hidden does.
TEST(Book, ResumeInAFolderSharedWithAnotherBookLeavesThatBooksFilesAlone)
{
    // Records the three chapters as Wave files into the given folder, under the given book title,
    // with the shared tag book.
    const auto recordInto = [](BookHarness &h, const QString &dir, const QString &title,
                               const std::shared_ptr<fakes::TagBook> &tags) {
        h.r.recordWave = true;
        h.r.recordingDir = dir;
        h.tagger->book = tags;
        h.v.book.title = title;
        h.Record(kThreeTitledChapters);
    };
    const auto tags = std::make_shared<fakes::TagBook>();
    BookHarness other, whole;
    // Both books record into the same folder with the same chapter names; the other book takes the
    // lower numbers.
    recordInto(other, other.dir, QStringLiteral("Other Book"), tags);
    recordInto(whole, other.dir, QStringLiteral("A Story"), tags);
    const QStringList made = Listing(other.dir);
    ASSERT_TRUE(made.contains(QStringLiteral("!00006_Chapter3.wav"))) << made.join(QLatin1Char(' ')).toStdString();
    const QString mine = whole.File(QStringLiteral("A Story.m3u8"));
    const QByteArray playlist = Bytes(mine);
    QHash<QString, QByteArray> theirs;
    QHash<QString, platform::SoundTags> theirTags;
    for (const QString &name : made)
        if (name.startsWith(QLatin1String("!0000")) && name.mid(5, 1).toInt() <= 3) {
            theirs.insert(name, Bytes(other.File(name)));
            theirTags.insert(name, tags->tags.value(other.File(name)));
        }
    ASSERT_EQ(theirs.size(), 6) << "three files and three playlists of the other book";

    // As a killed run leaves it: chapter 2 cut short and untagged, chapter 3 never begun, and
    // copies of Velnor's own half-written.
    const QString second = other.File(QStringLiteral("!00005_Chapter2.wav"));
    tags->tags.remove(second);
    QFile::resize(second, 100);
    for (const QString &name : {QStringLiteral("!00006_Chapter3.wav"), QStringLiteral("!00006_Chapter3.m3u"),
                                QStringLiteral("A Story.m3u8")})
        QFile::remove(other.File(name));
    // Hidden files in the folder: the first two are expected to be removed by the resume, the last
    // two to stay.
    const QStringList leftovers = {QStringLiteral(".velnor-tagging-a1B2c3"), QStringLiteral(".velnor-playlist-Zz0099")};
    const QStringList userFiles = {QStringLiteral(".velnor-tagging-mine"), QStringLiteral(".velnor-playlist-notes.txt")};
    for (const QString &name : leftovers + userFiles)
        Touch(other.File(name));

    BookHarness again;
    again.r.resume = true;
    recordInto(again, other.dir, QStringLiteral("A Story"), tags);
    // Listing leaves out dot-files, so the hidden ones do not take part in this comparison.
    EXPECT_EQ(Listing(other.dir), made);
    // The other book's files keep their bytes and their tags, though they share chapter names with
    // this book.
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        EXPECT_EQ(Bytes(other.File(it.key())), it.value()) << it.key().toStdString();
        EXPECT_EQ(tags->tags.value(other.File(it.key())), theirTags.value(it.key())) << it.key().toStdString();
    }
    EXPECT_GT(QFileInfo(second).size(), 100) << "made again";
    EXPECT_EQ(tags->tags.value(other.File(QStringLiteral("!00006_Chapter3.wav"))).trackCount, 3);
    // The rebuilt book playlist matches the one made before anything was damaged.
    EXPECT_EQ(Bytes(mine), playlist);
    EXPECT_FALSE(RecordedText(again.spoken()).contains(QStringLiteral("One."))) << "chapter 1 was kept";
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(other.File(name))) << name.toStdString();
    for (const QString &name : userFiles)
        EXPECT_TRUE(QFileInfo::exists(other.File(name))) << name.toStdString();
}

// A stop closes the file being recorded with the start of its chapter only: its tags say it
// ends where reading stopped, and a resumed recording makes that chapter again, so that the
// book equals one read without a stop.
TEST(Book, AFileClosedByAStopIsMadeAgainByAResume)
{
    for (const bool wave : {true, false}) {
        BookHarness whole;
        whole.r.recordWave = wave;
        whole.Record(kThreeTitledChapters);
        // A reading that ran to its end marks no file as ending where reading stopped.
        for (const auto &tags : whole.tags->tags)
            EXPECT_FALSE(tags.endsWhereReadingStopped) << wave << ": read to its end";

        BookHarness h;
        h.r.recordWave = wave;
        h.SetLines(kThreeTitledChapters);
        // Stopped once chapter 2's heading is in its file, before its text.
        ASSERT_TRUE(
            h.RecordStoppedWhen([&] { return RecordedText(h.spoken()).contains(QStringLiteral("Chapter  2 .")); }));
        const QString ext = wave ? QStringLiteral(".wav") : QStringLiteral(".mp3");
        const QString first = h.File(QStringLiteral("!00001_Chapter1") + ext);
        const QString cut = h.File(QStringLiteral("!00002_Chapter2") + ext);
        ASSERT_TRUE(QFileInfo::exists(cut)) << wave;
        EXPECT_TRUE(h.tags->tags.value(cut).endsWhereReadingStopped) << wave;
        // The stopped file knows the book only as far as it was read: two tracks.
        EXPECT_EQ(h.tags->tags.value(cut).trackCount, 2) << wave << ": the book as far as it was read";
        EXPECT_FALSE(h.tags->tags.value(first).endsWhereReadingStopped) << wave;
        EXPECT_FALSE(RecordedText(h.spoken()).contains(QStringLiteral("Two."))) << wave;

        BookHarness again;
        again.r.recordWave = wave;
        again.r.recordingDir = h.dir;
        again.tagger->book = h.tags;
        again.r.resume = true;
        again.Record(kThreeTitledChapters);
        // After resuming, the folder and the book playlist are as if the book had been read
        // without a stop.
        EXPECT_EQ(Listing(h.dir), Listing(whole.dir)) << wave;
        EXPECT_EQ(ReadAll(h.File(QStringLiteral("A Story.m3u8"))), ReadAll(whole.File(QStringLiteral("A Story.m3u8"))))
            << wave;
        const QStringList recorded = RecordedText(again.spoken());
        EXPECT_FALSE(recorded.contains(QStringLiteral("One."))) << wave << ": chapter 1 is kept";
        EXPECT_TRUE(recorded.contains(QStringLiteral("Two."))) << wave << ": chapter 2 is made again";
        // Every file ends up marked as read to its end and as one of three tracks.
        for (const QString &name : Listing(h.dir).filter(ext)) {
            const platform::SoundTags tags = h.tags->tags.value(h.File(name));
            EXPECT_FALSE(tags.endsWhereReadingStopped) << wave << " " << name.toStdString();
            EXPECT_EQ(tags.trackCount, 3) << wave << " " << name.toStdString();
        }
    }
}

// An MP3 file whose sound happens to end like an ID3v1 tag is as whole as any other.
TEST(Book, ResumeKeepsAWholeMp3FileThatEndsLikeAnId3v1Tag)
{
    BookHarness h;
    h.Record(kThreeTitledChapters);
    const QString first = h.File(QStringLiteral("!00001_Chapter1.mp3"));
    QFile mp3(first);
    ASSERT_TRUE(mp3.open(QIODevice::WriteOnly));
    // A real MP3 stream of one second at 22050 samples whose last bytes look like an ID3v1 tag;
    // the file must still count as complete.
    mp3.write(fakes::MakeMp3({.samples = 22050, .tagLikeEnd = true}));
    mp3.close();
    BookHarness again;
    again.r.recordingDir = h.dir;
    again.tagger->book = h.tags;
    again.r.resume = true;
    again.Record(kThreeTitledChapters);
    const QStringList recorded = RecordedText(again.spoken());
    // Neither chapter is spoken again: both are kept.
    EXPECT_FALSE(recorded.contains(QStringLiteral("One."))) << "kept";
    EXPECT_FALSE(recorded.contains(QStringLiteral("Two."))) << "kept";
}

// The window's recorder stays on after a Wave recording: the next reading, of another
// document into another folder, is a book of its own, and the first one's files keep theirs.
TEST(Book, EachReadingsBookIsItsOwn)
{
    BookHarness h;
    h.r.recordWave = true;
    // No book data, so the album is the document name, "story".
    h.v.book = {};
    h.Record(kTitledChapters);
    const QString first = h.File(QStringLiteral("!00001_Chapter1.wav"));
    const platform::SoundTags firstTags = h.tags->tags.value(first);
    ASSERT_EQ(firstTags.album, QStringLiteral("story"));
    ASSERT_TRUE(h.r.recorderOn);
    // The write count for the first file, to show the second reading never writes its tags again.
    const int firstWrites = static_cast<int>(h.tags->writes.count(first));

    h.v.files.fileName = QStringLiteral("/texts/poem.txt");
    h.r.recordingDir = h.tmp.filePath(QStringLiteral("MP3poem.txt"));
    files::MakePath(h.r.recordingDir);
    // The recorder stayed on, so this reading records without being started anew, into a new
    // folder for another document.
    h.Record({QStringLiteral("Chapter 9. The Sea"), QStringLiteral("Waves.")});
    EXPECT_EQ(h.tags->tags.value(first), firstTags) << "the first book's tags are left as they were";
    EXPECT_EQ(h.tags->writes.count(first), firstWrites);
    const QString poem = h.r.recordingDir + QStringLiteral("/!00001_Chapter9.wav");
    // The new book's only chapter file is track 1 of 1, with its own album.
    EXPECT_EQ(h.tags->tags.value(poem).album, QStringLiteral("poem"));
    EXPECT_EQ(h.tags->tags.value(poem).track, 1);
    EXPECT_EQ(h.tags->tags.value(poem).trackCount, 1);
    // FilesMade lists only this reading's file, not the first book's.
    EXPECT_EQ(h.r.FilesMade(), QStringList{poem});
    const QString playlist = ReadAll(h.r.recordingDir + QStringLiteral("/poem.m3u8"));
    EXPECT_EQ(playlist.count(QStringLiteral(".wav")), 1) << playlist.toStdString();
    // The second book's playlist goes into its own folder only.
    EXPECT_FALSE(QFileInfo::exists(h.File(QStringLiteral("poem.m3u8"))));
}

// A stop that comes as a chapter's file is closed at the next heading opens no further file,
// and leaves nothing of that heading behind: the next reading's first file is titled after
// its own book.
TEST(Book, AStopAsAFileIsClosedAtAHeadingLeavesNoTitleForTheNextReading)
{
    BookHarness h;
    h.r.recordWave = true;
    h.SetLines(kTitledChapters);
    // At the blanks that close chapter 1's file, spoken once chapter 2's heading is heard.
    ASSERT_TRUE(h.RecordStoppedWhen([&] {
        return !h.spoken().empty() && h.spoken().back().flags == 0 && h.spoken().back().text == QStringLiteral(" ") &&
               !h.texts().filter(QStringLiteral("Chapter  2")).isEmpty();
    }));
    // Only chapter 1's file was made; the heading that was heard opened no file.
    EXPECT_EQ(h.r.fileSet.soundFiles, QStringList{h.File(QStringLiteral("!00001_Chapter1.wav"))});
    ASSERT_TRUE(h.r.recorderOn) << "a Wave recording leaves the recorder on";

    h.v.files.fileName = QStringLiteral("/texts/poem.txt");
    h.v.book = {QStringLiteral("Poems"), QString(), QString()};
    h.r.recordingDir = h.tmp.filePath(QStringLiteral("MP3poem.txt"));
    files::MakePath(h.r.recordingDir);
    // A foreword first, so the first file is titled after the new book rather than a leftover
    // heading.
    h.Record({QStringLiteral("A foreword."), QStringLiteral("Chapter 9. The Sea"), QStringLiteral("Waves.")});
    ASSERT_EQ(h.r.fileSet.soundFiles.size(), 2);
    EXPECT_EQ(h.tags->tags.value(h.r.fileSet.soundFiles[0]).title, QStringLiteral("Poems"));
    EXPECT_EQ(h.tags->tags.value(h.r.fileSet.soundFiles[1]).title, QStringLiteral("Chapter 9. The Sea"));
}

// A chapter split over several files is kept with all its parts, or made again whole.
TEST(Book, ResumeKeepsOrMakesAgainEveryPartOfASplitChapter)
{
    const QStringList lines = {QStringLiteral("Chapter 1."),
                               QStringLiteral("One two three. Four five six. Seven eight nine."),
                               QStringLiteral("Chapter 2."), QStringLiteral("Ten.")};
    const auto record = [&](BookHarness &h) {
        h.r.recordWave = true;
        // At 150 bytes, chapter 1's heading and three sentences take files 1 to 4, and chapter 2
        // takes files 5 and 6.
        h.r.maxSoundFileBytes = 150; // ten bytes a character: chapter 1 takes four files
        h.Record(lines);
    };
    BookHarness whole;
    record(whole);
    ASSERT_TRUE(QFileInfo::exists(whole.File(QStringLiteral("!00004_Chapter1.wav"))));
    const struct {
        const char *label;
        QString cut;       // made untagged and short, as a kill leaves it
        QStringList gone;  // removed
        bool chapter1Again;
    } rows[] = {
        {"chapter 1 whole, the end of chapter 2 missing", QStringLiteral("!00005_Chapter2.wav"),
         {QStringLiteral("!00006_Chapter2.wav"), QStringLiteral("!00006_Chapter2.m3u")}, false},
        {"a part of chapter 1 cut short", QStringLiteral("!00003_Chapter1.wav"),
         {QStringLiteral("!00004_Chapter1.wav"), QStringLiteral("!00004_Chapter1.m3u"),
          QStringLiteral("!00005_Chapter2.wav"), QStringLiteral("!00005_Chapter2.m3u"),
          QStringLiteral("!00006_Chapter2.wav"), QStringLiteral("!00006_Chapter2.m3u")},
         true},
    };
    for (const auto &row : rows) {
        BookHarness h;
        record(h);
        h.tags->tags.remove(h.File(row.cut));
        QFile::resize(h.File(row.cut), 100);
        for (const QString &name : row.gone + QStringList{QStringLiteral("A Story.m3u8")})
            QFile::remove(h.File(name));
        BookHarness again;
        again.r.recordingDir = h.dir;
        again.tagger->book = h.tags;
        again.r.resume = true;
        record(again);
        EXPECT_EQ(Listing(h.dir), Listing(whole.dir)) << row.label;
        EXPECT_EQ(ReadAll(h.File(QStringLiteral("A Story.m3u8"))), ReadAll(whole.File(QStringLiteral("A Story.m3u8"))))
            << row.label;
        EXPECT_EQ(RecordedText(again.spoken()).contains(QStringLiteral("One two three.")), row.chapter1Again) << row.label;
        EXPECT_TRUE(RecordedText(again.spoken()).contains(QStringLiteral("Ten."))) << row.label;
        for (int i = 1; i <= 6; ++i) {
            // The WAV file numbered i; value(0) gives an empty name when there is none, so its
            // tags come back empty and the checks fail.
            const QString name = Listing(h.dir).filter(QStringLiteral("!0000%1_").arg(i)).filter(QStringLiteral(".wav")).value(0);
            // Every part is tagged as its own track of six.
            EXPECT_EQ(h.tags->tags.value(h.File(name)).track, i) << row.label << " " << name.toStdString();
            EXPECT_EQ(h.tags->tags.value(h.File(name)).trackCount, 6) << row.label << " " << name.toStdString();
        }
    }
}

// A run killed before it tagged any file leaves untagged files, the first one named after the
// document: a new run is told it is there. Files of another book, tagged or named otherwise, are not.
TEST(Book, AnEarlierSetIncludesTheUntaggedFirstFileOfTheDocument)
{
    BookHarness h;
    // Two files named after the document and one after another document, none tagged.
    for (const char *name : {"!00000_story.txt.wav", "!00001_notes.txt.wav", "!00002_story.txt.mp3"})
        Touch(h.File(QString::fromLatin1(name)));
    platform::SoundTags another;
    another.album = QStringLiteral("Another Book");
    h.tags->tags.insert(h.File(QStringLiteral("!00002_story.txt.mp3")), another);
    // The untagged first file of this document belongs to the earlier set; the file of notes.txt
    // and the file tagged for another book do not.
    EXPECT_EQ(h.r.EarlierSet(h.dir), QStringList{QStringLiteral("!00000_story.txt.wav")});
}

} // namespace

// ---- files that would grow too big ---------------------------------------------------------

TEST(Recording, AFullFileGoesOnInTheNextNumberOfTheSameChapter)
{
    const QStringList lines = {QStringLiteral("Chapter 1."),
                               QStringLiteral("One two three. Four five six. Seven eight nine."),
                               QStringLiteral("Chapter 2."), QStringLiteral("Ten.")};
    const auto recordedText = [](const std::vector<fakes::SpokenCall> &calls) {
        QStringList texts;
        for (const auto &call : calls)
            if (!(call.flags & platform::SpeakPurge) && !call.text.trimmed().isEmpty())
                texts << call.text;
        return texts;
    };
    // An unsplit run, whose spoken text every split run must repeat exactly.
    RecorderHarness whole;
    whole.r.recordWave = true;
    whole.Record(lines);

    struct Row {
        const char *label;
        bool wave;
        qint64 limit;
        QStringList names; // without extension, in order
    };
    // Names without extension in reading order; each expects a playlist and a sound file.
    const QStringList unsplit = {QStringLiteral("!00001_Chapter1"), QStringLiteral("!00002_Chapter2")};
    // Ten bytes a character: a heading with its breath is 150 bytes, a sentence 140.
    const QStringList split = {QStringLiteral("!00001_Chapter1"),
                               QStringLiteral("!00002_Chapter1"),  QStringLiteral("!00003_Chapter1"),
                               QStringLiteral("!00004_Chapter1"),  QStringLiteral("!00005_Chapter2"),
                               QStringLiteral("!00006_Chapter2")};
    const Row rows[] = {
        {"below the limit: one file a chapter", true, 100000, unsplit},
        {"Wave: each full file goes on in the next", true, 150, split},
        {"MP3: every part is converted", false, 150, split},
    };
    for (const Row &row : rows) {
        RecorderHarness h;
        h.voices.bytesPerCharacter = 10;
        h.r.recordWave = row.wave;
        h.r.maxSoundFileBytes = row.limit;
        h.Record(lines);
        const QString sound = row.wave ? QStringLiteral(".wav") : QStringLiteral(".mp3");
        QStringList expected;
        for (const QString &name : row.names)
            expected << name + QStringLiteral(".m3u") << name + sound;
        expected << QStringLiteral("story.m3u8");
        EXPECT_EQ(Listing(h.dir), expected) << row.label;
        for (const QString &name : row.names)
            EXPECT_EQ(ReadAll(h.File(name + QStringLiteral(".m3u"))), name + sound + QStringLiteral("\r\n")) << row.label;
        // Splitting loses no piece and repeats none.
        EXPECT_EQ(recordedText(h.spoken()), recordedText(whole.spoken())) << row.label << ": nothing lost or repeated";
        if (row.wave) {
            // A file is only closed for size once full, and then before one more sentence.
            for (int i = 0; i + 1 < row.names.size(); ++i) {
                // Every file but the last is checked; the last one ends with the book, not for
                // size.
                const qint64 size = QFileInfo(h.File(row.names[i] + sound)).size();
                EXPECT_LT(size, row.limit + 200) << row.label << " " << row.names[i].toStdString();
                // Only a file followed by one of the same chapter was closed for size, so only it
                // must have reached the limit.
                if (row.names[i + 1].section(QLatin1Char('_'), 1) == row.names[i].section(QLatin1Char('_'), 1)) {
                    EXPECT_GE(size, row.limit) << row.label << " " << row.names[i].toStdString();
                }
            }
        } else {
            ASSERT_EQ(h.book().started.size(), static_cast<size_t>(row.names.size())) << row.label;
            for (int i = 0; i < row.names.size(); ++i)
                EXPECT_EQ(h.book().started[i].args.last(), h.File(row.names[i] + sound)) << row.label;
        }
    }
}

TEST(Recording, ASentenceLongerThanAFileHoldsGoesOnInTheNextFileWithin)
{
    // A book on one line: a sentence of 2,600 characters (no comma, colon or semicolon to cut
    // it at), then a last short one. Ten bytes a character; a file is full at 4,000 bytes.
    const QStringList words = {QStringLiteral("alpha"), QStringLiteral("bravo"), QStringLiteral("charlie")};
    QString sentence;
    // Words are added until the sentence has at least 2,600 characters; at ten bytes each it holds
    // about 26,000 bytes, far beyond one file's 4,000.
    for (int i = 0; sentence.size() < 2600; ++i)
        sentence += words[i % 3] + QLatin1Char(' ');
    sentence = sentence.trimmed() + QLatin1Char('.');
    RecorderHarness h;
    h.voices.bytesPerCharacter = 10;
    h.r.recordWave = true;
    h.r.maxSoundFileBytes = 4000;
    h.Record({sentence + QStringLiteral(" The end.")});

    QStringList recorded;
    for (const auto &call : h.spoken())
        if (!(call.flags & platform::SpeakPurge) && !call.text.trimmed().isEmpty())
            recorded << call.text;
    // Spaces are removed before comparing, since the places the sentence is cut may drop them.
    const auto letters = [](QString text) { return text.remove(QLatin1Char(' ')); };
    EXPECT_EQ(letters(recorded.join(QString())), letters(sentence + QStringLiteral("The end.")))
        << "every part, once, in order";
    EXPECT_EQ(recorded.last(), QStringLiteral("The end.")) << "the last sentence is recorded";
    const QStringList wavs = Listing(h.dir).filter(QStringLiteral(".wav"));
    ASSERT_GE(wavs.size(), 3) << "the sentence went on in further files";
    for (const QString &wav : wavs) {
        // With no heading, every part is named after the document.
        EXPECT_TRUE(wav.endsWith(QStringLiteral("_story.txt.wav"))) << wav.toStdString();
        // Full once it holds the limit; then at most one part of the sentence more.
        EXPECT_LE(QFileInfo(h.File(wav)).size(), 4000 + reader::kLongestRecordedText * 10 + 200) << wav.toStdString();
    }
}

TEST(Recording, AbandonedConversionsLeaveCompleteWaveFilesThatTheirPlaylistsName)
{
    RecorderHarness h;
    h.r.encoders.maxRunning = 1;
    // The fake encoders never finish on their own, so only abandoning them ends the conversions.
    h.encoders->script.pollsToFinish = -1; // encoders that would run on and on
    h.SetLines(kThreeChapters);
    h.StartRecording();
    bool abandoned = false;
    h.window.onProcessEvents = [&] {
        // Stopped, and told to hurry, while the second file waits for the busy encoder.
        if (!abandoned && h.r.encoders.pending.size() == 2) {
            abandoned = true;
            h.v.MenuCommand(kStartStop);
            // Abandoning right after the stop kills the running conversion and drops the waiting
            // one.
            h.r.encoders.Abandon();
        }
    };
    for (int ticks = 0; h.v.reader.readingActive && ticks < 100; ++ticks)
        h.v.Timer1Tick();
    ASSERT_TRUE(abandoned);
    // Both WAV files stay complete and their playlists name the WAV files, since neither was
    // converted.
    EXPECT_EQ(Listing(h.dir), (QStringList{QStringLiteral("!00001_Chapter1.m3u"), QStringLiteral("!00001_Chapter1.wav"),
                                           QStringLiteral("!00002_Chapter2.m3u"), QStringLiteral("!00002_Chapter2.wav"),
                                           QStringLiteral("story.m3u8")}));
    EXPECT_EQ(ReadAll(h.File(QStringLiteral("!00001_Chapter1.m3u"))), QStringLiteral("!00001_Chapter1.wav\r\n"));
    EXPECT_EQ(ReadAll(h.File(QStringLiteral("!00002_Chapter2.m3u"))), QStringLiteral("!00002_Chapter2.wav\r\n"));
    ASSERT_EQ(h.book().started.size(), 1u) << "the waiting file never got an encoder";
    EXPECT_TRUE(h.book().started[0].killed);
    // Nothing is left running once the recording ends.
    EXPECT_EQ(h.book().running, 0);
    EXPECT_TRUE(h.r.encoders.pending.empty());
    EXPECT_EQ(h.texts().count(kDone), 1) << "the recording still ends";
}
