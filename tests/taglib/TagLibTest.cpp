// Tags on real sound files (an MP3 that LAME makes here from a tone, a WAV) through the TagLib
// tagger, read back with TagLib as a player's library reads them; and the one way a sound file
// is replaced by a changed copy of it, whole or not at all.

#include "FileSizeLimit.h"
#include "FolderNames.h"
#include "Mp3Fixture.h"
#include "ReplaceFile.h"
#include "RowName.h"
#include "TagLibTagger.h"
#include "reader/Recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

namespace {

// The engine's rate; ToneWav writes one second at it, so 22050 16-bit samples, or 44100 bytes of
// sound after the 44-byte header.
constexpr int kRate = 22050;

// An empty array stands for a file that cannot be opened, so a file that is missing compares
// unequal to any expected contents that are not empty.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when every byte was written, so a short write fails the setup assertions that call it.
bool Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---- ReplaceWithCopy ---------------------------------------------------------------------

struct ReplaceRow {
    const char *label;
    bool targetThere;  // a file is replaced, or a new one made (a book)
    bool sourceThere;
    bool editReadsBack;
    // When above zero, a fakes::FileSizeLimit of this many bytes is held around the replacement;
    // at 200 the result (45 bytes of head plus 400 of sound) cannot be written whole.
    rlim_t fileBytes;  // the most any one file may hold; 0: no limit
    bool replaced;
};

// Lets the test framework print the row's label, not its raw bytes, when a row fails.
void PrintTo(const ReplaceRow &row, std::ostream *out) { *out << row.label; }

class ReplaceWithCopy : public testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplaceWithCopy, WholeOrNotAtAll)
{
    const ReplaceRow &row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The target's name has a '!' and a space, and the edit reopens the copy from the encoded byte
    // path it is handed.
    const QString target = dir.filePath(QStringLiteral("!00001_Chapter 1.mp3"));
    const QString source = dir.filePath(QStringLiteral("book.mp3.part"));
    const QByteArray old = QByteArray("old sound ").repeated(30);
    const QByteArray sound = QByteArray("new sound ").repeated(40);
    const QByteArray head = QByteArray("TAG HEAD ").repeated(5);
    if (row.targetThere) {
        ASSERT_TRUE(Put(target, old));
    }
    if (row.sourceThere) {
        ASSERT_TRUE(Put(source, sound));
        // The source gets mode 0640 so that a replaced target can be checked for the source's
        // permission bits rather than a default.
        ASSERT_EQ(chmod(QFile::encodeName(source).constData(), 0640), 0);
    }
    // The failing rows must leave the folder with exactly these names: no copy may be left behind.
    const QStringList before = fakes::FolderNames(dir.path());
    QByteArray edited;
    // The edit changes the copy by its name, as TagLib does.
    const auto edit = [&](const QByteArray &copy) {
        QFile file(QFile::decodeName(copy));
        if (!file.open(QIODevice::Append))
            return false;
        file.write(" EDIT");
        file.close();
        edited = copy;
        return row.editReadsBack;
    };
    bool replaced = false;
    {
        // The limit lives only inside these braces, so it applies to the replacement and is gone
        // before the results are read.
        std::optional<fakes::FileSizeLimit> limit;
        if (row.fileBytes > 0)
            limit.emplace(row.fileBytes);
        replaced = taglib::ReplaceWithCopy(target, source, head, edit);
    }
    EXPECT_EQ(replaced, row.replaced);
    if (row.replaced) {
        // Head, then the source's bytes, then the edit: 45 + 400 + 5 = 450 bytes.
        EXPECT_EQ(Bytes(target), head + sound + " EDIT");
        struct stat st = {};
        ASSERT_EQ(stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << "the source's permission bits";
        // After success the source is still there, and the copy, renamed onto the target, no
        // longer shows up under its own name.
        EXPECT_EQ(fakes::FolderNames(dir.path()), (QStringList{QStringLiteral("!00001_Chapter 1.mp3"), QStringLiteral("book.mp3.part")}));
        // The copy the edit was handed is a hidden file whose name starts with ".velnor-tagging-".
        EXPECT_TRUE(QFileInfo(edited).fileName().startsWith(QStringLiteral(".velnor-tagging-")));
    } else {
        if (row.targetThere) {
            // Only a target that existed is compared; for a new file the unchanged folder listing
            // checks that nothing was made.
            EXPECT_EQ(Bytes(target), old) << "the file as it was, byte for byte";
        }
        EXPECT_EQ(fakes::FolderNames(dir.path()), before) << "no copy is left";
    }
}

// Two rows succeed; the rest fail through a file-size limit, an edit that returns false, or a
// missing source.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplaceWithCopy,
    testing::Values(ReplaceRow{"a file replaced", true, true, true, 0, true},
                    ReplaceRow{"a new file made", false, true, true, 0, true},
                    ReplaceRow{"a write the disk refuses", true, true, true, 200, false},
                    ReplaceRow{"a disk full for a new file", false, true, true, 200, false},
                    ReplaceRow{"an edit that does not read back", true, true, false, 0, false},
                    ReplaceRow{"no source", true, false, true, 0, false}),
    fakes::RowName<ReplaceRow>);

