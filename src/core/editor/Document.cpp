#include "editor/Document.h"

#include <cstring>

namespace editor {

namespace {
// Blocks grow to this size; a longer line gets a block of its own.
constexpr qsizetype kBlockSize = qsizetype(4) << 20;
} // namespace

Document::Document(const Document &other)
    : entries_(other.entries_), blocks_(other.blocks_), lastBlockSize_(other.lastBlockSize_),
      lastBlockUsed_(other.lastBlockSize_), edited_(other.edited_), freeSlots_(other.freeSlots_),
      encoding_(other.encoding_)
{
    // The copy never appends into the block it shares: its next line opens a block of its own.
}

Document &Document::operator=(const Document &other)
{
    if (this != &other)
        *this = Document(other);
    return *this;
}

QString Document::Line(int n) const
{
    if (n < 1 || n > Count())
        return {};
    const Entry &e = entries_.at(n - 1);
    if (e.block == kEdited)
        return edited_[e.offset];
    return Decode(Bytes(e), encoding_);
}

void Document::Replace(int n, const QString &text)
{
    if (n < 1 || n > Count())
        return;
    Entry &e = entries_[n - 1];
    if (e.block == kEdited) {
        edited_[e.offset] = text;
        return;
    }
    // Storing a line the user only passed over keeps it packed (and byte-exact).
    if (Decode(Bytes(e), encoding_) == text)
        return;
    e = Entry{kEdited, NewSlot(text), 0};
}

void Document::Insert(int n, const QString &text)
{
    if (n >= 1 && n <= Count() + 1)
        entries_.insert(n - 1, Entry{kEdited, NewSlot(text), 0});
}

void Document::Append(const QString &text) { entries_.append(Entry{kEdited, NewSlot(text), 0}); }

void Document::Remove(int n)
{
    if (n < 1 || n > Count())
        return;
    if (entries_.at(n - 1).block == kEdited)
        FreeSlot(entries_.at(n - 1).offset);
    entries_.removeAt(n - 1);
}

void Document::Clear()
{
    entries_ = QList<Entry>();
    blocks_.clear();
    lastBlockSize_ = lastBlockUsed_ = 0;
    edited_.clear();
    freeSlots_.clear();
}

void Document::AppendBytes(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    if (blocks_.empty() || lastBlockSize_ - lastBlockUsed_ < size) {
        // Small documents start with small blocks; the pages of a block are touched only as
        // they are filled, so a large block costs no more than its contents.
        const qsizetype next = blocks_.empty() ? qsizetype(64) << 10 : qMin(lastBlockSize_ * 2, kBlockSize);
        lastBlockSize_ = qMax(next, size);
        lastBlockUsed_ = 0;
        blocks_.push_back(std::shared_ptr<char[]>(new char[lastBlockSize_]));
    }
    if (size > 0)
        std::memcpy(blocks_.back().get() + lastBlockUsed_, bytes.data(), size);
    entries_.append(Entry{static_cast<quint32>(blocks_.size() - 1), static_cast<quint32>(lastBlockUsed_),
                          static_cast<quint32>(size)});
    lastBlockUsed_ += size;
}

bool Document::Fits(TextEncoding encoding) const
{
    if (encoding == TextEncoding::Utf8)
        return true;
    // Packed lines are in the document's encoding; only typed text can hold anything else.
    if (encoding_ != TextEncoding::Windows1252) {
        for (int n = 1; n <= Count(); ++n)
            if (!CanEncodeWindows1252(Line(n)))
                return false;
        return true;
    }
    for (const Entry &e : entries_)
        if (e.block == kEdited && !CanEncodeWindows1252(edited_[e.offset]))
            return false;
    return true;
}

void Document::AppendLineBytes(int n, TextEncoding encoding, QByteArray &out) const
{
    if (n < 1 || n > Count())
        return;
    const Entry &e = entries_.at(n - 1);
    if (e.block != kEdited && encoding == encoding_) {
        const QByteArrayView bytes = Bytes(e);
        out.append(bytes.data(), bytes.size());
        return;
    }
    Encode(Line(n), encoding, out);
}

quint32 Document::NewSlot(const QString &text)
{
    if (!freeSlots_.empty()) {
        const quint32 slot = freeSlots_.back();
        freeSlots_.pop_back();
        edited_[slot] = text;
        return slot;
    }
    edited_.push_back(text);
    return static_cast<quint32>(edited_.size() - 1);
}

void Document::FreeSlot(quint32 slot)
{
    edited_[slot] = QString();
    freeSlots_.push_back(slot);
}

} // namespace editor
