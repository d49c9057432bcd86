// The WAV file sink at its size limit: sound that does not fit marks the file failed instead
// of vanishing, and what was written stays a valid file.
#include "Sinks.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

quint32 DataSizeInHeader(const QByteArray &wav)
{
    quint32 size = 0;
    for (int i = 3; i >= 0; --i)
        size = size << 8 | static_cast<quint8>(wav.at(40 + i));
    return size;
}

TEST(WavFileSink, SoundPastTheLimitFailsTheFileInsteadOfVanishing)
{
    struct Row {
        const char *label;
        std::vector<std::size_t> writes; // samples per write
        bool failed;
        quint32 dataBytes;
    };
    const Row rows[] = {
        {"up to the limit exactly", {30, 20}, false, 100},
        {"one sample past it", {30, 21}, true, 100},
        {"nothing is taken after a write that did not fit", {60, 5}, true, 100},
    };
    QTemporaryDir tmp;
    const std::vector<int16_t> samples(100, 7);
    for (const Row &row : rows) {
        const QString path = tmp.filePath(QStringLiteral("a.wav"));
        espeak::WavFileSink sink(path, 22050, 100);
        ASSERT_TRUE(sink.IsOpen()) << row.label;
        for (std::size_t count : row.writes)
            sink.Write(samples.data(), count);
        sink.Close();
        EXPECT_EQ(sink.Failed(), row.failed) << row.label;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << row.label;
        const QByteArray wav = file.readAll();
        EXPECT_EQ(DataSizeInHeader(wav), row.dataBytes) << row.label;
        EXPECT_EQ(wav.size(), 44 + static_cast<qsizetype>(row.dataBytes)) << row.label;
    }
}

} // namespace