// ---- the tagger on real files ----------------------------------------------------------------

// One second of a tone as a 16-bit mono WAV file at the engine's rate.
QByteArray ToneWav()
{
    // 440 Hz at amplitude 8000, each sample stored little-endian at byte offset 2 * i.
    QByteArray samples(kRate * 2, '\0');
    for (int i = 0; i < kRate; ++i)
        qToLittleEndian(static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / kRate)), samples.data() + 2 * i);
    return fakes::WavHeader(static_cast<quint32>(samples.size()), kRate) + samples;
}

// What TagLib reads of a tagged file.
struct TagsRead {
    // Every field is empty when TagLib finds no tag, so a missing tag fails each comparison that
    // expects text.
    QString album, title, artist, genre, language, track, comment;
};

// to8Bit(true) gives UTF-8, so accented titles such as "été" read back intact.
QString Text(const TagLib::String &s) { return QString::fromStdString(s.to8Bit(true)); }

TagsRead ReadMp3(const QString &path)
{
    // The false argument reads no audio properties; only the tags are needed.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    TagsRead read;
    if (!file.isValid() || !file.hasID3v2Tag())
        return read;
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag();
    const auto frame = [tag](const char *id) {
        // Only the first frame with the id is read; an absent id gives an empty string.
        const TagLib::ID3v2::FrameList &list = tag->frameListMap()[id];
        return list.isEmpty() ? QString() : Text(list.front()->toString());
    };
    // The comment is left empty here and filled only from a comments frame whose description is
    // "Velnor".
    read = {frame("TALB"), frame("TIT2"), frame("TPE1"), frame("TCON"), frame("TLAN"), frame("TRCK"), {}};
    if (const auto *mark = TagLib::ID3v2::CommentsFrame::findByDescription(tag, "Velnor"))
        read.comment = Text(mark->text());
    return read;
}

TagsRead ReadWav(const QString &path)
{
    TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData(), false);
    TagsRead read;
    if (!file.isValid() || !file.hasInfoTag())
        return read;
    const TagLib::RIFF::Info::Tag *tag = file.InfoTag();
    const auto field = [tag](const char *id) { return Text(tag->fieldText(id)); };
    // The INFO fields in TagsRead order: IPRD holds the album, IPRT the track and ICMT the
    // comment.
    return {field("IPRD"), field("INAM"), field("IART"), field("IGNR"), field("ILNG"), field("IPRT"), field("ICMT")};
}

// The WAV file's chunks, by name, when they fill it exactly and its RIFF size is the file's.
std::map<QByteArray, QByteArray> WholeWavChunks(const QByteArray &wav)
{
    // The map is returned empty unless the RIFF size equals the file size minus 8 and the chunks
    // tile the file to its last byte.
    std::map<QByteArray, QByteArray> chunks;
    if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE" ||
        qFromLittleEndian<quint32>(wav.constData() + 4) != static_cast<quint32>(wav.size() - 8))
        return {};
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        chunks[wav.mid(at, 4)] = wav.mid(at + 8, size);
        // A chunk of odd size is followed by a pad byte: a 5-byte chunk advances 8 + 5 + 1 = 14.
        at += 8 + size + size % 2;
    }
    // If the last chunk claims more bytes than remain, the walk ends past the file's end and the
    // result is empty.
    return at == wav.size() ? chunks : std::map<QByteArray, QByteArray>{};
}

struct KindRow {
    const char *label;
    bool mp3;
};

void PrintTo(const KindRow &row, std::ostream *out) { *out << row.label; }

