// Output files, the speaker's WAV and silent modes, and the speech log.

#include "Engine.h"
#include "FakeBookSink.h"
#include "Helpers.h"
#include "SpeechLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

using namespace espeak;
using namespace espeak::testing;
using Clock = std::chrono::steady_clock;

namespace {

// ok is set only once a valid data chunk has been copied; on any failure, problem says which check
// failed.
struct Wav {
    bool ok = false;
    QString problem;
    int channels = 0, sampleRate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Reads size bytes at at as a little-endian unsigned value, starting from the highest byte and
// shifting left. For example, bytes 22 56 00 00 give 0x5622 = 22050. The caller keeps at + size
// within bytes.
std::uint32_t Le(const QByteArray &bytes, int at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads a RIFF WAV, checking every size field against the file.
Wav ReadWav(const QString &path)
{
    Wav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        wav.problem = QStringLiteral("cannot open");
        return wav;
    }
    const QByteArray bytes = file.readAll();
    // 44 bytes is the smallest file that can hold the 12-byte RIFF header, a 16-byte fmt chunk
    // with its 8-byte header, and an 8-byte data header.
    if (bytes.size() < 44 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") {
        wav.problem = QStringLiteral("not RIFF WAVE");
        return wav;
    }
    // The RIFF size counts everything after its own 8 bytes, so a writer that left the header
    // stale on closing fails here.
    if (Le(bytes, 4, 4) != std::uint32_t(bytes.size() - 8)) {
        wav.problem = QStringLiteral("RIFF size %1 for a file of %2 bytes").arg(Le(bytes, 4, 4)).arg(bytes.size());
        return wav;
    }
    bool haveFormat = false;
    // Walks the chunks after the 12-byte RIFF header; each chunk is an id, a 4-byte length, then
    // the body.
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const std::uint32_t size = Le(bytes, at + 4, 4);
        // Widened to qint64 so a huge length field cannot wrap around and pass the bound.
        if (at + 8 + qint64(size) > bytes.size()) {
            wav.problem = QStringLiteral("chunk %1 overruns the file").arg(QString::fromLatin1(id));
            return wav;
        }
        if (id == "fmt ") {
            // Format tag 1 is uncompressed PCM, and its fields need at least 16 bytes of body.
            if (Le(bytes, at + 8, 2) != 1 || size < 16) {
                wav.problem = QStringLiteral("not PCM");
                return wav;
            }
            wav.channels = int(Le(bytes, at + 10, 2));
            wav.sampleRate = int(Le(bytes, at + 12, 4));
            wav.bits = int(Le(bytes, at + 22, 2));
            const std::uint32_t byteRate = Le(bytes, at + 16, 4), align = Le(bytes, at + 20, 2);
            // For mono 16-bit at 22050 Hz, align must be 1*16/8 = 2 and byteRate 22050*2 = 44100.
            if (align != std::uint32_t(wav.channels * wav.bits / 8) || byteRate != std::uint32_t(wav.sampleRate) * align) {
                wav.problem = QStringLiteral("inconsistent byte rate or block align");
                return wav;
            }
            haveFormat = true;
        } else if (id == "data") {
            // The data chunk must follow fmt, hold whole 16-bit samples, and end exactly at the
            // file's end, so truncated or trailing bytes are rejected.
            if (!haveFormat || size % 2 || at + 8 + qint64(size) != bytes.size()) {
                wav.problem = QStringLiteral("bad data chunk");
                return wav;
            }
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), bytes.constData() + at + 8, size);
            wav.ok = true;
            return wav;
        }
        // Chunk bodies of odd length carry one pad byte, which size & 1 adds.
        at += 8 + int(size) + int(size & 1);
    }
    wav.problem = QStringLiteral("no data chunk");
    return wav;
}

// --- Output files of recording voices ---------------------------------------------------------

struct FileRow {
    const char *name;
    std::vector<const char *> texts;
};
class OutputFile : public ::testing::TestWithParam<FileRow> {};

