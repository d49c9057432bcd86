#pragma once
// The MP3 encoders: each finished WAV file is handed to a LAME process, no more of them running
// at once than there are cores, and the WAV file goes once its MP3 file is whole; a file whose
// encoder fails or hangs stays a WAV file.

#include "platform/Process.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace reader {

class SoundFileSet;

// The encoder's algorithm setting and top bit rate for a quality 1..10.
// MP3 quality runs from 1 to 10; a recording whose quality was never chosen is made at 2.
constexpr int kDefaultMp3Quality = 2;
constexpr int kBestMp3Quality = 10;

struct EncoderQuality {
    int q;
    int maxBitRate; // kbit/s
};
EncoderQuality QualitySettings(int quality);
// The encoder's arguments for one file, each path one argument.
QStringList EncoderArguments(int quality, const QString &wavPath, const QString &mp3Path);

class EncoderPool {
public:
    // programFolder is the program's own folder, looked at when an encoder is started; files
    // gets each file back as its conversion settles, to tag it and mend its playlist.
    EncoderPool(const QString &programFolder, SoundFileSet &files);
    ~EncoderPool();

    // One file handed to the encoder and not yet settled.
    struct Conversion {
        QString soundFile; // as the file set names it
        QString wavPath;
        QString mp3Path;
        QStringList arguments;
        std::unique_ptr<platform::Process> process; // null until an encoder is free
        QElapsedTimer clock;                        // since the encoder started
        qint64 limitMs = 0;                         // past this the encoder is stopped
    };
    std::vector<Conversion> pending; // oldest first
    QStringList failed;              // WAV files whose encoder failed; they stay WAV files

    // How encoders are started and how many may run at once (one per core).
    std::unique_ptr<platform::ProcessLauncher> processes;
    int maxRunning;
    // Where "lame" is looked for after the program's folder; empty means PATH.
    QStringList searchPath;
    // An encoder gets this long before it is taken to have hung: a base and more per MB of WAV.
    qint64 limitBaseMs = 120000;
    qint64 limitPerMbMs = 30000;

    // The encoder to run: "lame" in the program's folder, else on the search path; empty
    // when there is none.
    QString EncoderPath() const;
    // Queues the WAV file soundFile for conversion at quality 1..10.
    void Add(const QString &soundFile, int quality);
    // Settles the conversions that have ended and starts an encoder for each file that waits,
    // while fewer than maxRunning run.
    void Sweep();
    // Whether a file waits for a free encoder.
    bool Waiting() const;
    // Waits at most ms, returning early when the oldest running encoder ends.
    void WaitForAnEncoder(int ms);
    // Stops every encoder at once: each of their files stays a complete WAV file, which its
    // playlist then names, and no partial MP3 file is left.
    void Abandon();

private:
    const QString &programFolder_;
    SoundFileSet &files_;

    bool Settle(Conversion &c);
    void Start(Conversion &c);
    void Failed(Conversion &c);
    int Running();
};

} // namespace reader
