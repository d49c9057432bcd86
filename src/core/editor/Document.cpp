#include "editor/Document.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace editor {

namespace {

constexpr int kStride = 32;                  // lines between two checkpoints
constexpr qsizetype kHugePage = qsizetype(2) << 20;

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

const QByteArrayView kUtf8Mark("\xEF\xBB\xBF", 3);
const QString kCrLf = QStringLiteral("\r\n");
const QString kLf = QStringLiteral("\n");
const QString kCr = QStringLiteral("\r");

// Position of the first CR or LF in [p, end), or end. Eight bytes at a time: a byte equal
// to CR or LF becomes a zero byte after the xor. A borrow can only flag bytes above a real
// zero byte, so the lowest flagged byte is always a real one.
const char *FindLineEnd(const char *p, const char *end)
{
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    constexpr quint64 lf = 0x0A * ones, cr = 0x0D * ones;
    while (end - p >= 8) {
        const quint64 w = qFromLittleEndian<quint64>(p);
        const quint64 a = w ^ lf, b = w ^ cr;
        const quint64 hit = ((a - ones) & ~a & highs) | ((b - ones) & ~b & highs);
        if (hit)
            return p + (__builtin_ctzll(hit) >> 3);
        p += 8;
    }
    while (p < end && !IsLineEnd(*p))
        ++p;
    return p;
}

// A control character that text files do not hold (tab, line ends, form feed and escape do).
constexpr bool IsStrayControl(unsigned c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B; }

// One entry a byte: 1 for the control bytes that text does not hold. A table keeps the count
// over a whole big file cheap.
constexpr std::array<unsigned char, 256> kStrayByte = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = IsStrayControl(c) ? 1 : 0;
    return table;
}();

// A UTF-16 unit that text does not hold on its own: a control, a private-use character or a
// noncharacter. Random bytes read as UTF-16 are over a tenth these (and lone surrogates), while
// text in any script is not. Unassigned characters are not counted: a newer text may use them.
bool IsStrayUnit(char16_t unit)
{
    if (unit < 0x20)
        return IsStrayControl(unit);
    return (unit >= 0xE000 && unit <= 0xF8FF) || (unit >= 0xFDD0 && unit <= 0xFDEF) || unit >= 0xFFFE;
}

} // namespace

// --- the file's bytes --------------------------------------------------------------------

FileText::FileText(qint64 sizeHint)
{
    if (sizeHint > 0)
        Room(static_cast<qsizetype>(sizeHint));
}

FileText::~FileText() { std::free(data_); }

char *FileText::Room(qsizetype n)
{
    if (capacity_ - size_ < n) {
        // One block for the whole file; growing (a file that grew while read) lets the system
        // move the pages rather than copy them.
        const qsizetype capacity = qMax(size_ + n, capacity_ + capacity_ / 2);
        char *grown = static_cast<char *>(std::realloc(data_, static_cast<size_t>(qMax<qsizetype>(capacity, 1))));
        if (!grown)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // Filling 100 MB page by page otherwise spends much of its time in page faults.
        if (capacity >= 2 * kHugePage) {
            const auto begin = (reinterpret_cast<quintptr>(grown) + kHugePage - 1) & ~quintptr(kHugePage - 1);
            const auto end = (reinterpret_cast<quintptr>(grown) + capacity) & ~quintptr(kHugePage - 1);
            if (end > begin)
                madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
        }
#endif
        data_ = grown;
        capacity_ = capacity;
    }
    return data_ + size_;
}

void FileText::Commit(qsizetype got)
{
    size_ += qBound<qsizetype>(0, got, capacity_ - size_);
    Scan(false);
}

void FileText::Finish()
{
    Scan(true);
    finished_ = true;
}

TextEncoding FileText::Encoding() const
{
    if (Wide())
        return encoding_;
    const bool utf8 = finished_ ? utf8_.Valid() : utf8_.ValidSoFar();
    return utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

bool FileText::LooksLikeText() const { return controls_ * 32 <= sampled_; }

const QString &FileText::LineEnd() const
{
    // A tie goes to LF, the platform's own.
    if (crLf_ > lf_ && crLf_ >= cr_)
        return kCrLf;
    if (cr_ > lf_ && cr_ > crLf_)
        return kCr;
    return kLf;
}

// Counts the line end unit at pos; an LF right after a CR makes the two one CR LF. The bytes
// before pos are all kept, so a pair split between two records is seen whole.
void FileText::CountLineEnd(qsizetype pos)
{
    const qsizetype step = Wide() ? 2 : 1;
    if (UnitAt(pos) == '\r') {
        ++cr_;
    } else if (pos - step >= bodyStart_ && UnitAt(pos - step) == '\r') {
        --cr_;
        ++crLf_;
    } else {
        ++lf_;
    }
}

unsigned FileText::UnitAt(qsizetype pos) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(data_ + pos);
    if (!Wide())
        return p[0];
    return encoding_ == TextEncoding::Utf16LE ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
}