// The expected length is the sum of each text rendered alone by a fresh default voice, which is
// compared with tolerance because eSpeak NG varies from run to run.
TEST_P(OutputFile, HoldsTheSpeechInAValidWav)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::size_t expected = 0;
    for (const char *text : GetParam().texts)
        expected += Render(QString::fromUtf8(text), 0, 0).size();

    Rig rig;
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    ASSERT_TRUE(rig.voice->OpenOutputFile(path));
    const auto start = Clock::now();
    for (const char *text : GetParam().texts)
        rig.voice->Speak(QString::fromUtf8(text), 1);
    rig.voice->CloseOutputFile();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();

    const Wav wav = ReadWav(path);
    ASSERT_TRUE(wav.ok) << qPrintable(wav.problem);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.sampleRate, rig.factory->SampleRate());
    EXPECT_EQ(rig.factory->SampleRate(), 22050);
    EXPECT_PRED2(NearCount, wav.samples.size(), expected);
    // An RMS above 500 rules out a file of silence with the right length.
    EXPECT_GT(Rms(wav.samples.data(), wav.samples.size()), 500.0);
    EXPECT_EQ(rig.capture->Count(), 0u); // nothing went to the speaker
    // Written as fast as it is made, not at playing pace.
    EXPECT_LT(took, 0.5 * double(expected) / wav.sampleRate + 0.2);
}

// The lambda names each instance after its FileRow name, such as
// OutputFile/HoldsTheSpeechInAValidWav/one.
INSTANTIATE_TEST_SUITE_P(Texts, OutputFile,
                         ::testing::Values(FileRow{"one", {"This sentence goes into a sound file."}},
                                           FileRow{"several", {"First part.", " ", "Second part, after a pause."}},
                                           FileRow{"long", {"Recording a longer passage of text to a file, "
                                                            "sentence after sentence. And one more."}}),
                         [](const auto &info) { return info.param.name; });

TEST(OutputFile, SpeechReturnsToTheSpeakerAfterClosingAndFailuresAreReported)
{
    QTemporaryDir dir;
    Rig rig;
    // After a failed open, speech goes neither to a file nor to the speaker until CloseOutputFile
    // hands the voice back to the speaker.
    EXPECT_FALSE(rig.voice->OpenOutputFile(dir.filePath(QStringLiteral("missing/folder/x.wav"))));
    rig.voice->Speak(QStringLiteral("Nowhere."), 0);
    EXPECT_EQ(rig.capture->Count(), 0u);
    rig.voice->CloseOutputFile();
    rig.voice->Speak(QStringLiteral("Speaker."), 0);
    EXPECT_GT(rig.capture->Count(), 0u);

    // Opening a second file completes the first.
    const QString first = dir.filePath(QStringLiteral("a.wav")), second = dir.filePath(QStringLiteral("b.wav"));
    ASSERT_TRUE(rig.voice->OpenOutputFile(first));
    rig.voice->Speak(QStringLiteral("Into A."), 1);
    ASSERT_TRUE(rig.voice->OpenOutputFile(second));
    rig.voice->Speak(QStringLiteral("Into B, which is longer."), 1);
    rig.voice->CloseOutputFile();
    const Wav a = ReadWav(first), b = ReadWav(second);
    ASSERT_TRUE(a.ok) << qPrintable(a.problem);
    ASSERT_TRUE(b.ok) << qPrintable(b.problem);
    // Each file must hold only its own text; speech meant for b leaking into a, or the reverse,
    // would break these lengths.
    EXPECT_PRED2(NearCount, a.samples.size(), Render(QStringLiteral("Into A."), 0, 0).size());
    EXPECT_PRED2(NearCount, b.samples.size(), Render(QStringLiteral("Into B, which is longer."), 0, 0).size());
}

