#include "Mp3BookTag.h"

#include "ReplaceFile.h"

#include <QByteArray>

#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

namespace taglib {

namespace {

// Up to a NUL, as a C string: what the book has always carried into its tag.
TagLib::String Text(const QString &s) { return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8); }

void AddCover(TagLib::ID3v2::Tag &tag, const QByteArray &cover)
{
    auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
    picture->setMimeType(cover.startsWith("\x89PNG\r\n\x1a\n") ? "image/png" : "image/jpeg");
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setPicture(TagLib::ByteVector(cover.constData(), static_cast<unsigned int>(cover.size())));
    tag.addFrame(picture);
}

void AddChapters(TagLib::ID3v2::Tag &tag, const std::vector<BookChapter> &chapters)
{
    TagLib::ByteVectorList children;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const TagLib::ByteVector id(QByteArray("ch" + QByteArray::number(static_cast<qulonglong>(i))).constData());
        children.append(id);
        auto *title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
        title->setText(Text(chapters[i].title));
        // Byte offsets unknown: 0xFFFFFFFF tells players to go by the times.
        TagLib::ID3v2::FrameList embedded;
        embedded.append(title);
        tag.addFrame(new TagLib::ID3v2::ChapterFrame(id, chapters[i].startMs, chapters[i].endMs, 0xFFFFFFFF,
                                                     0xFFFFFFFF, embedded));
    }
    auto *contents = new TagLib::ID3v2::TableOfContentsFrame("toc", children);
    contents->setIsTopLevel(true);
    contents->setIsOrdered(true);
    tag.addFrame(contents);
}

} // namespace

bool WriteMp3Book(const QString &soundPath, const QString &bookPath, const platform::BookTags &tags,
                  const std::vector<BookChapter> &chapters)
{
    TagLib::ID3v2::Tag tag;
    tag.setTitle(Text(tags.title));
    tag.setAlbum(Text(tags.title));
    if (!tags.author.isEmpty())
        tag.setArtist(Text(tags.author));
    tag.setGenre(Text(tags.genre));
    auto *language = new TagLib::ID3v2::TextIdentificationFrame("TLAN", TagLib::String::UTF8);
    language->setText(Text(tags.language));
    tag.addFrame(language);
    if (!tags.cover.isEmpty())
        AddCover(tag, tags.cover);
    AddChapters(tag, chapters);
    // ID3v2.3: the version most players read chapters from.
    const TagLib::ByteVector head = tag.render(TagLib::ID3v2::v3);
    // TagLib would insert the tag in place without checking its writes: a disk that fills then
    // leaves a damaged book. A copy of its own beside the book, every write checked, instead.
    return ReplaceWithCopy(bookPath, soundPath, QByteArray(head.data(), static_cast<qsizetype>(head.size())),
                           [&tag](const QByteArray &copy) {
                               TagLib::MPEG::File check(copy.constData(), false);
                               return check.isValid() && check.hasID3v2Tag() &&
                                      check.ID3v2Tag()->album() == tag.album();
                           });
}

} // namespace taglib
