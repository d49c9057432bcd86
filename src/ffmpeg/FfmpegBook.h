#pragma once
// One-file books on FFmpeg's libraries: an M4B audiobook (AAC in MP4 with a chapter track, Nero
// chapters and a cover) or one MP3 whose ID3v2 tag TagLib writes with CHAP frames and a CTOC.
// Samples are encoded as they come, on a thread of the book's own, straight into the file.

#include "platform/BookSink.h"

#include <QString>
#include <memory>

namespace ffmpeg {

enum class BookFormat { M4b, Mp3 };

// The book's file extension, with its dot.
QString BookExtension(BookFormat format);

// A book writer for 16-bit mono samples at sampleRate, encoded at bitRate bits a second.
std::unique_ptr<platform::BookSink> MakeBookSink(BookFormat format, int sampleRate, int bitRate);

} // namespace ffmpeg
