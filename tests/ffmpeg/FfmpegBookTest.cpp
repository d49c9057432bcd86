// The one-file book writer on FFmpeg's libraries: tones with chapter marks, finished, then read
// back with libavformat as players read them (chapters, duration, tags); and a book given up,
// or one the disk will not take, leaves nothing behind.

#include "FfmpegBook.h"
#include "FileSizeLimit.h"
#include "FolderNames.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using ffmpeg::BookFormat;

constexpr int kRate = 22050; // the speech engine's
constexpr int kChunk = 2205; // what the engine hands over at a time

std::vector<std::int16_t> Tone(double seconds, double hz, int amplitude = 8000)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::lround(seconds * kRate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
    return samples;
}

void Feed(platform::BookSink &sink, const std::vector<std::int16_t> &samples)
{
    for (std::size_t at = 0; at < samples.size(); at += kChunk)
        sink.Append(samples.data() + at, std::min<std::size_t>(kChunk, samples.size() - at));
}

struct ChapterRead {
    QString title;
    double start = 0;
    double end = 0;
};

// What libavformat reads of a book: as ffprobe shows it.
struct BookRead {
    bool opened = false;
    double duration = 0;
    std::vector<ChapterRead> chapters;
    std::map<QString, QString> tags; // the file's, and the audio stream's under "stream:"
    QString codec;
    int channels = 0;
    int sampleRate = 0;
};

void ReadTags(const AVDictionary *dictionary, const QString &prefix, std::map<QString, QString> &tags)
{
    const AVDictionaryEntry *e = nullptr;
    while ((e = av_dict_get(dictionary, "", e, AV_DICT_IGNORE_SUFFIX)))
        tags[prefix + QString::fromUtf8(e->key)] = QString::fromUtf8(e->value);
}

BookRead ReadBook(const QString &path)
{
    BookRead read;
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return read;
    read.opened = avformat_find_stream_info(context, nullptr) >= 0;
    read.duration = static_cast<double>(context->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < context->nb_chapters; ++i) {
        const AVChapter *c = context->chapters[i];
        const AVDictionaryEntry *title = av_dict_get(c->metadata, "title", nullptr, 0);
        read.chapters.push_back({title ? QString::fromUtf8(title->value) : QString(),
                                 static_cast<double>(c->start) * av_q2d(c->time_base),
                                 static_cast<double>(c->end) * av_q2d(c->time_base)});
    }
    ReadTags(context->metadata, QString(), read.tags);
    const int audio = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0) {
        const AVStream *stream = context->streams[audio];
        ReadTags(stream->metadata, QStringLiteral("stream:"), read.tags);
        read.codec = QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id));
        read.channels = stream->codecpar->ch_layout.nb_channels;
        read.sampleRate = stream->codecpar->sample_rate;
    }
    avformat_close_input(&context);
    return read;
}

struct FormatRow {
    const char *label;
    BookFormat format;
    int bitRate;
    const char *codec;
    const char *languageTag; // where players find the language
    double markSlack;        // how far a chapter's start may be from its mark, in seconds
    double durationSlack;    // what the format adds to the sound's length, in seconds
};

void PrintTo(const FormatRow &row, std::ostream *out) { *out << row.label; }

class BookSinkTest : public testing::TestWithParam<FormatRow> {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString BookPath() const
    {
        return dir_.filePath(QStringLiteral("Le Phare") + ffmpeg::BookExtension(GetParam().format));
    }
    std::unique_ptr<platform::BookSink> MakeSink() const
    {
        return ffmpeg::MakeBookSink(GetParam().format, kRate, GetParam().bitRate);
    }
    QStringList Left() const { return fakes::FolderNames(dir_.path()); }
    static platform::BookTags Tags()
    {
        return {QStringLiteral("Le Phare"), QStringLiteral("Ann Writer"), QStringLiteral("Audiobook"),
                QStringLiteral("fre"), {}};
    }

    QTemporaryDir dir_;
};

TEST_P(BookSinkTest, ChaptersDurationAndTagsReadBack)
{
    const FormatRow &row = GetParam();
    auto sink = MakeSink();
    ASSERT_TRUE(sink->Begin(BookPath(), Tags())) << sink->Error().toStdString();
    sink->MarkChapter(QStringLiteral("Le Phare"));
    Feed(*sink, Tone(1.0, 440));
    // A mark where the one before stands takes its place: that chapter got no sound.
    sink->MarkChapter(QStringLiteral("Draft"));
    sink->MarkChapter(QStringLiteral("Chapitre 1. La Lampe"));
    Feed(*sink, Tone(1.5, 660));
    sink->MarkChapter(QStringLiteral("Chapitre 2. L'Orage, été"));
    Feed(*sink, Tone(0.5, 880));
    EXPECT_EQ(sink->Samples(), 3 * kRate);
    ASSERT_TRUE(sink->Finish()) << sink->Error().toStdString();
    EXPECT_FALSE(sink->Failed());
    EXPECT_EQ(Left(), QStringList{QFileInfo(BookPath()).fileName()}) << "nothing but the book is left";

    const BookRead book = ReadBook(BookPath());
    ASSERT_TRUE(book.opened);
    EXPECT_EQ(book.codec, QString::fromLatin1(row.codec));
    EXPECT_EQ(book.channels, 1);
    EXPECT_EQ(book.sampleRate, kRate);
    EXPECT_GE(book.duration, 3.0 - 0.001);
    EXPECT_LE(book.duration, 3.0 + row.durationSlack);
    const std::vector<ChapterRead> expected = {{QStringLiteral("Le Phare"), 0.0, 1.0},
                                               {QStringLiteral("Chapitre 1. La Lampe"), 1.0, 2.5},
                                               {QStringLiteral("Chapitre 2. L'Orage, été"), 2.5, 3.0}};
    ASSERT_EQ(book.chapters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(book.chapters[i].title, expected[i].title) << i;
        EXPECT_NEAR(book.chapters[i].start, expected[i].start, row.markSlack) << expected[i].title.toStdString();
        EXPECT_NEAR(book.chapters[i].end, expected[i].end, row.markSlack) << expected[i].title.toStdString();
    }
    const std::map<QString, QString> tags = book.tags;
    const auto tag = [&tags](const char *key) { return tags.count(QString::fromLatin1(key)) ? tags.at(QString::fromLatin1(key)) : QString(); };
    EXPECT_EQ(tag("title"), QStringLiteral("Le Phare"));
    EXPECT_EQ(tag("album"), QStringLiteral("Le Phare"));
    EXPECT_EQ(tag("artist"), QStringLiteral("Ann Writer"));
    EXPECT_EQ(tag("genre"), QStringLiteral("Audiobook"));
    EXPECT_EQ(tag(row.languageTag), QStringLiteral("fre"));
}

