#pragma once
// Audible output on a thread of its own. The engine's worker hands each speaker job's samples
// over as eSpeak NG makes them, until it is a few seconds ahead; this thread feeds them to the
// sound device in real time and lets each chunk go once it is at the device.

#include "Sink.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace espeak {

struct Job;
class VoiceCore;

// Gives the calling thread the lowest real-time priority when the system allows it (root, or
// an RLIMIT_RTPRIO grant as for audio groups); false when it does not (the thread then keeps
// its priority). Only the threads feeding the sound device run there: they only ever block or
// copy, so they cannot starve the window's thread, while synthesis, which can keep a core busy,
// runs at the normal priority.
bool RaiseToRealTime();

class Player {
public:
    // chunkSamples: the most samples one device write takes, so a purge lets at most that
    // much through. maxAheadSamples: how far synthesis may run ahead before the worker waits,
    // unless the job is in a hurry (a file voice's job waits behind it).
    Player(std::unique_ptr<Sink> device, std::size_t chunkSamples, std::size_t maxAheadSamples);
    // Stops playing; every job still held counts as ended.
    ~Player();
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // Worker side, one job at a time. Begin refuses a job that was stopped meanwhile; the
    // worker then ends it itself. Once begun, the job ends here when it has been played.
    bool Begin(const std::shared_ptr<Job> &job);
    // Queues samples of the begun job; waits only while far ahead of playback.
    void Append(const Job &job, const int16_t *samples, std::size_t count);
    // No more samples for the begun job.
    void End();

    // Any thread. Drops the owner's queued audio at once and silences the device if it was
    // playing it; the dropped jobs end.
    void Drop(const std::shared_ptr<VoiceCore> &owner);
    // True when the device throws its audio away (nobody listens).
    bool Discards() const { return device_->Discards(); }
    // Lets an Append waiting for room look at its job's stop and hurry flags again.
    void Wake();
    // Samples held for the device: those not handed to it yet, as played audio is let go.
    std::size_t Held();

private:
    struct Segment {
        std::shared_ptr<Job> job;
        std::deque<int16_t> samples; // not played yet: played audio is let go at once
        std::size_t played = 0;
        bool complete = false;
        bool dropped = false;
    };
    void Run();
    static void EndJob(std::shared_ptr<Job> job);

    // Chunks of a text made before it starts playing.
    static constexpr std::size_t kStartChunks = 5;

    const std::unique_ptr<Sink> device_;
    const std::size_t chunkSamples_;
    const std::size_t maxAhead_;

    std::mutex mutex_;
    std::condition_variable work_; // the playback thread: samples or an end arrived
    std::condition_variable room_; // the worker: playback caught up, or a drop
    std::deque<std::shared_ptr<Segment>> segments_;
    std::shared_ptr<Segment> filling_;  // the worker's current segment
    std::shared_ptr<Segment> draining_; // the segment whose end the device is playing out
    std::size_t ahead_ = 0;             // samples queued and not yet written to the device
    bool stopping_ = false;

    std::thread thread_;
};

} // namespace espeak
