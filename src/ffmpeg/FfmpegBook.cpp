#include "FfmpegBook.h"

#include "Mp3BookTag.h"
#include "files/FileNames.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace ffmpeg {

namespace {

// The book is written under this name until it is whole.
const char *const kUnfinished = ".part";
// At most this much sound waits for the encoders: enough for a chapter to be encoded while the
// voice goes on with the next, and synthesis that runs further ahead waits instead of filling the
// memory with hours of a book (15 minutes are 40 MB).
constexpr int kMaxWaitingSeconds = 15 * 60;

QString AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

bool IsPng(const QByteArray &image) { return image.startsWith("\x89PNG\r\n\x1a\n"); }

// The image's width and height from its header (the MP4 writer wants them); false when the
// header does not say.
bool ImageSize(const QByteArray &image, int *width, int *height)
{
    const auto byte = [&image](qsizetype i) { return i < image.size() ? static_cast<unsigned char>(image[i]) : 0u; };
    const auto big16 = [&byte](qsizetype i) { return static_cast<int>(byte(i) << 8 | byte(i + 1)); };
    if (IsPng(image)) { // IHDR: width and height, 32 bits each, after the signature and the chunk's head
        *width = big16(16) << 16 | big16(18);
        *height = big16(20) << 16 | big16(22);
        return *width > 0 && *height > 0;
    }
    // JPEG: the frame's size is in its start-of-frame segment (SOF0..SOF15 but DHT, JPG, DAC).
    for (qsizetype i = 2; i + 9 < image.size();) {
        if (byte(i) != 0xFF)
            return false;
        const unsigned marker = byte(i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            *height = big16(i + 5);
            *width = big16(i + 7);
            return *width > 0 && *height > 0;
        }
        i += 2 + big16(i + 2);
    }
    return false;
}

struct Mark {
    std::int64_t start; // in samples
    QString title;
};

// A stretch of the book with an encoder of its own, so that chapters are encoded on every core
// at once, as the chapter MP3 files are. A stretch after the first begins in the silence before a
// chapter's heading: its encoder starts kWarmUp samples earlier, its packets before `first` are
// dropped, and so are the previous stretch's from there on; around the join both hear silence.
struct Stretch {
    std::int64_t first = 0;          // the first sample it gives the book
    std::int64_t inputStart = 0;     // the sample its input begins with
    std::int64_t end = -1;           // where the next stretch takes over; -1: none does
    std::vector<std::int16_t> input; // from inputStart + dropped on
    std::int64_t dropped = 0;        // samples encoded and let go from the front of input
    std::size_t taken = 0;           // index in input of the next sample to encode
    bool closed = false;             // no more input comes
    AVCodecContext *codec = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    std::int64_t nextPts = 0;        // the next frame's first sample
    std::vector<AVPacket *> packets; // encoded, waiting for their turn to be written
    std::thread thread;