// Given up while being written, or dropped unfinished: neither the book nor any part of it is
// left.
TEST_P(BookSinkTest, ABookGivenUpLeavesNothing)
{
    for (const bool abandon : {true, false}) {
        auto sink = MakeSink();
        ASSERT_TRUE(sink->Begin(BookPath(), Tags()));
        sink->MarkChapter(QStringLiteral("Le Phare"));
        Feed(*sink, Tone(0.5, 440));
        if (abandon)
            sink->Abandon();
        sink.reset();
        EXPECT_EQ(Left(), QStringList()) << (abandon ? "abandoned" : "dropped");
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BookSinkTest,
                         testing::Values(FormatRow{"m4b", BookFormat::M4b, 48000, "aac", "stream:language", 0.001, 0.001},
                                         // The encoder's delay and the last frame's padding, in
                                         // whole frames of 576 samples.
                                         FormatRow{"mp3", BookFormat::Mp3, 32000, "mp3", "language", 0.001,
                                                   3 * 576.0 / kRate}),
                         [](const testing::TestParamInfo<FormatRow> &info) { return std::string(info.param.label); });

// A book long enough for its chapters to be encoded side by side, each stretch joined to the
// next in the silence before a heading: no sound is lost or doubled at the join.
TEST(LongBook, StretchesJoinWithoutLosingSound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("long.m4b"));
    auto sink = ffmpeg::MakeBookSink(BookFormat::M4b, kRate, 48000);
    ASSERT_TRUE(sink->Begin(path, {QStringLiteral("long"), {}, QStringLiteral("Audiobook"), QStringLiteral("eng"), {}}));
    for (const char *title : {"Chapter 1", "Chapter 2"}) {
        sink->MarkChapter(QString::fromLatin1(title));
        Feed(*sink, Tone(20.5, 440));
        Feed(*sink, Tone(0.5, 440, 0)); // the breath before the next heading
    }
    ASSERT_TRUE(sink->Finish()) << sink->Error().toStdString();
    const BookRead book = ReadBook(path);
    EXPECT_NEAR(book.duration, 2 * 21.0, 0.001);
    ASSERT_EQ(book.chapters.size(), 2u);
    EXPECT_NEAR(book.chapters[1].start, 21.0, 0.001);
}

// A disk that takes less than the book: while the sound is written (M4B), or only once the
// MP3 book's tag with a large cover goes in front of it.
struct FullDiskRow {
    const char *label;
    BookFormat format;
    int bitRate;
    qsizetype coverBytes;
    rlim_t fileBytes;
    const char *error; // what the user is told
};

void PrintTo(const FullDiskRow &row, std::ostream *out) { *out << row.label; }

class BookOnAFullDisk : public testing::TestWithParam<FullDiskRow> {};

TEST_P(BookOnAFullDisk, FailsAndLeavesNothing)
{
    const FullDiskRow &row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book") + ffmpeg::BookExtension(row.format));
    QByteArray cover;
    if (row.coverBytes > 0)
        cover = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(row.coverBytes, '\0');
    bool finished = true;
    QString error;
    {
        const fakes::FileSizeLimit limit(row.fileBytes);
        auto sink = ffmpeg::MakeBookSink(row.format, kRate, row.bitRate);
        ASSERT_TRUE(sink->Begin(path, {QStringLiteral("book"), {}, QStringLiteral("Audiobook"), QStringLiteral("eng"), cover}));
        sink->MarkChapter(QStringLiteral("Chapter 1"));
        Feed(*sink, Tone(3.0, 440));
        finished = sink->Finish();
        error = sink->Error();
    }
    EXPECT_FALSE(finished);
    EXPECT_EQ(error, QString::fromUtf8(row.error));
    EXPECT_EQ(fakes::FolderNames(dir.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BookOnAFullDisk,
    testing::Values(FullDiskRow{"m4b_sound", BookFormat::M4b, 48000, 0, 8 * 1024, "File too large"},
                    FullDiskRow{"mp3_tag", BookFormat::Mp3, 32000, 60 * 1024, 40 * 1024,
                                "the tags could not be written; the disk may be full"}),
    [](const testing::TestParamInfo<FullDiskRow> &info) { return std::string(info.param.label); });

} // namespace
