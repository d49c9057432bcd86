#include "TagLibTagger.h"

#include "ReplaceFile.h"
#include "files/FileNames.h"

#include <QByteArray>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

namespace taglib {

namespace {

// A file closed by a stop says so in a comment of its own, which a resumed recording reads.
const char *const kCommentOwner = "Velnor";
const char *const kEndsWhereReadingStopped = "This file ends where reading stopped.";

TagLib::String Utf8(const QString &text) { return TagLib::String(text.toStdString(), TagLib::String::UTF8); }

QString TrackText(const platform::SoundTags &tags)
{
    return tags.trackCount > 0 ? QStringLiteral("%1/%2").arg(tags.track).arg(tags.trackCount)
                               : QString::number(tags.track);
}

// What tagging leaves as it is: the length of an MP3 file after its ID3v2 tag; how far a WAV
// file's RIFF size is from its length. A disk that fills while TagLib makes the file longer cuts
// its end off, and TagLib does not say so: the copy then measures otherwise. None: unreadable.
std::optional<qint64> KeptMeasure(const QByteArray &path, bool mp3)
{
    if (mp3) {
        TagLib::MPEG::File file(path.constData(), false);
        if (!file.isValid())
            return std::nullopt;
        return static_cast<qint64>(file.length()) -
               (file.hasID3v2Tag() ? static_cast<qint64>(file.ID3v2Tag()->header()->completeTagSize()) : 0);
    }
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    unsigned char head[8] = {};
    struct stat st = {};
    const bool read8 = read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) && fstat(fd, &st) == 0;
    close(fd);
    if (!read8 || std::memcmp(head, "RIFF", 4) != 0)
        return std::nullopt;
    const qint64 riffSize = head[4] | head[5] << 8 | head[6] << 16 | static_cast<qint64>(head[7]) << 24;
    return riffSize + 8 - static_cast<qint64>(st.st_size);
}

void SetFrame(TagLib::ID3v2::Tag &tag, const char *id, const QString &text)
{
    tag.removeFrames(id);
    if (text.isEmpty())
        return;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
    frame->setText(Utf8(text));
    tag.addFrame(frame);
}

bool TagMp3(const QByteArray &path, const platform::SoundTags &tags)
{
    TagLib::MPEG::File file(path.constData(), false);
    if (!file.isValid())
        return false;
    TagLib::ID3v2::Tag &tag = *file.ID3v2Tag(true);
    SetFrame(tag, "TALB", tags.album);
    SetFrame(tag, "TIT2", tags.title);
    SetFrame(tag, "TPE1", tags.artist);
    SetFrame(tag, "TCON", tags.genre);
    SetFrame(tag, "TLAN", tags.language);
    SetFrame(tag, "TRCK", TrackText(tags));
    if (auto *mark = TagLib::ID3v2::CommentsFrame::findByDescription(&tag, kCommentOwner))
        tag.removeFrame(mark);
    if (tags.endsWhereReadingStopped) {
        auto *mark = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
        mark->setLanguage("eng");
        mark->setDescription(kCommentOwner);
        mark->setText(kEndsWhereReadingStopped);
        tag.addFrame(mark);
    }
    // Nothing else is stripped: the last 128 bytes of sound may begin with "TAG" by chance,
    // and LAME as Velnor runs it writes no ID3v1 tag to remove.
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
}

void SetField(TagLib::RIFF::Info::Tag &tag, const char *id, const QString &text)
{
    if (text.isEmpty())
        tag.removeField(id);
    else
        tag.setFieldText(id, Utf8(text));
}

bool TagWav(const QByteArray &path, const platform::SoundTags &tags)
{
    TagLib::RIFF::WAV::File file(path.constData(), false);
    if (!file.isValid())
        return false;
    TagLib::RIFF::Info::Tag &tag = *file.InfoTag();
    SetField(tag, "INAM", tags.title);
    SetField(tag, "IPRD", tags.album);
    SetField(tag, "IART", tags.artist);
    SetField(tag, "IGNR", tags.genre);
    SetField(tag, "ILNG", tags.language);
    SetField(tag, "IPRT", TrackText(tags));
    SetField(tag, "ICMT", tags.endsWhereReadingStopped ? QString::fromLatin1(kEndsWhereReadingStopped) : QString());
    return file.save(TagLib::RIFF::WAV::File::Info, TagLib::File::StripOthers);
}

class TagLibTagger : public platform::Tagger {
public:
    bool Write(const QString &path, const platform::SoundTags &tags) override
    {
        // Tags are written into a copy beside the file, which then takes its place: the first
        // ID3v2 tag moves the whole sound, and a disk that fills meanwhile must not leave a
        // file cut short under the name a playlist gives.
        const bool mp3 = IsMp3(path);
        const std::optional<qint64> kept = KeptMeasure(files::NameBytes(path), mp3);
        return kept && ReplaceWithCopy(path, path, {}, [&](const QByteArray &copy) {
            if (!(mp3 ? TagMp3(copy, tags) : TagWav(copy, tags)))
                return false;
            // TagLib does not check its writes: the copy must read back as tagged sound, all of it.
            return ReadAlbum(copy, mp3) == tags.album && KeptMeasure(copy, mp3) == kept;
        });
    }

    QString Album(const QString &path) override { return ReadAlbum(files::NameBytes(path), IsMp3(path)); }

    bool EndsWhereReadingStopped(const QString &path) override
    {
        const QByteArray name = files::NameBytes(path);
        if (IsMp3(path)) {
            TagLib::MPEG::File file(name.constData(), false);
            const auto *mark = file.isValid() && file.hasID3v2Tag()
                                   ? TagLib::ID3v2::CommentsFrame::findByDescription(file.ID3v2Tag(), kCommentOwner)
                                   : nullptr;
            return mark && mark->text() == kEndsWhereReadingStopped;
        }
        TagLib::RIFF::WAV::File file(name.constData(), false);
        return file.isValid() && file.hasInfoTag() &&
               Text(file.InfoTag()->fieldText("ICMT")) == QLatin1String(kEndsWhereReadingStopped);
    }

private:
    static QString Text(const TagLib::String &text) { return QString::fromStdString(text.to8Bit(true)); }

    static bool IsMp3(const QString &path) { return path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive); }

    static QString ReadAlbum(const QByteArray &path, bool mp3)
    {
        if (mp3) {
            TagLib::MPEG::File file(path.constData(), true, TagLib::AudioProperties::Fast);
            return file.isValid() && file.audioProperties() && file.hasID3v2Tag() ? Text(file.ID3v2Tag()->album())
                                                                                 : QString();
        }
        TagLib::RIFF::WAV::File file(path.constData(), true, TagLib::AudioProperties::Fast);
        return file.isValid() && file.audioProperties() && file.hasInfoTag()
                   ? Text(file.InfoTag()->fieldText("IPRD"))
                   : QString();
    }
};

} // namespace

std::unique_ptr<platform::Tagger> MakeTagLibTagger() { return std::make_unique<TagLibTagger>(); }

} // namespace taglib