    ~Stretch()
    {
        for (AVPacket *p : packets)
            av_packet_free(&p);
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

// AAC's frame, and what a stretch's encoder hears before its first sample.
constexpr std::int64_t kFrame = 1024;
constexpr std::int64_t kWarmUp = 2 * kFrame;
// A stretch worth an encoder of its own is at least this long.
constexpr int kMinStretchSeconds = 20;
// Around a join the sound stays below this (a breath is silence).
constexpr int kQuiet = 256;
// Encoded samples kept at the front of a stretch's input for the next one's warm-up.
constexpr std::size_t kHistory = 16 * kFrame;

class Book : public platform::BookSink {
public:
    Book(BookFormat format, int sampleRate, int bitRate)
        : format_(format), rate_(sampleRate), bitRate_(bitRate),
          // Two at least: the stretch being recorded holds one while it waits for the voice,
          // and the one before it must still be able to finish.
          slots_(static_cast<std::ptrdiff_t>(std::max(2u, std::thread::hardware_concurrency())))
    {
    }
    ~Book() override
    {
        if (out_)
            Abandon();
    }

    bool Begin(const QString &path, const platform::BookTags &tags) override;
    void Append(const std::int16_t *samples, std::size_t count) override;
    std::int64_t Samples() const override { return samples_; }
    void MarkChapter(const QString &title) override;
    bool Failed() const override { return failed_; }
    bool Finish() override;
    void Abandon() override;
    QString Error() const override
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    void Fail(const QString &what);
    AVCodecContext *OpenCodec(QString *problem) const;
    bool StartStretch(std::unique_ptr<Stretch> stretch);
    void SplitAt(std::int64_t at);
    void EncodeStretch(Stretch &s, std::size_t index);
    bool Encode(Stretch &s, const std::int16_t *samples, std::size_t count);
    bool SendFrame(Stretch &s, AVFrame *frame);
    void WriteStretch(Stretch &s, std::size_t index);
    void StopThreads();
    bool AddCover();
    bool WriteChapters();
    bool WriteId3() const;
    void Close();

    const BookFormat format_;
    const int rate_;
    const int bitRate_;
    QString path_, partPath_;
    platform::BookTags tags_;
    AVFormatContext *out_ = nullptr;
    AVStream *audio_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::counting_semaphore<1024> slots_; // encoders running at once: one per core
    std::vector<std::unique_ptr<Stretch>> stretches_;
    std::size_t written_ = 0;    // stretches written to the file
    std::int64_t waiting_ = 0;   // samples appended and not yet encoded
    std::vector<Mark> marks_;
    QString error_;
    std::atomic<std::int64_t> samples_ = 0;
    std::atomic<bool> failed_ = false;
};

void Book::Fail(const QString &what)
{
    std::lock_guard lock(mutex_);
    if (error_.isEmpty())
        error_ = what;
    failed_ = true;
    changed_.notify_all();
}

bool Book::Begin(const QString &path, const platform::BookTags &tags)
{
    path_ = path;
    partPath_ = path + QString::fromLatin1(kUnfinished);
    tags_ = tags;
    av_log_set_level(AV_LOG_QUIET); // what goes wrong is told once, by the caller, from Error()
    const char *muxer = format_ == BookFormat::M4b ? "ipod" : "mp3";
    if (avformat_alloc_output_context2(&out_, nullptr, muxer, nullptr) < 0 || !out_) {
        Fail(QStringLiteral("FFmpeg has no %1 writer").arg(QString::fromLatin1(muxer)));
        return false;
    }
    auto first = std::make_unique<Stretch>();
    QString problem;
    first->codec = OpenCodec(&problem);
    if (!first->codec) {
        Fail(problem);
        return false;
    }
    audio_ = avformat_new_stream(out_, nullptr);
    audio_->time_base = first->codec->time_base;
    avcodec_parameters_from_context(audio_->codecpar, first->codec);
    if (format_ == BookFormat::M4b) {
        av_dict_set(&out_->metadata, "title", tags.title.toUtf8().constData(), 0);
        av_dict_set(&out_->metadata, "album", tags.title.toUtf8().constData(), 0);
        if (!tags.author.isEmpty())
            av_dict_set(&out_->metadata, "artist", tags.author.toUtf8().constData(), 0);
        av_dict_set(&out_->metadata, "genre", tags.genre.toUtf8().constData(), 0);
        av_dict_set(&audio_->metadata, "language", tags.language.toUtf8().constData(), 0);
        if (!tags.cover.isEmpty() && !AddCover())
            return false;
    }
    // "file:" so that a colon in the name is never taken for a protocol.
    const QByteArray url = "file:" + files::NameBytes(partPath_);
    if (const int code = avio_open(&out_->pb, url.constData(), AVIO_FLAG_WRITE); code < 0) {
        Fail(AvError(code));
        return false;
    }
    AVDictionary *options = nullptr;
    if (format_ == BookFormat::Mp3)
        av_dict_set(&options, "id3v2_version", "0", 0); // TagLib writes the tag once the chapters are known
    const int code = avformat_write_header(out_, &options);
    av_dict_free(&options);
    if (code < 0) {
        Fail(AvError(code));
        Abandon();
        return false;
    }
    if (format_ == BookFormat::M4b && !tags.cover.isEmpty()) {
        AVPacket *cover = av_packet_alloc();
        av_new_packet(cover, static_cast<int>(tags.cover.size()));
        std::copy(tags.cover.begin(), tags.cover.end(), cover->data);
        cover->stream_index = out_->nb_streams - 1;
        cover->flags |= AV_PKT_FLAG_KEY;
        const int written = av_write_frame(out_, cover);
        av_packet_free(&cover);
        if (written < 0) {
            Fail(AvError(written));
            Abandon();
            return false;
        }
    }
    std::lock_guard lock(mutex_);
    return StartStretch(std::move(first));
}

// An encoder for the book's stretches; null, with *problem saying why, when there is none.
AVCodecContext *Book::OpenCodec(QString *problem) const
{
    const AVCodec *codec = avcodec_find_encoder_by_name(format_ == BookFormat::M4b ? "aac" : "libmp3lame");
    if (!codec) {
        *problem = format_ == BookFormat::M4b ? QStringLiteral("FFmpeg has no AAC encoder")
                                              : QStringLiteral("FFmpeg has no MP3 encoder (libmp3lame)");
        return nullptr;
    }
    AVCodecContext *c = avcodec_alloc_context3(codec);
    // Planar float for AAC, 16-bit for LAME: whichever the encoder takes first of these two.
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat *f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_S16) {
            c->sample_fmt = *f;
            break;
        }
    c->sample_rate = rate_;
    av_channel_layout_default(&c->ch_layout, 1);
    c->bit_rate = bitRate_;
    c->time_base = AVRational{1, rate_};
    if (out_->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    // The fast search: speech at this rate sounds the same, at a third of the two-loop search's time.
    if (format_ == BookFormat::M4b)
        av_dict_set(&options, "aac_coder", "fast", 0);
    const int code = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (code < 0) {
        *problem = AvError(code);
        avcodec_free_context(&c);
    }
    return c;
}

// Gives the stretch its frame and its encoder's thread. Called with mutex_ held.
bool Book::StartStretch(std::unique_ptr<Stretch> stretch)
{
    Stretch &s = *stretch;
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    s.frame->format = s.codec->sample_fmt;
    s.frame->sample_rate = rate_;
    av_channel_layout_copy(&s.frame->ch_layout, &s.codec->ch_layout);
    s.frame->nb_samples = s.codec->frame_size > 0 ? s.codec->frame_size : static_cast<int>(kFrame);
    if (av_frame_get_buffer(s.frame, 0) < 0) {
        error_ = QStringLiteral("out of memory");
        failed_ = true;
        return false;
    }
    s.frame->nb_samples = 0; // filled up as samples come
    s.nextPts = s.inputStart;
    const std::size_t index = stretches_.size();
    stretches_.push_back(std::move(stretch));
    s.thread = std::thread([this, &s, index] { EncodeStretch(s, index); });
    return true;
}

void Book::Append(const std::int16_t *samples, std::size_t count)
{
    std::unique_lock lock(mutex_);
    if (failed_ || stretches_.empty() || stretches_.back()->closed)
        return;
    const std::int64_t most = static_cast<std::int64_t>(rate_) * kMaxWaitingSeconds;
    changed_.wait(lock, [&] { return waiting_ < most || failed_; });
    if (failed_)
        return;
    Stretch &s = *stretches_.back();
    s.input.insert(s.input.end(), samples, samples + count);
    waiting_ += static_cast<std::int64_t>(count);
    samples_ += static_cast<std::int64_t>(count);
    changed_.notify_all();
}

void Book::MarkChapter(const QString &title)
{
    std::lock_guard lock(mutex_);
    const std::int64_t at = samples_;
    if (!marks_.empty() && marks_.back().start == at)
        marks_.back().title = title;
    else
        marks_.push_back({at, title});
    // MP3 frames borrow bits from the frames before them: only AAC stretches can be joined.
    if (format_ == BookFormat::M4b && !failed_ && !stretches_.empty() && !stretches_.back()->closed)
        SplitAt(at);
}

// A new stretch for the chapter beginning at sample at, when the one under way is long enough
// and the frames around the join, just before the chapter, are silent. Called with mutex_ held.
void Book::SplitAt(std::int64_t at)
{
    Stretch &s = *stretches_.back();
    const std::int64_t join = at / kFrame * kFrame - kFrame;
    const std::int64_t heldFrom = s.inputStart + s.dropped;
    if (join - s.first < static_cast<std::int64_t>(rate_) * kMinStretchSeconds || join - kWarmUp < heldFrom)
        return;
    for (std::int64_t i = join - kFrame; i < std::min(join + kFrame, at); ++i)
        if (std::abs(static_cast<int>(s.input[static_cast<std::size_t>(i - heldFrom)])) > kQuiet)
            return;
    auto next = std::make_unique<Stretch>();
    next->first = join;
    next->inputStart = join - kWarmUp;
    next->input.assign(s.input.begin() + (next->inputStart - heldFrom), s.input.end());
    QString problem;
    next->codec = OpenCodec(&problem);
    if (!next->codec)
        return; // the stretch under way goes on
    waiting_ += static_cast<std::int64_t>(next->input.size());
    s.end = join;
    s.closed = true;
    StartStretch(std::move(next));
    changed_.notify_all();
}

void Book::EncodeStretch(Stretch &s, std::size_t index)
{
    slots_.acquire();
    std::vector<std::int16_t> batch;
    bool ok = true;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return s.taken < s.input.size() || s.closed || failed_; });
            if (failed_ || (s.taken == s.input.size() && s.closed))
                break;
            batch.assign(s.input.begin() + static_cast<std::ptrdiff_t>(s.taken), s.input.end());
            s.taken = s.input.size();
            waiting_ -= static_cast<std::int64_t>(batch.size());
            // What is encoded goes, but for the last few frames, which a next stretch starts from.
            if (s.taken > 8 * kHistory) {
                const std::size_t drop = s.taken - kHistory;
                s.input.erase(s.input.begin(), s.input.begin() + static_cast<std::ptrdiff_t>(drop));
                s.dropped += static_cast<std::int64_t>(drop);
                s.taken -= drop;
            }
            changed_.notify_all(); // room again for the voice
        }
        if (!(ok = Encode(s, batch.data(), batch.size())))
            break;
    }
    if (ok && !failed_) {
        // A short last frame: encoders that take only whole frames get it padded with silence.
        if (s.frame->nb_samples > 0) {
            if (!(s.codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
                const int size = s.codec->frame_size;
                const int bytes = av_get_bytes_per_sample(s.codec->sample_fmt);
                std::fill_n(s.frame->data[0] + s.frame->nb_samples * bytes, (size - s.frame->nb_samples) * bytes, 0);
                s.frame->nb_samples = size;
            }
            ok = SendFrame(s, s.frame);
        }
        if (ok)
            SendFrame(s, nullptr);
    }
    slots_.release();
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return written_ == index || failed_; });
    }
    if (!failed_)
        WriteStretch(s, index);
    std::lock_guard lock(mutex_);
    written_ = std::max(written_, index + 1);
    changed_.notify_all();
}

