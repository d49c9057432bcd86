// Whether an encoder's MP3 file is whole, judged from its Info/Xing frame against the file's
// size and the WAV file's length. Add a row for every way a file was seen to be cut short.
#include "Mp3Fixture.h"
#include "reader/SoundFileCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns a bool rather than asserting inside, so the ASSERT at each call stops the test itself.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(Mp3IsWhole, Table)
{
    using fakes::MakeMp3;
    struct Row {
        const char *label;
        QByteArray mp3;
        // cutBytes is taken off the end after the file was made, which imitates a last write that
        // was lost.
        int cutBytes; // taken off the end after the file was made
        qint64 wavSamples;
        bool whole;
    };
    const Row rows[] = {
        {"as the encoder left it", MakeMp3({.samples = 22050}), 0, 22050, true},
        {"behind an ID3v2 tag and before an ID3v1 tag",
         MakeMp3({.samples = 22050, .id3v2Body = QByteArray(300, 'x'), .id3v1 = true}), 0, 22050, true},
        {"sound that happens to end like an ID3v1 tag", MakeMp3({.samples = 22050, .tagLikeEnd = true}), 0, 22050,
         true},
        {"its last write lost (a full disk)", MakeMp3({.samples = 22050}), 100, 22050, false},
        {"the frame claims more bytes than there are", MakeMp3({.samples = 22050, .bytesClaimed = 1}), 0, 22050, false},
        {"one frame fewer than the sound needs", MakeMp3({.samples = 22050, .framesClaimed = -1}), 0, 22050, false},
        {"made from only part of the WAV file", MakeMp3({.samples = 11025}), 0, 22050, false},
        {"resampled to 16000 Hz", MakeMp3({.samples = 16000, .rate = 16000}), 0, 22050, true},
        {"resampled, but half the sound", MakeMp3({.samples = 8000, .rate = 16000}), 0, 22050, false},
        {"no LAME tag, frames just cover the sound", MakeMp3({.samples = 22050, .lameTag = false}), 0, 22050, true},
        {"no LAME tag, half the sound", MakeMp3({.samples = 11025, .lameTag = false}), 0, 22050, false},
        {"an empty WAV file", MakeMp3({.samples = 0}), 0, 0, true},
        {"no Info frame at all", QByteArray("ID3") + QByteArray(500, '\0'), 0, 22050, false},
        {"an empty file", QByteArray(), 0, 22050, false},
    };
    // One folder serves every row; each row writes over the same two files, because WriteOnly
    // truncates a QFile.
    QTemporaryDir tmp;
    for (const Row &row : rows) {
        const QString mp3 = tmp.filePath(QStringLiteral("a.mp3"));
        const QString wav = tmp.filePath(QStringLiteral("a.wav"));
        // left(size - cutBytes) keeps the whole file when cutBytes is 0.
        ASSERT_TRUE(WriteFile(mp3, row.mp3.left(row.mp3.size() - row.cutBytes)));
        // The WAV header is given the data length in bytes, two per sample, followed by that many
        // zero bytes.
        ASSERT_TRUE(WriteFile(wav, fakes::WavHeader(static_cast<quint32>(row.wavSamples * 2)) +
                                       QByteArray(row.wavSamples * 2, '\0')));
        EXPECT_EQ(reader::Mp3IsWhole(mp3, wav), row.whole) << row.label;
    }
}

// A 128-byte ID3v1 tag at the end is allowed only when the file's last bytes may be one. Either
// 1000 or 1128 agrees when mayEndInId3v1 is true, but 1128 without it, or 872 with it, does not.
TEST(Mp3SizeAgrees, Table)
{
    const struct {
        const char *label;
        qint64 taggedBytes;
        bool mayEndInId3v1;
        bool agrees;
    } rows[] = {
        {"the stream's size", 1000, false, true},
        {"last bytes like an ID3v1 tag, which are sound", 1128, true, true},
        {"last bytes like an ID3v1 tag, which is one", 1000, true, true},
        {"128 bytes short", 872, true, false},
        {"128 bytes more, with no tag-like end", 1128, false, false},
    };
    for (const auto &row : rows) {
        reader::Mp3Summary mp3;
        // streamBytes is kept at 1000 in every row; only the tagged size and the flag change.
        mp3.streamBytes = 1000; // without what may be an ID3v1 tag
        mp3.taggedBytes = row.taggedBytes;
        mp3.mayEndInId3v1 = row.mayEndInId3v1;
        EXPECT_EQ(reader::Mp3SizeAgrees(mp3), row.agrees) << row.label;
    }
}

TEST(Mp3IsWhole, NoWavFileToCompareWithMeansNotWhole)
{
    QTemporaryDir tmp;
    const QString mp3 = tmp.filePath(QStringLiteral("a.mp3"));
    ASSERT_TRUE(WriteFile(mp3, fakes::MakeMp3({.samples = 0})));
    // The zero-sample MP3 would be whole against an empty WAV file, so the missing WAV alone makes
    // it not whole.
    EXPECT_FALSE(reader::Mp3IsWhole(mp3, tmp.filePath(QStringLiteral("missing.wav"))));
}

TEST(ReadWavLength, ChunksBeforeTheDataAreSkipped)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("a.wav"));
    // Eight data bytes at two bytes per sample give the 4 samples expected below.
    QByteArray wav = fakes::WavHeader(8, 16000);
    // A LIST chunk of odd size (padded) between "fmt " and "data".
    wav.insert(36, QByteArray("LIST\x03\0\0\0abc\0", 12));
    ASSERT_TRUE(WriteFile(path, wav + QByteArray(8, '\0')));
    const auto length = reader::ReadWavLength(path);
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(length->samples, 4);
    EXPECT_EQ(length->sampleRate, 16000);
    // Only the first four bytes change, so the rejection comes from the RIFF identifier alone.
    ASSERT_TRUE(WriteFile(path, QByteArray("RIFX") + wav.mid(4)));
    EXPECT_FALSE(reader::ReadWavLength(path).has_value()) << "not a RIFF WAV file";
}

} // namespace