// A recording voice's speech as samples of a one-file book: all of it, nothing to the speaker,
// and a book that fails (a full disk) is told as the file's failure is.
TEST(OutputFile, SpeechIntoABookGivesItEverySample)
{
    Rig rig;
    auto book = std::make_shared<fakes::FakeBookSink>();
    ASSERT_TRUE(rig.voice->OpenOutputBook(book));
    rig.voice->Speak(QStringLiteral("Into the book."), 0);
    EXPECT_EQ(rig.capture->Count(), 0u);
    // The fake book counts the samples it is given; the count must match speaking the text alone.
    EXPECT_PRED2(NearCount, static_cast<std::size_t>(book->samples), Render(QStringLiteral("Into the book."), 0, 0).size());
    EXPECT_FALSE(rig.voice->OutputFileFailed());
    EXPECT_TRUE(rig.voice->CloseOutputFile());
    // Closing reports success yet leaves the book unfinished.
    EXPECT_FALSE(book->finished) << "the book is its owner's to finish";

    auto full = std::make_shared<fakes::FakeBookSink>();
    // The fake book fails once it has taken 100 samples. OutputFileFailed must report this,
    // CloseOutputFile must return false, and the speaker must still be used afterwards.
    full->failAfterSamples = 100;
    ASSERT_TRUE(rig.voice->OpenOutputBook(full));
    rig.voice->Speak(QStringLiteral("More than a hundred samples."), 0);
    EXPECT_TRUE(rig.voice->OutputFileFailed());
    EXPECT_FALSE(rig.voice->CloseOutputFile());
    rig.voice->Speak(QStringLiteral("Speaker."), 0);
    EXPECT_GT(rig.capture->Count(), 0u);
}

TEST(OutputFile, MainAndRecordingVoicesInterleave)
{
    QTemporaryDir dir;
    const QString recorded[] = {QStringLiteral("Chapter one."), QStringLiteral("It was a dark night."),
                                QStringLiteral("The end.")};
    std::size_t expected = 0;
    for (const QString &text : recorded)
        expected += Render(text, 3, 2).size();

    // With the paced capture the main voice takes real time, so its reading overlaps all the
    // recorder's Speaks.
    Rig rig(/*paced=*/true);
    auto recorder = rig.factory->CreateVoice();
    recorder->SetVoice(3);
    recorder->SetRate(2);
    const QString path = dir.filePath(QStringLiteral("book.wav"));
    ASSERT_TRUE(recorder->OpenOutputFile(path));
    rig.voice->Speak(kLongText, 1); // the main voice reads aloud meanwhile
    for (const QString &text : recorded) {
        recorder->Speak(text, 1);
        rig.voice->Speak(QStringLiteral("Progress."), 1);
    }
    // Flags 3 with an empty text stop the main voice only; the recording must still hold all three
    // texts.
    rig.voice->Speak(QString(), 3); // silencing the main voice leaves the recording alone
    rig.voice->Speak(QStringLiteral("Done."), 1);
    recorder->CloseOutputFile();
    ASSERT_TRUE(rig.voice->WaitUntilDone(5000));

    const Wav wav = ReadWav(path);
    ASSERT_TRUE(wav.ok) << qPrintable(wav.problem);
    // Texts spoken in a row come out a little longer than each alone.
    EXPECT_NEAR(double(wav.samples.size()), double(expected), expected * 0.04);
    EXPECT_GT(Rms(wav.samples.data(), wav.samples.size()), 500.0);
    EXPECT_GT(rig.capture->Count(), 0u);
}

