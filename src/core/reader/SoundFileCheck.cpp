/*
 * Reads the lengths that WAV and MP3 files state in their own headers and compares them to judge
 * whether a file is complete. ReadWavLength walks the RIFF chunks to the data chunk.
 * ReadMp3Summary skips any ID3v2 tag, passes the first frame to ReadInfoFrame for the Xing/Info
 * and LAME fields, then measures the stream on disk and notes a possible ID3v1 tag. Mp3Samples,
 * Mp3SizeAgrees and Mp3IsWhole only compute from those summaries, so they also work on summaries
 * built from bytes rather than from files.
 */
#include "reader/SoundFileCheck.h"

#include "files/DiskFiles.h"

#include <QFile>
#include <cmath>

namespace reader {

namespace {

constexpr int kId3v2HeaderBytes = 10;
constexpr int kId3v1Bytes = 128;
// Enough for the largest layer III frame, which the Info/Xing frame is at most.
constexpr int kInfoFrameReadBytes = 4096;
constexpr int kLameTagDelayOffset = 21;
constexpr int kLameTagBytes = 36;

// Reads the bytes most significant first; bytes is at most 4, since the result has 32 bits.
// Precondition: at + bytes lies within b, and each caller checks the array's size first.
quint32 BigEndian(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | static_cast<quint8>(b.at(at + i));
    return value;
}

// The same read, least significant first, which is how RIFF stores numbers: the bytes 0x10 0x27 0
// 0 give 10000.
quint32 LittleEndian(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<quint8>(b.at(at + i));
    return value;
}

// The size of an ID3v2 tag at the start of head (header and footer included), 0 when none.
qint64 Id3v2Bytes(const QByteArray &head)
{
    if (head.size() < kId3v2HeaderBytes || !head.startsWith("ID3"))
        return 0;
    // Bytes 6 to 9 hold the tag's size after its header. The bytes 00 00 02 01 give 2*128+1 = 257,
    // so 267 bytes in all, or 277 when flag 0x10 of byte 5 marks a footer.
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) // syncsafe: seven bits a byte
        size = size << 7 | (static_cast<quint8>(head.at(i)) & 0x7F);
    const bool footer = (static_cast<quint8>(head.at(5)) & 0x10) != 0;
    return kId3v2HeaderBytes + size + (footer ? kId3v2HeaderBytes : 0);
}

} // namespace

std::optional<WavLength> ReadWavLength(const QString &path)
{
    QFile file;
    if (!files::OpenFile(file, path, QIODevice::ReadOnly))
        return std::nullopt;
    // The 12-byte RIFF header: "RIFF", then the file's size, then "WAVE".
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return std::nullopt;
    int blockAlign = 0, sampleRate = 0;
    // Each chunk is an 8-byte id and a little-endian size, padded to an even length. The loop ends
    // only at the data chunk or at a chunk it cannot read, so "fmt " must come before "data".
    for (;;) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return std::nullopt;
        const quint32 size = LittleEndian(chunk, 4, 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 16)
                return std::nullopt;
            // In the fmt chunk, the sample rate sits at offset 4 and the block align, the bytes
            // per sample frame across all channels, at offset 12.
            sampleRate = static_cast<int>(LittleEndian(fmt, 4, 4));
            blockAlign = static_cast<int>(LittleEndian(fmt, 12, 2));
            if (size % 2)
                file.read(1);
            continue;
        }
        if (chunk.startsWith("data")) {
            if (blockAlign <= 0 || sampleRate <= 0)
                return std::nullopt;
            // The data chunk's size in sample frames: 88200 bytes at block align 2 give 44100
            // samples, which is 2 s at 22050 Hz. The sound itself is never read.
            return WavLength{static_cast<qint64>(size) / blockAlign, sampleRate};
        }
        if (!file.seek(file.pos() + size + size % 2))
            return std::nullopt;
    }
}

std::optional<Mp3Summary> ReadInfoFrame(const QByteArray &frame)
{
    static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    if (frame.size() < 4)
        return std::nullopt;
    // The 4-byte MPEG frame header; the masks below pick out its fields. Version 1 is reserved and
    // rate index 3 is invalid, so a header with either is not taken as a frame.
    const quint32 header = BigEndian(frame, 0, 4);
    const quint32 sync = header >> 21;
    const quint32 version = header >> 19 & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const quint32 layer = header >> 17 & 3;   // 1 is layer III
    const quint32 rateIndex = header >> 10 & 3;
    if (sync != 0x7FF || version == 1 || layer != 1 || rateIndex == 3)
        return std::nullopt;
    const bool mpeg1 = version == 3;
    const bool mono = (header >> 6 & 3) == 3;
    const bool crc = (header >> 16 & 1) == 0;
    // The side information after the header, plus a 2-byte CRC when present, sets where the
    // Xing/Info id sits. For MPEG-1 stereo without a CRC the side information is 32 bytes, so the
    // id sits at offset 36.
    const int sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    qsizetype at = 4 + (crc ? 2 : 0) + sideInfo;
    if (frame.size() < at + 8)
        return std::nullopt;
    const QByteArray id = frame.mid(at, 4);
    if (id != "Xing" && id != "Info")
        return std::nullopt;
    Mp3Summary s;
    s.samplesPerFrame = mpeg1 ? 1152 : 576;
    // The row is chosen by version and the column by rate index: MPEG-2 with index 1 gives 24000
    // Hz.
    s.sampleRate = kRates[mpeg1 ? 0 : version == 2 ? 1 : 2][rateIndex];
    const quint32 flags = BigEndian(frame, at + 4, 4);
    at += 8;
    // The Xing fields follow in the order of their flag bits, and each is present only when its
    // bit is set. at moves past present fields only, so a missing field does not shift the ones
    // after it. Only 4-byte fields yield a value; a field that is absent or cut off gives -1.
    const auto field = [&](quint32 bit, int bytes) -> qint64 {
        if (!(flags & bit) || frame.size() < at + bytes)
            return -1;
        const qint64 value = bytes == 4 ? BigEndian(frame, at, 4) : 0;
        at += bytes;
        return value;
    };
    s.frames = field(1, 4);
    s.taggedBytes = field(2, 4);
    field(4, 100); // the seek table
    field(8, 4);   // the VBR quality
    // The LAME tag that follows says how much silence the encoder added at either end.
    if (frame.size() >= at + kLameTagBytes && frame.mid(at, 4) == "LAME") {
        // Delay and padding share 3 bytes, 12 bits each: the bytes 0x24 0x01 0xF0 give a delay of
        // 576 and a padding of 496.
        const quint32 delays = BigEndian(frame, at + kLameTagDelayOffset, 3);
        s.delay = static_cast<int>(delays >> 12);
        s.padding = static_cast<int>(delays & 0xFFF);
    }
    return s;
}