bool Book::Encode(Stretch &s, const std::int16_t *samples, std::size_t count)
{
    AVFrame *frame = s.frame;
    const int size = s.codec->frame_size > 0 ? s.codec->frame_size : static_cast<int>(kFrame);
    std::size_t done = 0;
    while (done < count) {
        if (av_frame_make_writable(frame) < 0) {
            Fail(QStringLiteral("out of memory"));
            return false;
        }
        const int take =
            static_cast<int>(std::min<std::size_t>(count - done, static_cast<std::size_t>(size - frame->nb_samples)));
        if (s.codec->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            auto *to = reinterpret_cast<float *>(frame->data[0]) + frame->nb_samples;
            for (int i = 0; i < take; ++i)
                to[i] = static_cast<float>(samples[done + static_cast<std::size_t>(i)]) / 32768.0f;
        } else {
            auto *to = reinterpret_cast<std::int16_t *>(frame->data[0]) + frame->nb_samples;
            std::copy_n(samples + done, take, to);
        }
        frame->nb_samples += take;
        done += static_cast<std::size_t>(take);
        if (frame->nb_samples == size) {
            if (!SendFrame(s, frame))
                return false;
            frame->nb_samples = 0;
        }
    }
    return true;
}

// Encodes one frame (null: the encoder's last packets) and keeps what comes out.
bool Book::SendFrame(Stretch &s, AVFrame *frame)
{
    if (frame) {
        frame->pts = s.nextPts;
        s.nextPts += frame->nb_samples;
    }
    int code = avcodec_send_frame(s.codec, frame);
    while (code >= 0) {
        code = avcodec_receive_packet(s.codec, s.packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code >= 0) {
            s.packets.push_back(av_packet_clone(s.packet));
            av_packet_unref(s.packet);
        }
    }
    Fail(AvError(code));
    return false;
}