// The speaker plays from synthesis done ahead of time, so a recording never queues behind it:
// a synchronous Speak into a file returns, with the file complete, while the main voice still
// has most of a long text to play; that text is then heard whole.
TEST(OutputFile, IsWrittenWhileTheSpeakerStillPlays)
{
    QTemporaryDir dir;
    const QString sentence = QStringLiteral("Recorded while the speaker talks.");
    // The length of the whole long text, which the speaker must finally play in full.
    const auto alone = Render(kLongText, 0, 0);
    Rig rig(/*paced=*/true);
    auto recorder = rig.factory->CreateVoice();
    const QString path = dir.filePath(QStringLiteral("meanwhile.wav"));
    ASSERT_TRUE(recorder->OpenOutputFile(path));
    rig.voice->Speak(kLongText, 1);
    ASSERT_TRUE(WaitForSamples(*rig.capture, 1));
    // Two synchronous Speaks into the file while the main voice plays; each must return without
    // waiting for the speaker.
    recorder->Speak(sentence, 0);
    recorder->Speak(sentence, 0);
    recorder->CloseOutputFile();
    // A zero-millisecond wait that fails shows the main voice is still playing when the file is
    // complete.
    EXPECT_FALSE(rig.voice->WaitUntilDone(0));
    const Wav wav = ReadWav(path);
    ASSERT_TRUE(wav.ok) << qPrintable(wav.problem);
    // 600 samples is twice NearCount's minimum tolerance of 300, one for each sentence.
    EXPECT_NEAR(double(wav.samples.size()), 2.0 * Render(sentence, 0, 0).size(), 600.0);
    // Less than half the long text has been played when recording ends, so the recording did not
    // wait behind it.
    EXPECT_LT(rig.capture->Count(), alone.size() / 2);
    ASSERT_TRUE(rig.voice->WaitUntilDone(60000));
    // Within 1% of the whole text's length, so purging nothing and losing nothing while the file
    // was written.
    EXPECT_NEAR(double(rig.capture->Count()), double(alone.size()), alone.size() * 0.01);
}

// --- Speaker modes ----------------------------------------------------------------------------

TEST(SpeakerWav, CollectsEverythingSpokenIntoOneFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("speaker.wav"));
    const QString texts[] = {QStringLiteral("Welcome."), QStringLiteral(" "), QStringLiteral("Goodbye.")};
    std::size_t expected = 0;
    for (const QString &text : texts)
        expected += Render(text, 0, 0).size();
    {
        // A "wav:" prefix makes the speaker write everything spoken into the one file at path.
        EspeakVoiceFactory factory(QStringLiteral("wav:") + path);
        auto voice = factory.CreateVoice();
        for (const QString &text : texts)
            voice->Speak(text, 0);
        // Read while the factory is still alive: the header sizes must already describe the data
        // written so far.
        const Wav whileRunning = ReadWav(path); // sizes are kept right all along
        ASSERT_TRUE(whileRunning.ok) << qPrintable(whileRunning.problem);
        // This last Speak is asynchronous and the factory is destroyed right after it, so its
        // audio may be cut short or missing.
        voice->Speak(QStringLiteral("Goodbye."), 1);
        expected += Render(QStringLiteral("Goodbye."), 0, 0).size();
    }
    const Wav wav = ReadWav(path);
    ASSERT_TRUE(wav.ok) << qPrintable(wav.problem);
    // The lower bound allows that last "Goodbye." to be missing; the upper bound allows 300
    // samples of run-to-run variation.
    EXPECT_GE(wav.samples.size(), expected - Render(QStringLiteral("Goodbye."), 0, 0).size());
    EXPECT_LE(wav.samples.size(), expected + 300);
    EXPECT_GT(Rms(wav.samples.data(), wav.samples.size()), 500.0);
}

TEST(SpeakerSilent, TakesAboutRealTime)
{
    const QString text = QStringLiteral("Nobody hears this, but it takes as long as speaking.");
    // Duration in seconds from the sample count at the engine's 22050 Hz.
    const double seconds = Render(text, 0, 0).size() / 22050.0;
    EspeakVoiceFactory factory(QStringLiteral("silent"));
    auto voice = factory.CreateVoice();
    auto start = Clock::now();
    voice->Speak(text, 0);
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    // The silent speaker must take at least 90% of the audio's duration and finish within one
    // second beyond it.
    EXPECT_GE(took, seconds * 0.9);
    EXPECT_LT(took, seconds + 1.0);

    start = Clock::now();
    voice->Speak(text, 1);
    // Not done after half the duration, done by the full duration plus one second: asynchronous
    // speech is also paced.
    EXPECT_FALSE(voice->WaitUntilDone(int(seconds * 500)));
    EXPECT_TRUE(voice->WaitUntilDone(int(seconds * 1000) + 1000));
    took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(took, seconds * 0.9);
}

