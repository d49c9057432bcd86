#pragma once
// The document: an ordered list of lines, numbered from 1, without line terminators.
//
// A loaded file is kept whole, as its own bytes, and its lines are decoded to text only when
// asked for: a big file costs little more memory than its size. Those bytes also hold the line
// ends and the empty lines, which take no place among the lines but are written back where they
// were: a file nobody edited is saved byte for byte, and an edit changes only its own line.
// A line that is edited or added moves to a side store of ordinary strings.

#include "editor/TextEncoding.h"
#include "reader/BookInfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

namespace editor {

// The bytes of one loaded file and where its lines begin. A line is a longest run without CR
// or LF (NUL and every other byte belong to it); the runs of CR and LF between lines are their
// line ends and empty lines. Filled once by the loader and then never changed, so a document,
// its copies and the address index of the last load can share it.
class FileText {
public:
    // sizeHint: the file's size when known, so that its bytes fit in one allocation.
    explicit FileText(qint64 sizeHint = 0);
    ~FileText();
    FileText(const FileText &) = delete;
    FileText &operator=(const FileText &) = delete;

    // Loading: room for n more bytes at the end, of which Commit keeps the first got.
    char *Room(qsizetype n);
    void Commit(qsizetype got);
    // The end of the file: the encoding is settled and the last line closed.
    void Finish();

    // Lines found so far.
    int Count() const { return count_; }
    // UTF-16 from a byte-order mark; else UTF-8 while every byte so far is valid UTF-8.
    TextEncoding Encoding() const;
    // The line end the file uses most (CR LF, LF or CR); LF when it has none.
    const QString &LineEnd() const;
    // False when the file is full of bytes that text does not hold (a program, a picture), read
    // in its encoding: controls, and in UTF-16 also unassigned characters and lone surrogates.
    bool LooksLikeText() const;

    // Line k (from 0) as bytes, without its line end.
    QByteArrayView LineBytes(int k) const;
    // The line ends (and empty lines) between line k - 1 and line k, for k >= 1.
    QByteArrayView LeaderBytes(int k) const;
    // Before the first line: a byte-order mark and empty lines. With no line at all, only the
    // byte-order mark.
    QByteArrayView Head() const;
    // The byte-order mark the file begins with (UTF-16 or UTF-8); empty when none.
    QByteArrayView Mark() const;
    // After the last line's text: its line end and the empty lines after it.
    QByteArrayView Tail() const;

private:
    bool Wide() const { return IsUtf16(encoding_); }
    unsigned UnitAt(qsizetype pos) const;
    bool IsLineEndAt(qsizetype pos) const;
    void CountLineEnd(qsizetype pos);
    qsizetype Start(int k) const;
    qsizetype TextEnd(qsizetype pos) const;
    qsizetype SkipLineEnds(qsizetype pos) const;
    void Scan(bool atEnd);
    void NewLine(qsizetype pos);

    char *data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype capacity_ = 0;
    std::vector<qsizetype> checkpoints_; // where every kStride-th line starts
    int count_ = 0;
    qsizetype bodyStart_ = -1; // after the byte-order mark; -1 until the first bytes are in
    qsizetype scanned_ = 0;
    bool inText_ = false;
    qsizetype lastStart_ = 0;
    bool finished_ = false;
    TextEncoding encoding_ = TextEncoding::Utf8;
    Utf8Validator utf8_;
    qsizetype crLf_ = 0, lf_ = 0, cr_ = 0; // line ends of each kind
    qsizetype controls_ = 0; // units that text does not hold, over the whole file
    qsizetype sampled_ = 0;
    bool highPending_ = false; // UTF-16: the last unit was the first half of a surrogate pair
    // Lines are found by walking from a checkpoint; walking on from the last line asked for
    // makes reading the lines in order cost nothing extra.
    mutable int cacheLine_ = -1;
    mutable qsizetype cacheStart_ = 0;
};

// What a book says about its lines, by the loaded file's line (from 0): which start chapters,
// and the passages in other languages. Kept beside the file's bytes, so a mark follows its line
// wherever edits move it.
struct BookMarks {
    std::vector<int> chapterLines; // increasing
    std::unordered_map<int, std::vector<reader::LanguageSpan>> languages;
};

class Document {
public:
    int Count() const { return identity_ ? (file_ ? file_->Count() : 0) : static_cast<int>(entries_.size()); }
    bool IsEmpty() const { return Count() == 0; }
    // Line n, or the empty text when there is no such line.
    QString Line(int n) const;
    void Replace(int n, const QString &text);
    // Inserts text so that it becomes line n; n = Count() + 1 appends. A pasted line may come
    // with blank lines before it: they take no place among the lines but are written.
    void Insert(int n, const QString &text, int blankLinesBefore = 0);
    void Append(const QString &text, int blankLinesBefore = 0);
    void Remove(int n);
    // An empty document that is not a file's any more: its lines will end in LF. The encoding
    // stays.
    void Clear();

