#pragma once
// The document: an ordered list of lines, numbered from 1, without line terminators.
//
// Lines read from a file stay as the file's own bytes, packed into large blocks with a small
// index entry per line, and are decoded to text only when asked for: a big file then costs
// little more memory than its size, and an unchanged line is written back byte for byte.
// A line that is edited or added moves to a side store of ordinary strings.

#include "editor/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace editor {

class Document {
public:
    Document() = default;
    // Copies share the packed blocks, which are never changed once written.
    Document(const Document &other);
    Document &operator=(const Document &other);
    Document(Document &&) = default;
    Document &operator=(Document &&) = default;

    int Count() const { return static_cast<int>(entries_.size()); }
    bool IsEmpty() const { return entries_.isEmpty(); }
    // Line n, or the empty text when there is no such line.
    QString Line(int n) const;
    void Replace(int n, const QString &text);
    // Inserts text so that it becomes line n; n = Count() + 1 appends.
    void Insert(int n, const QString &text);
    void Append(const QString &text);
    void Remove(int n);
    void Clear();

    // --- the file side ---------------------------------------------------------------------
    // The encoding the lines' bytes are in; kept by Clear, set by the loader.
    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
    // Appends a line given as bytes in the document's encoding.
    void AppendBytes(QByteArrayView bytes);
    // True when every line can be written in the encoding.
    bool Fits(TextEncoding encoding) const;
    // Appends line n's bytes in the encoding: an unchanged line as it was read.
    void AppendLineBytes(int n, TextEncoding encoding, QByteArray &out) const;

private:
    // A line: its bytes in a block, or (block == kEdited) a slot of the side store.
    struct Entry {
        quint32 block;
        quint32 offset;
        quint32 length;
    };
    static constexpr quint32 kEdited = 0xFFFFFFFFu;

    // A growable array of entries on huge pages where the system offers them: a 2 million
    // line file would otherwise take thousands of page faults just for its index.
    class Entries {
    public:
        Entries() = default;
        Entries(const Entries &other);
        Entries &operator=(const Entries &other);
        Entries(Entries &&other) noexcept;
        Entries &operator=(Entries &&other) noexcept;
        ~Entries();
        qsizetype size() const { return size_; }
        bool isEmpty() const { return size_ == 0; }
        const Entry &at(qsizetype i) const { return data_[i]; }
        Entry &operator[](qsizetype i) { return data_[i]; }
        const Entry *begin() const { return data_; }
        const Entry *end() const { return data_ + size_; }
        void append(const Entry &e)
        {
            if (size_ == capacity_)
                Grow(size_ + 1);
            data_[size_++] = e;
        }
        void insert(qsizetype i, const Entry &e);
        void removeAt(qsizetype i);
        void clear();

    private:
        void Grow(qsizetype needed);
        Entry *data_ = nullptr;
        qsizetype size_ = 0;
        qsizetype capacity_ = 0;
    };

    QByteArrayView Bytes(const Entry &e) const
    {
        return QByteArrayView(blocks_[e.block].get() + e.offset, e.length);
    }
    quint32 NewSlot(const QString &text);
    void FreeSlot(quint32 slot);

    Entries entries_;
    std::vector<std::shared_ptr<char[]>> blocks_;
    qsizetype lastBlockSize_ = 0;
    qsizetype lastBlockUsed_ = 0;
    std::vector<QString> edited_;
    std::vector<quint32> freeSlots_;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

} // namespace editor