// Writes the stretch's packets that are its own: from its first sample to the next stretch's.
void Book::WriteStretch(Stretch &s, std::size_t index)
{
    for (AVPacket *p : s.packets) {
        if ((index > 0 && p->pts < s.first) || (s.end >= 0 && p->pts >= s.end))
            continue;
        av_packet_rescale_ts(p, s.codec->time_base, audio_->time_base);
        p->stream_index = audio_->index;
        if (const int code = av_write_frame(out_, p); code < 0) {
            Fail(code == AVERROR(ENOSPC) ? QStringLiteral("the disk is full") : AvError(code));
            return;
        }
    }
    for (AVPacket *p : s.packets)
        av_packet_free(&p);
    s.packets.clear();
}

void Book::StopThreads()
{
    {
        std::lock_guard lock(mutex_);
        if (!stretches_.empty())
            stretches_.back()->closed = true;
        changed_.notify_all();
    }
    for (auto &s : stretches_)
        if (s->thread.joinable())
            s->thread.join();
}

// The cover is a picture stream of its own that players show as the book's image.
bool Book::AddCover()
{
    AVStream *cover = avformat_new_stream(out_, nullptr);
    if (!cover)
        return false;
    cover->disposition = AV_DISPOSITION_ATTACHED_PIC;
    cover->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    cover->codecpar->codec_id = IsPng(tags_.cover) ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG;
    cover->time_base = AVRational{1, 90000};
    if (!ImageSize(tags_.cover, &cover->codecpar->width, &cover->codecpar->height)) {
        Fail(QStringLiteral("the cover's image size cannot be read"));
        return false;
    }
    return true;
}

