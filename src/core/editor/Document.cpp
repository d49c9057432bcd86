#include "editor/Document.h"

#include <cstdlib>
#include <new>
#include <cstring>
#include <sys/mman.h>
#include <utility>

namespace editor {

namespace {
// Blocks grow to this size; a longer line gets a block of its own.
constexpr qsizetype kBlockSize = qsizetype(4) << 20;
constexpr qsizetype kHugePage = qsizetype(2) << 20;

// A block of bytes. Big ones sit on huge pages where the system offers them: filling a
// 100 MB file page by page otherwise spends much of its time in page faults.
// Memory for size bytes, on huge pages when it is big enough; release with std::free.
void *Allocate(qsizetype size)
{
    if (size < kHugePage)
        return std::malloc(static_cast<size_t>(qMax<qsizetype>(size, 1)));
    const qsizetype rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void *p = std::aligned_alloc(kHugePage, static_cast<size_t>(rounded));
#ifdef MADV_HUGEPAGE
    if (p)
        madvise(p, static_cast<size_t>(rounded), MADV_HUGEPAGE);
#endif
    return p;
}

std::shared_ptr<char[]> NewBlock(qsizetype size)
{
    char *p = static_cast<char *>(Allocate(size));
    if (!p)
        throw std::bad_alloc();
    return std::shared_ptr<char[]>(p, [](char *q) { std::free(q); });
}
} // namespace

// --- the entry array ---------------------------------------------------------------------

Document::Entries::Entries(const Entries &other)
{
    if (other.size_ == 0)
        return;
    Grow(other.size_);
    std::memcpy(data_, other.data_, static_cast<size_t>(other.size_) * sizeof(Entry));
    size_ = other.size_;
}

Document::Entries &Document::Entries::operator=(const Entries &other)
{
    if (this != &other)
        *this = Entries(other);
    return *this;
}

Document::Entries::Entries(Entries &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

Document::Entries &Document::Entries::operator=(Entries &&other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

Document::Entries::~Entries() { std::free(data_); }

void Document::Entries::Grow(qsizetype needed)
{
    const qsizetype capacity = qMax<qsizetype>(qMax<qsizetype>(needed, 256), capacity_ * 2);
    auto *grown = static_cast<Entry *>(Allocate(capacity * qsizetype(sizeof(Entry))));
    if (!grown)
        throw std::bad_alloc();
    if (size_ > 0)
        std::memcpy(grown, data_, static_cast<size_t>(size_) * sizeof(Entry));
    std::free(data_);
    data_ = grown;
    capacity_ = capacity;
}

void Document::Entries::insert(qsizetype i, const Entry &e)
{
    if (size_ == capacity_)
        Grow(size_ + 1);
    std::memmove(data_ + i + 1, data_ + i, static_cast<size_t>(size_ - i) * sizeof(Entry));
    data_[i] = e;
    ++size_;
}

void Document::Entries::removeAt(qsizetype i)
{
    std::memmove(data_ + i, data_ + i + 1, static_cast<size_t>(size_ - i - 1) * sizeof(Entry));
    --size_;
}

void Document::Entries::clear()
{
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

// --- the document ------------------------------------------------------------------------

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
    entries_.clear();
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
        blocks_.push_back(NewBlock(lastBlockSize_));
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
