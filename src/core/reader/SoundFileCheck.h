#pragma once
// Whether an encoder's MP3 file is whole. LAME can exit 0 after a write failed (a full disk),
// so its exit code alone does not prove the file: its Info/Xing frame says how many bytes and
// frames it wrote, and those must match the file on disk and the WAV file it came from.

#include <QByteArray>
#include <QString>
#include <optional>

namespace reader {

// A WAV file's length as its header gives it.
struct WavLength {
    qint64 samples = 0; // per channel
    int sampleRate = 0;
};
// The length of a RIFF WAV file's data chunk; nothing when the file is no readable WAV file.
std::optional<WavLength> ReadWavLength(const QString &path);

// What an MP3 file's Info/Xing frame says about the stream, and what the file holds.
struct Mp3Summary {
    qint64 streamBytes = 0;   // the file without its ID3v2 tag and without what may be an ID3v1 tag
    bool mayEndInId3v1 = false; // its last 128 bytes begin with "TAG": a tag, or by chance sound
    qint64 taggedBytes = -1;  // the Xing "bytes" field; -1 when absent
    qint64 frames = -1;       // the Xing "frames" field (the Info frame not counted); -1 when absent
    int samplesPerFrame = 0;
    int sampleRate = 0;
    int delay = -1;           // from the LAME tag: samples added before the sound; -1 when absent
    int padding = -1;         // and after it
};
// Reads the Info/Xing frame at the start of frame (the MP3 data after any ID3v2 tag); nothing
// when it is no MPEG audio layer III frame with such a header. streamBytes is left 0.
std::optional<Mp3Summary> ReadInfoFrame(const QByteArray &frame);
// The Info/Xing frame of an MP3 file with the size of its stream; nothing when there is none.
std::optional<Mp3Summary> ReadMp3Summary(const QString &path);

// The samples of sound an MP3 stream holds: its frames less the encoder's delay and padding
// (none counted where the LAME tag is missing); -1 when the frames are not given.
qint64 Mp3Samples(const Mp3Summary &mp3);
// A sound file's length from its own header: a WAV file's data (".wav"), else an MP3 file's
// Mp3Samples at its rate; nothing when the file cannot be read or gives no frame count.
std::optional<WavLength> ReadSoundLength(const QString &path);

// True when the Info/Xing frame's byte count is the stream's size, taking last 128 bytes that
// begin with "TAG" for a tag or for sound alike.
bool Mp3SizeAgrees(const Mp3Summary &mp3);
// True when the Info/Xing frame's byte count is the stream's size and its frames hold the
// WAV's samples (converted to the MP3's sample rate).
bool Mp3IsWhole(const Mp3Summary &mp3, const WavLength &wav);
// The same for the files on disk; false when either cannot be read.
bool Mp3IsWhole(const QString &mp3Path, const QString &wavPath);

} // namespace reader