// Chapters go in at the end, where the MP4 writer takes them for its chapter track.
bool Book::WriteChapters()
{
    std::vector<Mark> marks;
    {
        std::lock_guard lock(mutex_);
        marks = marks_;
    }
    const std::int64_t total = samples_;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        auto *chapter = static_cast<AVChapter *>(av_mallocz(sizeof(AVChapter)));
        void *grown = av_realloc_array(out_->chapters, out_->nb_chapters + 1, sizeof(AVChapter *));
        if (!chapter || !grown) {
            av_free(chapter);
            Fail(QStringLiteral("out of memory"));
            return false;
        }
        out_->chapters = static_cast<AVChapter **>(grown);
        out_->chapters[out_->nb_chapters++] = chapter;
        chapter->id = static_cast<std::int64_t>(i);
        chapter->time_base = AVRational{1, rate_};
        chapter->start = marks[i].start;
        chapter->end = i + 1 < marks.size() ? marks[i + 1].start : std::max(total, marks[i].start);
        av_dict_set(&chapter->metadata, "title", marks[i].title.toUtf8().constData(), 0);
    }
    return true;
}

// The MP3 book's tag with its chapters goes in front of the sound written so far (the book
// without a tag); the whole takes the book's name once it reads back, and the sound alone goes.
bool Book::WriteId3() const
{
    std::vector<Mark> marks;
    {
        std::lock_guard lock(mutex_);
        marks = marks_;
    }
    const auto ms = [this](std::int64_t samples) { return static_cast<unsigned int>(samples * 1000 / rate_); };
    std::vector<taglib::BookChapter> chapters;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const std::int64_t end = i + 1 < marks.size() ? marks[i + 1].start : std::max<std::int64_t>(samples_, marks[i].start);
        chapters.push_back({marks[i].title, ms(marks[i].start), ms(end)});
    }
    if (!taglib::WriteMp3Book(partPath_, path_, tags_, chapters))
        return false;
    std::remove(files::NameBytes(partPath_).constData());
    return true;
}

bool Book::Finish()
{
    if (!out_)
        return false;
    StopThreads();
    if (!failed_ && format_ == BookFormat::M4b)
        WriteChapters();
    if (!failed_) {
        if (const int code = av_write_trailer(out_); code < 0)
            Fail(code == AVERROR(ENOSPC) ? QStringLiteral("the disk is full") : AvError(code));
    }
    if (!failed_ && out_->pb && out_->pb->error < 0)
        Fail(AvError(out_->pb->error));
    if (!failed_ && avio_closep(&out_->pb) < 0)
        Fail(QStringLiteral("the disk is full"));
    if (format_ == BookFormat::Mp3) {
        if (!failed_ && !WriteId3())
            Fail(QStringLiteral("the tags could not be written; the disk may be full"));
    } else if (!failed_ && std::rename(files::NameBytes(partPath_).constData(), files::NameBytes(path_).constData()) != 0) {
        Fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (failed_) {
        Abandon();
        return false;
    }
    Close();
    return true;
}

void Book::Abandon()
{
    {
        std::lock_guard lock(mutex_);
        failed_ = true; // every encoder stops where it is
        changed_.notify_all();
    }
    StopThreads();
    Close();
    std::remove(files::NameBytes(partPath_).constData());
}

void Book::Close()
{
    stretches_.clear();
    if (out_) {
        if (out_->pb)
            avio_closep(&out_->pb);
        avformat_free_context(out_); // its chapters and streams with it
        out_ = nullptr;
    }
}

} // namespace

QString BookExtension(BookFormat format)
{
    return format == BookFormat::M4b ? QStringLiteral(".m4b") : QStringLiteral(".mp3");
}

std::unique_ptr<platform::BookSink> MakeBookSink(BookFormat format, int sampleRate, int bitRate)
{
    return std::make_unique<Book>(format, sampleRate, bitRate);
}

} // namespace ffmpeg