class Tagger : public testing::TestWithParam<KindRow> {
protected:
    // The file under test is the only file in the folder: for the MP3 row the WAV is encoded with
    // the recorder's arguments and then removed.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QString wav = dir_.filePath(QStringLiteral("!00002_Chapter 1.wav"));
        ASSERT_TRUE(Put(wav, ToneWav()));
        path_ = wav;
        if (GetParam().mp3) {
            path_ = reader::WithExtension(wav, QStringLiteral(".mp3"));
            // As the recorder runs it.
            QProcess lame;
            lame.start(QStringLiteral("lame"), reader::EncoderArguments(2, wav, path_));
            // Allows the encoder ten seconds; a timeout or a missing program fails the setup with
            // Qt's error text.
            ASSERT_TRUE(lame.waitForFinished(10000)) << "lame could not be run: " << lame.errorString().toStdString();
            ASSERT_EQ(lame.exitCode(), 0) << lame.readAllStandardError().toStdString();
            QFile::remove(wav);
        }
        // The untagged bytes, compared against after each write.
        original_ = Bytes(path_);
        ASSERT_FALSE(original_.isEmpty());
    }
    TagsRead Read() const { return GetParam().mp3 ? ReadMp3(path_) : ReadWav(path_); }
    // The sound is never touched: the MP3 frames follow the tag as LAME wrote them, and the WAV
    // file's sound is the same and the file whole.
    void ExpectSoundKept() const
    {
        const QByteArray now = Bytes(path_);
        if (GetParam().mp3) {
            // The tagged MP3 must end with the whole untagged file, so tag bytes may only come
            // before it.
            EXPECT_TRUE(now.endsWith(original_)) << "the MP3 frames changed";
            return;
        }
        const auto chunks = WholeWavChunks(now);
        ASSERT_FALSE(chunks.empty()) << "the WAV file is not whole";
        // For WAV only the data chunk must match; the other chunks may change with the tags.
        EXPECT_EQ(chunks.at("data"), WholeWavChunks(original_).at("data"));
    }

    QTemporaryDir dir_;
    QString path_;
    QByteArray original_;
};

TEST_P(Tagger, TagsReadBackAndATagAgainReplacesThem)
{
    const auto tagger = taglib::MakeTagLibTagger();
    const platform::SoundTags first{.album = QStringLiteral("Le Phare"),
                                    .title = QStringLiteral("Chapitre 1. La Lampe, été"),
                                    .artist = QStringLiteral("Ann Writer"),
                                    .genre = QStringLiteral("Audiobook"),
                                    .language = QStringLiteral("fre"),
                                    .track = 2,
                                    .endsWhereReadingStopped = true};
    ASSERT_TRUE(tagger->Write(path_, first));
    TagsRead read = Read();
    EXPECT_EQ(read.album, first.album);
    EXPECT_EQ(read.title, first.title);
    EXPECT_EQ(read.artist, first.artist);
    EXPECT_EQ(read.genre, first.genre);
    EXPECT_EQ(read.language, QStringLiteral("fre"));
    // With no trackCount set, the track is written as the bare number.
    EXPECT_EQ(read.track, QStringLiteral("2")) << "no count while the book is being recorded";
    EXPECT_EQ(read.comment, QStringLiteral("This file ends where reading stopped."));
    EXPECT_TRUE(tagger->EndsWhereReadingStopped(path_));
    EXPECT_EQ(tagger->Album(path_), first.album);
    ExpectSoundKept();

    // The book done: the count, no author any more, and the chapter recorded whole.
    platform::SoundTags second = first;
    // A cleared artist must come back empty, not keep the earlier one.
    second.artist.clear();
    second.trackCount = 12;
    second.endsWhereReadingStopped = false;
    ASSERT_TRUE(tagger->Write(path_, second));
    read = Read();
    EXPECT_EQ(read.album, second.album);
    EXPECT_EQ(read.artist, QString());
    // With a count the track reads back as number/count.
    EXPECT_EQ(read.track, QStringLiteral("2/12"));
    EXPECT_EQ(read.comment, QString());
    EXPECT_FALSE(tagger->EndsWhereReadingStopped(path_));
    ExpectSoundKept();
    // The tagger's temporary copy must be gone after a successful write.
    EXPECT_EQ(fakes::FolderNames(dir_.path()), QStringList{QFileInfo(path_).fileName()}) << "no copy is left";
}

// A disk that takes the copy of the sound but not the tag TagLib then writes into it: TagLib
// does not check its writes, so the copy must be read back before it replaces the file.
TEST_P(Tagger, ATagTheDiskRefusesLeavesTheFileAsItWas)
{
    const auto tagger = taglib::MakeTagLibTagger();
    const platform::SoundTags tags{.album = QStringLiteral("The Five Books of Moses"),
                                   .title = QStringLiteral("Genesis 1"),
                                   .artist = {},
                                   .genre = QStringLiteral("Audiobook"),
                                   .language = QStringLiteral("eng"),
                                   .track = 1};
    bool written = true;
    {
        // The limit is 16 bytes over the untagged file, so the copy of the sound fits but the
        // tagged file cannot grow to its full size.
        const fakes::FileSizeLimit limit(static_cast<rlim_t>(original_.size()) + 16);
        written = tagger->Write(path_, tags);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(Bytes(path_), original_) << "the file as it was, byte for byte";
    EXPECT_EQ(fakes::FolderNames(dir_.path()), QStringList{QFileInfo(path_).fileName()}) << "no copy is left";
}

// The labels are already plain letters, so they serve as test names unchanged.
INSTANTIATE_TEST_SUITE_P(Kinds, Tagger, testing::Values(KindRow{"mp3", true}, KindRow{"wav", false}),
                         [](const testing::TestParamInfo<KindRow> &info) { return std::string(info.param.label); });

} // namespace

int main(int argc, char **argv)
{
    // A Qt application object exists before any test runs.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
