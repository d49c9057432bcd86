#pragma once
// How a piece of reading is cut for speaking, and how long the breath before it is.

#include <QString>
#include <QStringList>

namespace reader {

// A segment this long or longer is cut further at commas.
constexpr int kLongSegment = 140;
// A chunk of a long segment runs at least this far before a comma ends it, when it can.
constexpr int kChunkReach = 80;

// The piece cut into what is spoken one after the other: segments ending at the first ":" or
// ";", and segments of kLongSegment characters or more cut into chunks at commas. Empty
// segments (after a mark at the very end) are left out.
QStringList SplitIntoChunks(const QString &piece);

// The longest text spoken into a sound file in one go. Even read at the slowest rate and
// spelled out digit by digit, this many characters make well under the room a sound file keeps
// below the WAV format's 4 GiB (see kMaxSoundFileBytes), so a file that is checked for size
// before each part never has to drop a sample.
constexpr int kLongestRecordedText = 1000;

// text cut into parts of at most kLongestRecordedText characters, each ending at its last
// blank where it has one, never inside a character; together they are text again.
QStringList SplitForRecording(const QString &text);

// How many blanks the main voice speaks before a piece: breathSize / 2, a half going to the
// even neighbour (1 to 10 give 0, 1, 2, 2, 2, 3, 4, 4, 4, 5).
int BreathCount(int breathSize);

} // namespace reader
