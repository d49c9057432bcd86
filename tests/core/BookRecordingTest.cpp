// The recorder making one file per book against the fake book: where the chapter marks go,
// the tags the book gets, and what a failure leaves.
#include "FakeBookSink.h"
#include "Harness.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fakes::FakeBookSink;
using Mark = fakes::FakeBookSink::Mark;

namespace {

const QString kStartStop = QStringLiteral("mnuReadToMeStartStop");
const QString kDone = QStringLiteral("reeding is done. To reenable the Recorder, Please exit and then reenter Vel Nor.");
constexpr int kBreath = fakes::FakeVoice::kBreathSamples;
constexpr int kChar = fakes::FakeVoice::kSamplesPerCharacter;

struct BookHarness : fakes::Harness {
    QTemporaryDir tmp;
    std::shared_ptr<FakeBookSink> book = std::make_shared<FakeBookSink>();
    reader::Recorder &r = v.recorder;

    BookHarness()
    {
        r.recordingDir = tmp.filePath(QStringLiteral("MP3story.txt"));
        r.book.sink = book;
        r.book.path = r.recordingDir + QStringLiteral("/Story Book.m4b");
        r.encoders.searchPath = {tmp.filePath(QStringLiteral("nowhere"))}; // a book needs no encoder
        v.files.fileName = QStringLiteral("/texts/story.txt");
        v.book.title = QStringLiteral("Story Book");
    }
    void Record(const QStringList &lines)
    {
        SetLines(lines);
        ASSERT_TRUE(RecordReading());
    }
    QStringList Notices() const
    {
        QStringList texts;
        for (const auto &m : window.messages)
            texts << m.text;
        return texts;
    }
};

const QStringList kThreeChapters = {QStringLiteral("Chapter 1."), QStringLiteral("In the start. More."),
                                    QStringLiteral("Chapter 2."), QStringLiteral("The end.")};

} // namespace

// Each mark stands where its heading's first sound is: after the breath before it, never
// before. The samples of what the fake voice says (a breath, or so many a character) place
// them exactly.
TEST(BookRecording, EachChapterIsMarkedWhereItsHeadingBegins)
{
    struct Row {
        const char *label;
        QStringList lines;
        bool verseFilter;
        bool oneFilePerBook;
        std::vector<Mark> marks; // their starts counted by hand where samples > 0
        std::int64_t samples;    // in the whole book; -1: marks only, 0: neither counted by hand
    };
    // "Chapter  1 ." is what the voice is given for "Chapter 1." (12 characters).
    const Row rows[] = {
        {"a heading first: no opening pause, and no empty chapter before it",
         kThreeChapters,
         false,
         false,
         {{0, QStringLiteral("Chapter 1.")}, {12 * kChar + 3 * kBreath + 13 * kChar + 3 * kBreath + 5 * kChar + 3 * kBreath,
                                              QStringLiteral("Chapter 2.")}},
         (12 + 13 + 5 + 12 + 8) * kChar + 12 * kBreath + kBreath},
        {"an opening before the first heading is a chapter named after the book",
         {QStringLiteral("Opening words."), QStringLiteral("  Chapter 9 The Storm  "), QStringLiteral("Rain.")},
         false,
         false,
         {{0, QStringLiteral("Story Book")}, {14 * kChar + 3 * kBreath, QStringLiteral("Chapter 9 The Storm")}},
         -1},
        {"scripture: a chapter per verse 1",
         {QStringLiteral("Genesis 1:1 In it."), QStringLiteral("Genesis 1:2 And so."), QStringLiteral("Genesis 2:1 Thus."),
          QStringLiteral("Exodus 1:1 Now.")},
         true,
         false,
         {{0, QStringLiteral("Genesis 1")}, {0, QStringLiteral("Genesis 2")}, {0, QStringLiteral("Exodus 1")}},
         0},
        {"scripture, a file per book: a chapter per book",
         {QStringLiteral("Genesis 1:1 In it."), QStringLiteral("Genesis 2:1 Thus."), QStringLiteral("Exodus 1:1 Now.")},
         true,
         true,
         {{0, QStringLiteral("Genesis")}, {0, QStringLiteral("Exodus")}},
         0},
    };
    for (const Row &row : rows) {
        BookHarness h;
        h.v.chapters.verseFilterOn = row.verseFilter;
        h.SetLines(row.lines);
        h.r.recorderOn = true;
        // Scripture asks first whether a file per chapter (no: one per book); then begin, and OK.
        h.window.answers = {platform::AnswerYes, platform::AnswerOk};
        if (row.verseFilter)
            h.window.answers.insert(h.window.answers.begin(),
                                    row.oneFilePerBook ? platform::AnswerNo : platform::AnswerYes);
        h.v.MenuCommand(kStartStop);
        for (int ticks = 0; h.v.reader.readingActive && ticks < 500; ++ticks)
            h.v.Timer1Tick();
        ASSERT_FALSE(h.v.reader.readingActive) << row.label;
        const FakeBookSink &book = *h.book;
        ASSERT_EQ(book.marks.size(), row.marks.size()) << row.label;
        if (row.samples != 0) {
            EXPECT_EQ(book.marks, row.marks) << row.label;
        }
        if (row.samples > 0) {
            EXPECT_EQ(book.samples, row.samples) << row.label;
        }
        // Where the samples are not counted by hand: each mark is where the recording voice
        // began the text that names the chapter, never at the breath before it.
        std::int64_t at = 0;
        std::vector<Mark> headings;
        for (const auto &call : h.spoken()) {
            if (call.flags & platform::SpeakPurge)
                continue; // the main voice
            const bool blank = call.text.trimmed().isEmpty();
            // A heading, or a verse 1 read with its book and chapter in front ("Genesis 1, ...").
            static const QRegularExpression verseOne(QStringLiteral("^[A-Za-z]+ *[0-9]+ *,"));
            if (!blank && (call.text.contains(QStringLiteral("Chapter")) || verseOne.match(call.text).hasMatch()))
                headings.push_back({at, QString()});
            at += blank ? kBreath : call.text.size() * kChar;
        }
        ASSERT_EQ(headings.size(), row.marks.size() - (row.marks.front().title == QStringLiteral("Story Book") ? 1 : 0))
            << row.label;
        for (std::size_t i = 0; i < headings.size(); ++i) {
            const Mark &mark = book.marks[book.marks.size() - headings.size() + i];
            EXPECT_EQ(mark.start, headings[i].start) << row.label << " chapter " << i;
            EXPECT_EQ(mark.title, row.marks[row.marks.size() - headings.size() + i].title) << row.label;
        }
        EXPECT_EQ(book.samples, at) << row.label;
        EXPECT_TRUE(book.finished) << row.label;
        EXPECT_FALSE(book.abandoned) << row.label;
    }
}