bool FileText::IsLineEndAt(qsizetype pos) const
{
    const unsigned unit = UnitAt(pos);
    return unit == '\n' || unit == '\r';
}

void FileText::NewLine(qsizetype pos)
{
    if (count_ % kStride == 0)
        checkpoints_.push_back(pos);
    lastStart_ = pos;
    ++count_;
}

// Finds the lines in the bytes not looked at yet. A byte-order mark is known by the file's
// first three bytes at most, so nothing is split before they are in.
void FileText::Scan(bool atEnd)
{
    if (bodyStart_ < 0) {
        if (size_ < 3 && !atEnd)
            return;
        bodyStart_ = 0;
        if (size_ >= 2 && (std::memcmp(data_, "\xFF\xFE", 2) == 0 || std::memcmp(data_, "\xFE\xFF", 2) == 0)) {
            encoding_ = data_[0] == '\xFF' ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
            bodyStart_ = 2;
        } else if (QByteArrayView(data_, size_).startsWith(kUtf8Mark)) {
            // The mark is no part of line 1: it stays in the head, and is written back there.
            bodyStart_ = kUtf8Mark.size();
        }
        scanned_ = bodyStart_;
    }
    if (Wide()) {
        qsizetype pos = scanned_;
        for (; pos + 2 <= size_; pos += 2) {
            const bool end = IsLineEndAt(pos);
            {
                const auto *p = reinterpret_cast<const unsigned char *>(data_ + pos);
                const auto unit =
                    static_cast<char16_t>(encoding_ == TextEncoding::Utf16LE ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
                ++sampled_;
                // A surrogate counts only when it is not half of a pair.
                if (QChar::isHighSurrogate(unit)) {
                    controls_ += highPending_ ? 1 : 0;
                    highPending_ = true;
                } else if (QChar::isLowSurrogate(unit)) {
                    controls_ += highPending_ ? 0 : 1;
                    highPending_ = false;
                } else {
                    controls_ += (highPending_ ? 1 : 0) + (IsStrayUnit(unit) ? 1 : 0);
                    highPending_ = false;
                }
            }
            if (end) {
                CountLineEnd(pos);
                inText_ = false;
            } else if (!inText_) {
                NewLine(pos);
                inText_ = true;
            }
        }
        // An odd last byte belongs to the line it follows, or is a line of its own.
        if (atEnd && pos < size_) {
            if (!inText_)
                NewLine(pos);
            inText_ = true;
            pos = size_;
        }
        scanned_ = pos;
        return;
    }
    const char *p = data_ + scanned_;
    const char *const end = data_ + size_;
    utf8_.Feed(p, end - p);
    // The whole file is judged, not its beginning: a program's text strings can fill that.
    qsizetype strays = 0;
    for (const char *q = p; q < end; ++q)
        strays += kStrayByte[static_cast<unsigned char>(*q)];
    controls_ += strays;
    sampled_ += end - p;
    while (p < end) {
        if (inText_) {
            p = FindLineEnd(p, end);
            if (p == end)
                break;
            inText_ = false;
        }
        while (p < end && IsLineEnd(*p))
            CountLineEnd(p++ - data_);
        if (p == end)
            break;
        NewLine(p - data_);
        inText_ = true;
    }
    scanned_ = size_;
}

qsizetype FileText::TextEnd(qsizetype pos) const
{
    if (!Wide())
        return FindLineEnd(data_ + pos, data_ + size_) - data_;
    while (pos + 2 <= size_ && !IsLineEndAt(pos))
        pos += 2;
    return pos + 1 == size_ ? size_ : pos;
}

qsizetype FileText::SkipLineEnds(qsizetype pos) const
{
    const qsizetype step = Wide() ? 2 : 1;
    while (pos + step <= size_ && IsLineEndAt(pos))
        pos += step;
    return pos;
}

qsizetype FileText::Start(int k) const
{
    int line = k / kStride * kStride;
    qsizetype pos = checkpoints_[static_cast<size_t>(k / kStride)];
    if (cacheLine_ > line && cacheLine_ <= k) {
        line = cacheLine_;
        pos = cacheStart_;
    }
    for (; line < k; ++line)
        pos = SkipLineEnds(TextEnd(pos));
    cacheLine_ = k;
    cacheStart_ = pos;
    return pos;
}

QByteArrayView FileText::LineBytes(int k) const
{
    if (k < 0 || k >= count_)
        return {};
    const qsizetype start = Start(k);
    return QByteArrayView(data_ + start, TextEnd(start) - start);
}

QByteArrayView FileText::LeaderBytes(int k) const
{
    if (k < 1 || k >= count_)
        return {};
    const qsizetype start = Start(k);
    const qsizetype step = Wide() ? 2 : 1;
    qsizetype pos = start;
    while (pos - step >= bodyStart_ && IsLineEndAt(pos - step))
        pos -= step;
    return QByteArrayView(data_ + pos, start - pos);
}

QByteArrayView FileText::Head() const
{
    const qsizetype end = count_ > 0 ? Start(0) : qMax<qsizetype>(bodyStart_, 0);
    return QByteArrayView(data_, end);
}

QByteArrayView FileText::Mark() const { return QByteArrayView(data_, qMax<qsizetype>(bodyStart_, 0)); }

QByteArrayView FileText::Tail() const
{
    const qsizetype start = count_ > 0 ? TextEnd(lastStart_) : qMax<qsizetype>(bodyStart_, 0);
    return QByteArrayView(data_ + start, size_ - start);
}

// --- the document ------------------------------------------------------------------------

QString Document::Line(int n) const
{
    if (n < 1 || n > Count())
        return {};
    const quint32 e = EntryAt(n - 1);
    if (e & kEdited)
        return edited_[e & ~kEdited].text;
    return Decode(file_->LineBytes(static_cast<int>(e)), encoding_);
}

void Document::Materialize()
{
    if (!identity_)
        return;
    const int count = Count();
    entries_.clear();
    entries_.reserve(static_cast<size_t>(count) + 64);
    for (int i = 0; i < count; ++i)
        entries_.push_back(static_cast<quint32>(i));
    identity_ = false;
}

void Document::Replace(int n, const QString &text)
{
    if (n < 1 || n > Count())
        return;
    const quint32 e = EntryAt(n - 1);
    if (e & kEdited) {
        QString &stored = edited_[e & ~kEdited].text;
        if (stored != text) {
            stored = text;
            ++revision_;
        }
        return;
    }
    // Storing a line the user only passed over keeps it as it was read (and byte-exact).
    if (Decode(file_->LineBytes(static_cast<int>(e)), encoding_) == text)
        return;
    ++revision_;
    Materialize();
    entries_[static_cast<size_t>(n - 1)] = NewSlot(text, static_cast<qint32>(e));
}

void Document::Insert(int n, const QString &text, int blankLinesBefore)
{
    if (n < 1 || n > Count() + 1)
        return;
    ++revision_;
    Materialize();
    entries_.insert(entries_.begin() + (n - 1), NewSlot(text, -1, qMax(0, blankLinesBefore)));
}

void Document::Append(const QString &text, int blankLinesBefore) { Insert(Count() + 1, text, blankLinesBefore); }

void Document::Remove(int n)
{
    if (n < 1 || n > Count())
        return;
    ++revision_;
    Materialize();
    const quint32 e = entries_[static_cast<size_t>(n - 1)];
    if (e & kEdited) {
        edited_[e & ~kEdited] = EditedLine{QString(), -1, 0};
        freeSlots_.push_back(e & ~kEdited);
    }
    entries_.erase(entries_.begin() + (n - 1));
}

void Document::Clear()
{
    ++revision_;
    file_.reset();
    marks_.reset();
    identity_ = false;
    entries_ = {};
    edited_ = {};
    freeSlots_ = {};
}

quint32 Document::NewSlot(const QString &text, qint32 origin, qint32 blanks)
{
    if (!freeSlots_.empty()) {
        const quint32 slot = freeSlots_.back();
        freeSlots_.pop_back();
        edited_[slot] = EditedLine{text, origin, blanks};
        return slot | kEdited;
    }
    edited_.push_back(EditedLine{text, origin, blanks});
    return static_cast<quint32>(edited_.size() - 1) | kEdited;
}

// --- a book's marks ------------------------------------------------------------------------

bool Document::StartsChapter(int n) const
{
    if (!marks_ || n < 1 || n > Count())
        return false;
    const quint32 e = EntryAt(n - 1);
    const qint32 origin = (e & kEdited) ? edited_[e & ~kEdited].origin : static_cast<qint32>(e);
    if (origin < 0)
        return false;
    const std::vector<int> &lines = marks_->chapterLines;
    return std::binary_search(lines.begin(), lines.end(), origin);
}

std::vector<reader::LanguageSpan> Document::LanguageSpans(int n) const
{
    if (!marks_ || n < 1 || n > Count())
        return {};
    const quint32 e = EntryAt(n - 1);
    if (e & kEdited)
        return {};
    const auto found = marks_->languages.find(static_cast<int>(e));
    return found == marks_->languages.end() ? std::vector<reader::LanguageSpan>{} : found->second;
}

// --- loading -----------------------------------------------------------------------------

std::shared_ptr<FileText> Document::BeginLoad(qint64 sizeHint)
{
    Clear();
    file_ = std::make_shared<FileText>(sizeHint);
    identity_ = true;
    encoding_ = TextEncoding::Utf8;
    return file_;
}

void Document::TakeNewLines(const FileText &file, int before)
{
    if (file_.get() != &file)
        return;
    // Someone may have edited the lines loaded so far: the new ones follow them.
    if (!identity_)
        for (int k = before; k < file.Count(); ++k)
            entries_.push_back(static_cast<quint32>(k));
    encoding_ = file.Encoding();
}

void Document::Loaded(FileText &file, qsizetype got)
{
    const int before = file.Count();
    file.Commit(got);
    TakeNewLines(file, before);
}

void Document::FinishLoad(FileText &file)
{
    const int before = file.Count();
    file.Finish();
    TakeNewLines(file, before);
}

void Document::Load(QByteArrayView bytes)
{
    const std::shared_ptr<FileText> file = BeginLoad(bytes.size());
    if (!bytes.isEmpty()) {
        std::memcpy(file->Room(bytes.size()), bytes.data(), static_cast<size_t>(bytes.size()));
        Loaded(*file, bytes.size());
    }
    FinishLoad(*file);
}

// --- saving ------------------------------------------------------------------------------

bool Document::Fits(TextEncoding encoding) const { return FirstMisfit(encoding).isEmpty(); }

QString Document::FirstMisfit(TextEncoding encoding) const
{
    if (encoding != TextEncoding::Windows1252)
        return {};
    for (int n = 1; n <= Count(); ++n) {
        const quint32 e = EntryAt(n - 1);
        // Lines read from a Windows-1252 file fit it; only typed text can hold anything else.
        if (!(e & kEdited) && encoding_ == TextEncoding::Windows1252)
            continue;
        const QString line = Line(n);
        const qsizetype at = IndexOfMisfit1252(line);
        if (at >= 0)
            return line.mid(at, line.at(at).isHighSurrogate() && at + 1 < line.size() ? 2 : 1);
    }
    return {};
}

const QString &Document::LineEnd() const { return file_ ? file_->LineEnd() : kLf; }

void Document::AppendConverted(QByteArrayView raw, TextEncoding encoding, QByteArray &out) const
{
    if (encoding == encoding_)
        out.append(raw.data(), raw.size());
    else
        Encode(Decode(raw, encoding_), encoding, out);
}

void Document::AppendHead(TextEncoding encoding, QByteArray &out) const
{
    if (!file_) {
        out.append(ByteOrderMark(encoding).toByteArray());
        return;
    }
    const QByteArrayView head = file_->Head();
    if (encoding == encoding_) {
        out.append(head.data(), head.size());
        return;
    }
    // A file with a byte-order mark keeps one in its new encoding.
    const QByteArrayView mark = file_->Mark();
    if (!mark.isEmpty())
        out.append(encoding == TextEncoding::Utf8 ? kUtf8Mark.toByteArray() : ByteOrderMark(encoding).toByteArray());
    AppendConverted(head.sliced(mark.size()), encoding, out);
}

void Document::AppendLineBytes(int n, TextEncoding encoding, QByteArray &out) const
{
    if (n < 1 || n > Count())
        return;
    const quint32 e = EntryAt(n - 1);
    const qint32 origin = (e & kEdited) ? edited_[e & ~kEdited].origin : static_cast<qint32>(e);
    if (n > 1) {
        // The file's first line had only the head before it: moved down, it gets a line end.
        if (file_ && origin >= 1) {
            AppendConverted(file_->LeaderBytes(origin), encoding, out);
        } else {
            const qint32 blanks = (e & kEdited) ? edited_[e & ~kEdited].blanks : 0;
            for (qint32 i = 0; i <= blanks; ++i)
                Encode(LineEnd(), encoding, out);
        }
    }
    if (e & kEdited)
        Encode(edited_[e & ~kEdited].text, encoding, out);
    else
        AppendConverted(file_->LineBytes(static_cast<int>(e)), encoding, out);
}

void Document::AppendTail(TextEncoding encoding, QByteArray &out) const
{
    if (file_)
        AppendConverted(file_->Tail(), encoding, out);
    else if (!IsEmpty())
        Encode(LineEnd(), encoding, out);
}

} // namespace editor
