#pragma once
// Where synthesised samples go: the speaker, a WAV file, or (in tests and benchmarks) a probe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace espeak {

// Samples are 16-bit signed mono at the engine's sample rate.
// Write and Drain come from one thread, one call at a time: the engine's worker thread, or,
// for the sound device behind the player, the player's playback thread. Flush may be called
// from any thread, also while Write or Drain is blocked in that thread.
class Sink {
public:
    virtual ~Sink() = default;
    // Takes samples; may block to keep pace with playback.
    virtual void Write(const int16_t *samples, std::size_t count) = 0;
    // Returns once everything written has been heard (or Flush was called meanwhile).
    virtual void Drain() {}
    // Drops whatever is still waiting to be heard and makes a blocked Write or Drain return
    // promptly. The sink stays usable afterwards.
    virtual void Flush() {}
    // True when whatever is written is thrown away unheard: then nothing need be made for it.
    virtual bool Discards() const { return false; }
};

// Makes the speaker sink once the engine's sample rate is known.
using SinkFactory = std::function<std::unique_ptr<Sink>(int sampleRate)>;

} // namespace espeak