// --- Speech log -------------------------------------------------------------------------------

QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromUtf8(file.readAll());
    QStringList lines = all.split(u'\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the log ends with a newline";
    lines.removeLast();
    return lines;
}

struct EscapeRow {
    const char *text;
    const char *logged;
};
class LogEscape : public ::testing::TestWithParam<EscapeRow> {};

TEST_P(LogEscape, WritesTheTextOnOneLine)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("speech.log"));
    Rig rig(false, logPath);
    rig.voice->Speak(QString::fromUtf8(GetParam().text), 1);
    const QStringList lines = ReadLines(logPath);
    ASSERT_EQ(lines.size(), 1);
    const QStringList fields = lines[0].split(u'\t');
    // Exactly six fields means the text added no tab or line break of its own; field 5 holds it
    // escaped.
    ASSERT_EQ(fields.size(), 6) << qPrintable(lines[0]);
    EXPECT_EQ(fields[5], QString::fromUtf8(GetParam().logged));
    EXPECT_TRUE(rig.voice->WaitUntilDone(5000));
}

// Tab, newline and carriage return become \t, \n and \r, and a backslash is doubled, so a literal
// backslash-t logs as \\t and cannot be read as an escaped tab. UTF-8 text, an empty text and a
// single space are logged unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, LogEscape,
                         ::testing::Values(EscapeRow{"plain words", "plain words"}, EscapeRow{"a\tb", "a\\tb"},
                                           EscapeRow{"line\nnext", "line\\nnext"}, EscapeRow{"cr\r\n", "cr\\r\\n"},
                                           EscapeRow{"back\\slash", "back\\\\slash"}, EscapeRow{"\\t", "\\\\t"},
                                           EscapeRow{"", ""}, EscapeRow{" ", " "},
                                           EscapeRow{"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"}));