std::optional<Mp3Summary> ReadMp3Summary(const QString &path)
{
    QFile file;
    if (!files::OpenFile(file, path, QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // With no ID3v2 tag this is 0, and the frame is read from the file's start.
    const qint64 id3v2 = Id3v2Bytes(file.read(kId3v2HeaderBytes));
    if (!file.seek(id3v2))
        return std::nullopt;
    std::optional<Mp3Summary> s = ReadInfoFrame(file.read(kInfoFrameReadBytes));
    if (!s)
        return std::nullopt;
    // A file of 10000 bytes with a 267-byte ID3v2 tag and "TAG" 128 bytes before its end has
    // 10000-267-128 = 9605 stream bytes.
    s->mayEndInId3v1 = size - id3v2 >= kId3v1Bytes && file.seek(size - kId3v1Bytes) && file.read(3) == "TAG";
    s->streamBytes = size - id3v2 - (s->mayEndInId3v1 ? kId3v1Bytes : 0);
    return s;
}

qint64 Mp3Samples(const Mp3Summary &mp3)
{
    if (mp3.frames < 0)
        return -1;
    // 100 frames of 1152 samples with delay 576 and padding 496 hold 115200-1072 = 114128 samples.
    // A missing delay or padding (-1) counts as 0.
    return mp3.frames * mp3.samplesPerFrame - qMax(0, mp3.delay) - qMax(0, mp3.padding);
}

std::optional<WavLength> ReadSoundLength(const QString &path)
{
    if (path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return ReadWavLength(path);
    const std::optional<Mp3Summary> mp3 = ReadMp3Summary(path);
    if (!mp3 || mp3->frames < 0)
        return std::nullopt;
    return WavLength{Mp3Samples(*mp3), mp3->sampleRate};
}

bool Mp3SizeAgrees(const Mp3Summary &mp3)
{
    // Sound whose last 128 bytes happen to begin with "TAG" is no tag: either reading may hold.
    return mp3.taggedBytes == mp3.streamBytes ||
           (mp3.mayEndInId3v1 && mp3.taggedBytes == mp3.streamBytes + kId3v1Bytes);
}

bool Mp3IsWhole(const Mp3Summary &mp3, const WavLength &wav)
{
    // Any missing field or rate makes the file count as not whole, rather than as unknown.
    if (mp3.taggedBytes < 0 || !Mp3SizeAgrees(mp3) || mp3.frames < 0 || wav.sampleRate <= 0 || mp3.sampleRate <= 0)
        return false;
    // The encoder may have resampled: a frame's worth either way is rounding, not loss.
    const double expected = static_cast<double>(wav.samples) * mp3.sampleRate / wav.sampleRate;
    // Used only when the LAME tag is missing. For example, 20 frames of 1152 (23040 samples) pass
    // for 22050 expected samples, since the 990 extra are within three frames.
    const qint64 framed = mp3.frames * mp3.samplesPerFrame;
    // With the LAME tag the sound's exact length is known. At equal rates it must match to the
    // sample. When resampled, 44100 samples at 44100 Hz become 22050 expected samples at 22050 Hz,
    // and MPEG-2's 576 samples either way still pass.
    if (mp3.delay >= 0) {
        const qint64 sound = Mp3Samples(mp3);
        if (wav.sampleRate == mp3.sampleRate)
            return sound == wav.samples;
        return std::abs(static_cast<double>(sound) - expected) <= mp3.samplesPerFrame;
    }
    // Without the LAME tag, the frames hold the sound and at most a few frames of delay and padding.
    return framed >= expected && framed - expected <= 3.0 * mp3.samplesPerFrame;
}

bool Mp3IsWhole(const QString &mp3Path, const QString &wavPath)
{
    const std::optional<Mp3Summary> mp3 = ReadMp3Summary(mp3Path);
    const std::optional<WavLength> wav = ReadWavLength(wavPath);
    // If either file cannot be read, the result is false, the same as for a file found incomplete.
    return mp3 && wav && Mp3IsWhole(*mp3, *wav);
}

} // namespace reader