TEST(BookRecording, TheBookGetsItsTagsAndIsTheOnlyFileMade)
{
    BookHarness h;
    h.v.book.author = QStringLiteral("Ann Author");
    h.r.book.cover = QByteArray("\x89PNG\r\n\x1a\nrest", 12);
    h.Record(kThreeChapters);
    const FakeBookSink &book = *h.book;
    EXPECT_EQ(book.path, h.r.book.path);
    EXPECT_EQ(book.tags.title, QStringLiteral("Story Book"));
    EXPECT_EQ(book.tags.author, QStringLiteral("Ann Author"));
    EXPECT_EQ(book.tags.genre, QStringLiteral("Audiobook"));
    EXPECT_EQ(book.tags.language, QStringLiteral("eng"));
    EXPECT_EQ(book.tags.cover, h.r.book.cover);
    EXPECT_TRUE(book.finished);
    // No numbered files, playlists or encoders: the book is all there is.
    EXPECT_TRUE(h.r.fileSet.soundFiles.isEmpty());
    EXPECT_TRUE(QDir(h.r.recordingDir).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(h.r.FailedFile().isEmpty());
    EXPECT_TRUE(h.Notices().filter(QStringLiteral("Lame")).isEmpty()) << "the missing encoder is not a book's concern";
    EXPECT_EQ(h.texts().last(), kDone);
    EXPECT_FALSE(h.r.recorderOn);
}

TEST(TagLanguage, Table)
{
    const struct {
        const char *language;
        const char *code;
    } rows[] = {{"", "eng"}, {"en", "eng"}, {"en-gb", "eng"}, {"de", "ger"}, {"fr", "fre"}};
    for (const auto &row : rows)
        EXPECT_EQ(reader::TagLanguage(QString::fromLatin1(row.language)), QString::fromLatin1(row.code)) << row.language;
}

// A book that cannot be begun, written or finished is said once, naming it, and is given up:
// nothing of it is left, and the recording claims no success.
TEST(BookRecording, AFailureNamesTheBookAndGivesItUp)
{
    struct Row {
        const char *label;
        bool failBegin;
        std::int64_t failAfterSamples;
        bool failFinish;
    };
    const Row rows[] = {
        {"cannot be begun", true, -1, false},
        {"the disk fills in the second chapter", false, 14 * kBreath, false},
        {"cannot be finished", false, -1, true},
    };
    for (const Row &row : rows) {
        BookHarness h;
        h.book->failBegin = row.failBegin;
        h.book->failAfterSamples = row.failAfterSamples;
        h.book->failFinish = row.failFinish;
        h.Record(kThreeChapters);
        const QString notice = QStringLiteral("Velnor cannot write the sound file ") + h.r.book.path +
                               QStringLiteral(". The recording stops.");
        EXPECT_EQ(h.Notices().filter(QStringLiteral("cannot write")), QStringList{notice}) << row.label;
        EXPECT_EQ(h.r.FailedFile(), h.r.book.path) << row.label;
        EXPECT_TRUE(h.book->abandoned) << row.label;
        EXPECT_FALSE(h.book->finished) << row.label;
        EXPECT_FALSE(h.texts().contains(kDone)) << row.label;
        EXPECT_FALSE(h.r.recorderOn) << row.label;
        EXPECT_TRUE(h.window.menuEnabled.value(kStartStop, true)) << row.label;
    }
}
