#pragma once
// The plain-text file format as the editor reads and writes it.
//
// Reading: the file comes in fixed-size records, kept whole by the document; its lines are the
// longest runs of bytes without CR or LF (a NUL is part of its line), so a lone CR, a lone LF
// and CR LF all end a line and empty lines take no place among the lines. Where the records end
// has no effect on the lines. A file that begins with a UTF-16 byte-order mark is read in
// units of two bytes; a UTF-8 byte-order mark is kept before the first line.
// Writing: the bytes the file had, with edited lines in place of their old text; a new line
// ends as the file's lines mostly do (LF in a new document).

#include "editor/Document.h"
#include "editor/TextEncoding.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <functional>

namespace files {

constexpr qsizetype kRecordSize = 16384;

// How a read ended. A file is only ever taken whole: a failed or stopped read leaves file null.
struct ReadOutcome {
    std::shared_ptr<const editor::FileText> file; // the file as read; null unless all of it was
    QString error;                                // the system's reason when a read failed
    bool stopped = false;                         // stop said so before the end
};

// Reads a whole device in records into the document, replacing its lines; pump runs before
// every record, and then stop (when given) may end the read. On a failed or stopped read the
// document holds only part of the file, so callers read into a document of their own.
ReadOutcome ReadDocument(QIODevice &in, qsizetype recordSize, const std::function<void()> &pump,
                         editor::Document &doc, const std::function<bool()> &stop = {});

// The encoding a document is written in: the one it was read in, unless typed text cannot be
// held by it (then UTF-8, so that no character is lost).
editor::TextEncoding WriteEncoding(const editor::Document &doc);
// Writes the document's bytes; false when a write fails.
bool WriteLines(const editor::Document &doc, editor::TextEncoding encoding, QIODevice &out);

// The first word of a line for the address index: the line without spaces at both ends, cut
// before its first remaining space. Only the space separates words; a tab is part of one.
QByteArrayView FirstWord(QByteArrayView line);
QString FirstWord(const QString &line);
// The address index's key for a line of a file: its first word, lower-cased.
QString AddressKey(QByteArrayView line, editor::TextEncoding encoding);

} // namespace files
