#pragma once
// Small MP3 files as LAME writes them, reduced to what tells whether one is whole: an Info
// frame (MPEG-2 layer III, mono) with the frame and byte counts and a LAME tag holding the
// encoder's delay and padding, then filler for the audio frames.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace fakes {

struct Mp3Fixture {
    qint64 samples = 0;        // the sound, at rate
    int rate = 22050;          // 22050, 24000 or 16000
    qint64 audioBytes = 600;   // filler after the Info frame
    qint64 bytesClaimed = 0;   // added to the byte count the frame claims
    qint64 framesClaimed = 0;  // added to the frame count the frame claims
    bool lameTag = true;
    QByteArray id3v2Body = {}; // non-empty: an ID3v2 tag with this body comes first
    bool id3v1 = false;        // an ID3v1 tag at the end
    bool tagLikeEnd = false;   // the last 128 bytes of sound begin with "TAG"
};

inline void PutBig(QByteArray &b, qsizetype at, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
}

inline QByteArray MakeMp3(const Mp3Fixture &f)
{
    constexpr int kFrameBytes = 208; // 64 kbit/s at 22050 Hz
    constexpr int kSamplesPerFrame = 576;
    constexpr int kDelay = 576;
    const int rateBits = f.rate == 24000 ? 1 : f.rate == 16000 ? 2 : 0;
    const qint64 frames = (kDelay + f.samples + kSamplesPerFrame - 1) / kSamplesPerFrame + 1;
    const qint64 padding = frames * kSamplesPerFrame - kDelay - f.samples;

    QByteArray frame(kFrameBytes, '\0');
    PutBig(frame, 0, 0xFFF380C4u | static_cast<quint32>(rateBits) << 10, 4);
    int at = 4 + 9; // header, mono MPEG-2 side information
    frame.replace(at, 4, "Info");
    PutBig(frame, at + 4, 0x0F, 4); // frames, bytes, seek table, quality
    PutBig(frame, at + 8, static_cast<quint32>(frames + f.framesClaimed), 4);
    const qint64 stream = kFrameBytes + f.audioBytes;
    PutBig(frame, at + 12, static_cast<quint32>(stream + f.bytesClaimed), 4);
    at += 16 + 100 + 4;
    if (f.lameTag) {
        frame.replace(at, 9, "LAME3.100");
        PutBig(frame, at + 21, static_cast<quint32>(kDelay << 12 | (padding & 0xFFF)), 3);
    }

    QByteArray out;
    if (!f.id3v2Body.isEmpty()) {
        out = QByteArray("ID3\x03\0\0", 6);
        QByteArray size(4, '\0');
        for (int i = 0; i < 4; ++i)
            size[3 - i] = static_cast<char>(f.id3v2Body.size() >> (7 * i) & 0x7F);
        out += size + f.id3v2Body;
    }
    QByteArray audio(f.audioBytes, '\x55');
    if (f.tagLikeEnd && audio.size() >= 128)
        audio.replace(audio.size() - 128, 3, "TAG");
    out += frame + audio;
    if (f.id3v1)
        out += QByteArray("TAG") + QByteArray(125, ' ');
    return out;
}

// The 16-bit mono WAV header for dataBytes of samples at rate.
inline QByteArray WavHeader(quint32 dataBytes, int rate = 22050)
{
    QByteArray h(44, '\0');
    const auto le = [&h](int at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[at + i] = static_cast<char>(value >> (8 * i));
    };
    h.replace(0, 4, "RIFF");
    le(4, 36 + dataBytes, 4);
    h.replace(8, 8, "WAVEfmt ");
    le(16, 16, 4);
    le(20, 1, 2);
    le(22, 1, 2);
    le(24, static_cast<quint32>(rate), 4);
    le(28, static_cast<quint32>(rate) * 2, 4);
    le(32, 2, 2);
    le(34, 16, 2);
    h.replace(36, 4, "data");
    le(40, dataBytes, 4);
    return h;
}

// Writes the whole MP3 file that LAME would make of the WAV file at wavPath.
inline bool WriteWholeMp3For(const QString &wavPath, const QString &mp3Path)
{
    QFile wav(wavPath);
    const qint64 data = wav.open(QIODevice::ReadOnly) ? qMax<qint64>(0, wav.size() - 44) : 0;
    QFile out(mp3Path);
    return out.open(QIODevice::WriteOnly) && out.write(MakeMp3({.samples = data / 2})) > 0;
}

} // namespace fakes