TEST(Log, OneLinePerSpeakOfEveryVoiceWithItsSettings)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("speech.log"));
    {
        // A line written before the Rig exists must survive, which shows the log is appended to
        // rather than replaced.
        QFile existing(logPath); // the log is appended to
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("earlier\n");
    }
    Rig rig(false, logPath);
    auto recorder = rig.factory->CreateVoice();
    const QString wavPath = dir.filePath(QStringLiteral("take 1.wav"));
    ASSERT_TRUE(recorder->OpenOutputFile(wavPath));

    struct Row {
        platform::Voice *voice;
        int persona; // -1: leave as is
        int rate;
        int flags;
        const char *text;
        const char *name;
        const char *output;
    };
    // Persona numbers map to names as 0 default, 1 Mary, 2 Mike, 3 Sam; -1 keeps the voice's
    // current persona. Rate 15 checks clamping, and the recorder rows check the output field.
    const Row rows[] = {
        {rig.voice.get(), -1, 0, 3, "Welcome to Vel Nor", "default", "speaker"},
        {rig.voice.get(), 1, 3, 0, "Mary speaking", "Mary", "speaker"},
        {rig.voice.get(), 2, -10, 1, "", "Mike", "speaker"},
        {rig.voice.get(), 3, 10, 2, "Sam", "Sam", "speaker"},
        {rig.voice.get(), 0, 15, 1, "same sample", "default", "speaker"},
        {recorder.get(), -1, -4, 1, "Recorded", "default", "take 1.wav"},
        {recorder.get(), 1, -4, 3, "Recorded by Mary", "Mary", "take 1.wav"},
    };
    // Timestamps come from the same clock, so every logged time must lie between these two
    // readings.
    qint64 before = SpeechLog::Elapsed();
    for (const Row &row : rows) {
        if (row.persona >= 0)
            row.voice->SetVoice(row.persona);
        row.voice->SetRate(row.rate);
        row.voice->Speak(QString::fromUtf8(row.text), row.flags);
    }
    recorder->CloseOutputFile();
    recorder->Speak(QStringLiteral("Back"), 0);
    qint64 after = SpeechLog::Elapsed();

    const QStringList lines = ReadLines(logPath);
    // One "earlier" line, one line per row, and one for the recorder's final "Back".
    ASSERT_EQ(lines.size(), int(std::size(rows)) + 2);
    EXPECT_EQ(lines[0], QStringLiteral("earlier"));
    qint64 previous = before;
    for (int i = 0; i < int(std::size(rows)) + 1; ++i) {
        const QStringList fields = lines[i + 1].split(u'\t');
        ASSERT_EQ(fields.size(), 6) << qPrintable(lines[i + 1]);
        bool isNumber = false;
        const qint64 ms = fields[0].toLongLong(&isNumber);
        // Timestamps must be numbers that never decrease from line to line.
        EXPECT_TRUE(isNumber && ms >= previous && ms <= after) << qPrintable(fields[0]);
        previous = ms;
        if (i == int(std::size(rows))) {
            // After closing its file, the recorder keeps its persona (Mary) and rate (-4) but now
            // speaks to the speaker with flags 0.
            EXPECT_EQ(fields.mid(1), (QStringList{"Mary", "-4", "0", "speaker", "Back"}));
            continue;
        }
        const Row &row = rows[i];
        EXPECT_EQ(fields[1], QString::fromUtf8(row.name));
        // The rate is logged clamped to -10..10, so the row with 15 logs 10.
        EXPECT_EQ(fields[2], QString::number(std::clamp(row.rate, -10, 10)));
        EXPECT_EQ(fields[3], QString::number(row.flags));
        // The output field is "speaker" or the file's name without its directory, with its space
        // kept.
        EXPECT_EQ(fields[4], QString::fromUtf8(row.output));
        EXPECT_EQ(fields[5], QString::fromUtf8(row.text));
    }
}

TEST(Log, NoLogWithoutASetting)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("speech.log"));
    Rig rig;
    rig.voice->Speak(QStringLiteral("Unlogged"), 0);
    EXPECT_FALSE(QFile::exists(logPath));
    // A log built with an empty path is disabled.
    SpeechLog none{QString()};
    EXPECT_FALSE(none.IsEnabled());
}

TEST(Log, FromEnvironmentReadsTheSettings)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("env.log"));
    const QString wavPath = dir.filePath(QStringLiteral("env.wav"));
    // FromEnvironment reads both variables; they are unset again afterwards so later tests do not
    // pick them up.
    qputenv("VELNOR_SPEECH_LOG", logPath.toLocal8Bit());
    qputenv("VELNOR_AUDIO", ("wav:" + wavPath).toLocal8Bit());
    {
        auto factory = EspeakVoiceFactory::FromEnvironment();
        auto voice = factory->CreateVoice();
        ASSERT_TRUE(voice);
        voice->Speak(QStringLiteral("From the environment"), 0);
    }
    qunsetenv("VELNOR_SPEECH_LOG");
    qunsetenv("VELNOR_AUDIO");
    const QStringList lines = ReadLines(logPath);
    ASSERT_EQ(lines.size(), 1);
    // The check starts after the timestamp, which varies.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tdefault\t0\t0\tspeaker\tFrom the environment")));
    const Wav wav = ReadWav(wavPath);
    ASSERT_TRUE(wav.ok) << qPrintable(wav.problem);
    EXPECT_GT(Rms(wav.samples.data(), wav.samples.size()), 500.0);
}

} // namespace
