#pragma once
// The sound-file recorder as Read To Me sees it. The recorder itself comes later: until then
// it stays off, and the reader's recording branches are never taken.

#include "platform/Voice.h"

#include <memory>

class Velnor;

namespace reader {

class Recorder {
public:
    explicit Recorder(Velnor &v) : v_(v) {}

    bool recorderOn = false;  // switched by the MP3 menu
    bool recordWave = false;  // keep WAV files instead of converting them to MP3
    bool quickRecord = false; // speak aloud only the pieces that begin a chapter
    std::unique_ptr<platform::Voice> recordingVoice; // speaks into the current sound file

    // Opens the next sound file.
    void RecorderStep() {}
    // Closes the current sound file and opens the next one, named after the chapter.
    void NextSoundFile() {}
    // Finishes the current sound file.
    void CloseSoundFile() {}

private:
    [[maybe_unused]] Velnor &v_;
};

} // namespace reader