    // Goes up with every change of the lines: a save remembers it to know whether edits are
    // left unsaved. Storing a line unchanged is no change.
    quint64 Revision() const { return revision_; }

    // --- the file side ---------------------------------------------------------------------
    // The encoding the lines are read and written in.
    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }

    // Loading replaces the document by a file's lines: BeginLoad, then record by record the
    // file's Room and Loaded (the lines found so far are there meanwhile), then FinishLoad. A
    // document cleared meanwhile takes no more lines from that file.
    std::shared_ptr<FileText> BeginLoad(qint64 sizeHint = 0);
    void Loaded(FileText &file, qsizetype got);
    void FinishLoad(FileText &file);
    // All of it at once.
    void Load(QByteArrayView bytes);
    // The file the lines came from, as it was loaded; null for a document never loaded.
    std::shared_ptr<const FileText> File() const { return file_; }

    // --- a book's marks -----------------------------------------------------------------------
    // Set after a book's lines are loaded; a later load or Clear drops them.
    void SetBookMarks(std::shared_ptr<const BookMarks> marks) { marks_ = std::move(marks); }
    // True when line n is a heading the book's own outline starts a chapter at. An edited
    // heading stays one; a line typed in never is.
    bool StartsChapter(int n) const;
    // The passages of line n the book marks as in another language; none once it is edited.
    std::vector<reader::LanguageSpan> LanguageSpans(int n) const;

    // True when every line can be written in the encoding.
    bool Fits(TextEncoding encoding) const;
    // The first character of the lines that the encoding cannot hold; empty when none.
    QString FirstMisfit(TextEncoding encoding) const;
    // What a new line ends in: the line end the file uses most; LF in a new document.
    const QString &LineEnd() const;
    // What a save writes, in the encoding: the head, every line, the tail.
    void AppendHead(TextEncoding encoding, QByteArray &out) const;
    // Line n's bytes, after the line ends that come before it (none before line 1): an unedited
    // line and its line ends as they were read; an edited line keeps the line ends it had; a
    // new one gets LineEnd(), once for itself and once for each blank line it came with.
    void AppendLineBytes(int n, TextEncoding encoding, QByteArray &out) const;
    void AppendTail(TextEncoding encoding, QByteArray &out) const;

private:
    // An entry is a line of the file (its number from 0) or, with kEdited, a side-store slot.
    static constexpr quint32 kEdited = 0x80000000u;
    struct EditedLine {
        QString text;
        qint32 origin; // the file line whose line ends it keeps; -1: a new line
        qint32 blanks; // a new line's blank lines before it
    };

    quint32 EntryAt(int i) const { return identity_ ? static_cast<quint32>(i) : entries_[static_cast<size_t>(i)]; }
    void Materialize();
    quint32 NewSlot(const QString &text, qint32 origin, qint32 blanks = 0);
    void AppendConverted(QByteArrayView raw, TextEncoding encoding, QByteArray &out) const;
    void TakeNewLines(const FileText &file, int before);

    std::shared_ptr<FileText> file_;
    std::shared_ptr<const BookMarks> marks_;
    // True while the lines are exactly the file's, in order: then no entry is stored at all.
    bool identity_ = false;
    std::vector<quint32> entries_;
    std::vector<EditedLine> edited_;
    std::vector<quint32> freeSlots_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    quint64 revision_ = 0;
};

} // namespace editor
