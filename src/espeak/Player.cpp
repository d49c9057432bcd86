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
    room_.wait(lock, [&] {
        return ahead_ < maxAhead_ || !filling_ || filling_->dropped || stopping_ || job.stop.load();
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
            ahead_ -= segment.samples.size() - segment.played;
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

bool RaiseToRealTime(RealTime level)
{
    // Where the system allows it (root, or an RLIMIT_RTPRIO grant as for audio groups), the
    // lowest real-time priorities keep a busy machine from starving the sound device. A grant
    // of the lowest one only still puts playback above every normal thread. Failure changes
    // nothing.
    const int lowest = sched_get_priority_min(SCHED_RR);
    for (int priority = lowest + static_cast<int>(level); priority >= lowest; --priority) {
        sched_param param{};
        param.sched_priority = priority;
        if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0)
            return true;
    }
    return false;
}

void Player::Run()
{
    // This thread only ever blocks or copies, so it cannot hog a core.
    RaiseToRealTime(RealTime::Playback);
    std::vector<int16_t> chunk;
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] {
            if (stopping_)
                return true;
            if (segments_.empty())
                return false;
            const Segment &front = *segments_.front();
            return front.played < front.samples.size() || front.complete;
        });
        if (stopping_)
            return;
        const std::shared_ptr<Segment> segment = segments_.front();
        if (segment->played < segment->samples.size()) {
            const std::size_t count = std::min(chunkSamples_, segment->samples.size() - segment->played);
            const auto from = segment->samples.begin() + static_cast<std::ptrdiff_t>(segment->played);
            chunk.assign(from, from + static_cast<std::ptrdiff_t>(count));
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
