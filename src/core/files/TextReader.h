#pragma once
// The plain-text file format as the editor reads and writes it.
//
// Reading: the file comes in fixed-size records; each record is cut at its first NUL byte;
// the kept bytes, joined, are split into lines at every CR and every LF, and empty lines
// vanish. Splitting works on bytes, which is safe in both file encodings (CR and LF never
// occur inside a UTF-8 character), so where the records end has no effect on the lines.
// Writing: every line followed by CR LF.

#include "editor/Document.h"
#include "editor/TextEncoding.h"

#include <QByteArrayView>
#include <QIODevice>
#include <functional>
#include <string>

namespace files {

constexpr qsizetype kRecordSize = 16384;

// Splits records into lines, handing each complete line on as soon as its end is seen.
class LineSplitter {
public:
    using LineHandler = std::function<void(QByteArrayView)>;
    explicit LineSplitter(LineHandler onLine) : onLine_(std::move(onLine)) {}

    // One record's bytes; everything from its first NUL on is dropped.
    void FeedRecord(const char *data, qsizetype size);
    // The end of the file: the unfinished text, if any, is the last line.
    void Finish();
    // Whether the kept bytes so far are UTF-8.
    const editor::Utf8Validator &Utf8() const { return utf8_; }

private:
    LineHandler onLine_;
    std::string carry_; // text after the last line end, waiting for the next record
    editor::Utf8Validator utf8_;
};

// Reads a whole device in records into lines; pump runs before every record. Returns the
// encoding the kept bytes are in.
editor::TextEncoding ReadLines(QIODevice &in, qsizetype recordSize, const std::function<void()> &pump,
                               const LineSplitter::LineHandler &onLine);

// The encoding a document is written in: the one it was read in, unless typed text cannot be
// held by it (then UTF-8, so that no character is lost).
editor::TextEncoding WriteEncoding(const editor::Document &doc);
// Writes every line followed by CR LF; false when a write fails.
bool WriteLines(const editor::Document &doc, editor::TextEncoding encoding, QIODevice &out);

// The first word of a line for the address index: the line without spaces at both ends, cut
// before its first remaining space. Only the space separates words; a tab is part of one.
QByteArrayView FirstWord(QByteArrayView line);

} // namespace files
