#include "Player.h"

#include "Engine.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>
#include <utility>

namespace espeak {

Player::Player(std::unique_ptr<Sink> device, std::size_t chunkSamples, std::size_t maxAheadSamples)
    : device_(std::move(device)), chunkSamples_(std::max<std::size_t>(chunkSamples, 1)),
      maxAhead_(std::max(maxAheadSamples, chunkSamples_))
{
    thread_ = std::thread(&Player::Run, this);
}

Player::~Player()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    device_->Flush(); // a write or drain in progress returns promptly
    work_.notify_all();
    room_.notify_all();
    thread_.join();
    std::deque<std::shared_ptr<Segment>> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(segments_);
        if (filling_ && filling_->dropped)
            left.push_back(filling_);
        filling_.reset();
    }
    for (auto &segment : left)
        EndJob(std::move(segment->job));
}

void Player::EndJob(std::shared_ptr<Job> job)
{
    if (!job)
        return;
    // Let go of the job before its voice learns that it ended.
    const std::shared_ptr<VoiceCore> owner = job->owner;
    const std::uint64_t number = job->number;
    job.reset();
    owner->Finish(number);
}

bool Player::Begin(const std::shared_ptr<Job> &job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || job->stop.load())
            return false;
        filling_ = std::make_shared<Segment>();
        filling_->job = job;
        segments_.push_back(filling_);
    }
    work_.notify_one();
    return true;
}

void Player::Append(const Job &job, const int16_t *samples, std::size_t count)
{
    std::unique_lock lock(mutex_);
    // The speaker's synthesis keeps only a few seconds ahead of what is heard; a file voice's
    // job waiting behind it lifts the limit, so that files are written at synthesis speed.
    room_.wait(lock, [&] {
        return ahead_ < maxAhead_ || !filling_ || filling_->dropped || stopping_ || job.stop.load()
               || job.hurry.load();
    });
    if (!filling_ || filling_->dropped || stopping_ || job.stop.load())
        return;
    filling_->samples.insert(filling_->samples.end(), samples, samples + count);
    ahead_ += count;
    lock.unlock();
    work_.notify_one();
}

void Player::End()
{
    std::shared_ptr<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        if (filling_) {
            filling_->complete = true;
            if (filling_->dropped)
                dropped = std::move(filling_->job);
        }
        filling_.reset();
        // Under the lock: once it is released the job may end and its voice let go of us.
        work_.notify_one();
    }
    EndJob(std::move(dropped));
}

std::size_t Player::Held()
{
    std::lock_guard lock(mutex_);
    std::size_t held = 0;
    for (const auto &segment : segments_)
        held += segment->samples.size();
    return held;
}

void Player::Wake()
{
    // Taking the lock orders this after a waiter's last look at the flag.
    { std::lock_guard lock(mutex_); }
    room_.notify_all();
}

void Player::Drop(const std::shared_ptr<VoiceCore> &owner)
{
    std::vector<std::shared_ptr<Job>> ended;
    bool silence = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = segments_.begin(); it != segments_.end();) {
            Segment &segment = **it;
            if (segment.job->owner != owner) {
                ++it;
                continue;
            }
            segment.dropped = true;
            silence = silence || segment.played > 0 || *it == draining_;
            ahead_ -= segment.samples.size();
            // The worker may still be synthesising into it: End() ends that job, once the
            // worker is done with this player.
            if (*it != filling_)
                ended.push_back(std::move(segment.job));
            it = segments_.erase(it);
        }
    }
    if (silence)
        device_->Flush();
    room_.notify_all();
    work_.notify_all();
    for (auto &job : ended)
        EndJob(std::move(job));
}

bool RaiseToRealTime()
{
    // The lowest real-time priority already puts playback above every normal thread, so a
    // busy machine cannot starve the sound device. Failure changes nothing.
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    return pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
}

void Player::Run()
{
    // This thread only ever blocks or copies, so it cannot hog a core.
    RaiseToRealTime();
    std::vector<int16_t> chunk;
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] {
            if (stopping_)
                return true;
            if (segments_.empty())
                return false;
            // A text starts playing once a few chunks of it are made (or all of it): synthesis,
            // at the normal priority, then has a cushion to stay ahead of the device from the
            // first chunk on, even on a busy machine.
            const Segment &front = *segments_.front();
            const std::size_t needed = front.played == 0 ? kStartChunks * chunkSamples_ : 1;
            return front.samples.size() >= needed || front.complete;
        });
        if (stopping_)
            return;
        const std::shared_ptr<Segment> segment = segments_.front();
        if (!segment->samples.empty()) {
            const std::size_t count = std::min(chunkSamples_, segment->samples.size());
            const auto to = segment->samples.begin() + static_cast<std::ptrdiff_t>(count);
            chunk.assign(segment->samples.begin(), to);
            segment->samples.erase(segment->samples.begin(), to); // played audio is let go
            segment->played += count;
            ahead_ -= count;
            lock.unlock();
            room_.notify_one();
            device_->Write(chunk.data(), count);
            lock.lock();
            continue;
        }
        // Everything of this job is at the device. Wait for it to be heard only when nothing
        // follows; otherwise the next text would start late.
        if (segments_.size() == 1) {
            draining_ = segment;
            lock.unlock();
            device_->Drain();
            lock.lock();
            draining_.reset();
            if (segment->dropped || stopping_)
                continue;
        }
        segments_.pop_front();
        std::shared_ptr<Job> job = std::move(segment->job);
        lock.unlock();
        EndJob(std::move(job));
        lock.lock();
    }
}

} // namespace espeak
