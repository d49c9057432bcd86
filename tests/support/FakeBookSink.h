/*
 * Records what a book writer is given: Begin keeps the path and tags, Append counts samples until
 * a scripted failure point, and MarkChapter pins titles to the current sample count. failBegin,
 * failFinish and failAfterSamples script the failures.
 */
#pragma once
// A one-file book that keeps what it was given: tags, how many samples, the chapter marks.

#include "platform/BookSink.h"

#include <QString>
#include <vector>

namespace fakes {

class FakeBookSink : public platform::BookSink {
public:
    struct Mark {
        std::int64_t start;
        QString title;
        bool operator==(const Mark &) const = default;
    };

    bool Begin(const QString &where, const platform::BookTags &given) override
    {
        path = where;
        tags = given;
        begun = !failBegin;
        return begun;
    }
    void Append(const std::int16_t *, std::size_t count) override
    {
        // Once a batch would pass failAfterSamples, failed stays set and no later batch counts;
        // with a limit of 250, batches of 100 stop at 200.
        if (failAfterSamples >= 0 && samples + static_cast<std::int64_t>(count) > failAfterSamples)
            failed = true;
        if (!failed)
            samples += static_cast<std::int64_t>(count);
    }
    std::int64_t Samples() const override { return samples; }
    void MarkChapter(const QString &title) override
    {
        // A second mark at the same sample count replaces the first one's title.
        if (!marks.empty() && marks.back().start == samples)
            marks.back().title = title;
        else
            marks.push_back({samples, title});
    }
    bool Failed() const override { return failed; }
    bool Finish() override
    {
        // A failed write or failFinish leaves the book abandoned, not finished.
        finished = !failed && !failFinish;
        abandoned = !finished;
        return finished;
    }
    void Abandon() override { abandoned = true; }
    QString Error() const override { return failed ? QStringLiteral("the disk is full") : QString(); }

    QString path;
    platform::BookTags tags;
    std::int64_t samples = 0;
    std::vector<Mark> marks;
    bool begun = false, finished = false, abandoned = false, failed = false;
    bool failBegin = false, failFinish = false;
    std::int64_t failAfterSamples = -1; // the disk fills after this many samples; -1: never
};

} // namespace fakes
