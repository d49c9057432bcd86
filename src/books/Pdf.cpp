// PDF by poppler: each page's text in reading order, in the blocks poppler finds, put together
// into paragraphs (a short line ends one); a word broken by a hyphen at a line end is joined
// again; running headers, footers and page numbers are left out; the outline (bookmarks) marks
// the headings that start chapters, each a paragraph of its own.

#include "Formats.h"
#include "LineBuilder.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <poppler-toc.h>

namespace books {

namespace {

const char *const kDamaged = "This PDF is damaged, and Velnor cannot read it.";
const char *const kLocked = "This PDF is locked with a password, and Velnor cannot read it.";
const char *const kNoText = "This PDF has no text, only page images.";
const char *const kTooBig = "This PDF is too big for Velnor to read.";

QString FromPoppler(const poppler::ustring &text)
{
    const poppler::byte_array utf8 = text.to_utf8();
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A page's text in poppler's reading order, as blocks (what poppler sets apart by a blank line:
// a heading, a paragraph, a running header) of lines. The text is asked for whole, as
// pdftotext does; asking word by word with positions takes more than twice as long.
using Block = QStringList;
std::vector<Block> PageBlocks(const poppler::page &page)
{
    const QString text = FromPoppler(page.text(page.page_rect(), poppler::page::non_raw_non_physical_layout));
    std::vector<Block> blocks(1);
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.simplified();
        if (line.isEmpty()) {
            if (!blocks.back().isEmpty())
                blocks.emplace_back();
            continue;
        }
        blocks.back() << line;
    }
    if (blocks.back().isEmpty())
        blocks.pop_back();
    return blocks;
}

// A running header or footer without its page number: the words that are not numbers (roman
// ones included, written as numerals are: "xiv", not "civil" or "did"). Empty for a page
// number alone.
QString RunningKey(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^[\\W_]*(\\d+|(?=[ivxlcdm])m{0,4}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})|page)[\\W_]*$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList kept;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!number.match(word).hasMatch())
            kept << word.toLower();
    return kept.join(QLatin1Char(' '));
}

bool EndsSentence(const QString &text)
{
    if (text.isEmpty())
        return true;
    static const QString ends = QStringLiteral(".!?:\"\u201D\u2019)");
    return ends.contains(text.back());
}

bool StartsItem(const QString &text)
{
    static const QRegularExpression item(QStringLiteral("^([\u2022\u25E6\u25AA\u2013\u2014*-]\\s|\\d+[.)]\\s)"));
    return item.match(text).hasMatch();
}

// What books set above a chapter's title: "Chapter 3", "Part II", "Appendix A", "7".
bool IsLabel(const QString &text)
{
    static const QRegularExpression label(
        QStringLiteral("^((chapter|part|appendix|book|section|kapitel|teil|anhang|chapitre|partie|annexe|cap[i\u00ED]tulo|"
                       "parte|capitolo)\\s+[\\w.]{1,8}|\\d{1,3}\\.?|[ivxlc]{1,6}\\.?)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return !text.isEmpty() && label.match(text).hasMatch();
}

// A line of a table of contents: dot leaders and a page number.
bool IsContentsEntry(const QString &text)
{
    static const QRegularExpression entry(QStringLiteral("(\\. ?){3,}\\s*\\d+$"));
    return entry.match(text).hasMatch();
}

// Appends a line to a paragraph: a word broken by a hyphen at the paragraph's end is joined
// with its rest when that goes on in lower case.
void Join(QString &paragraph, const QString &line)
{
    if (paragraph.isEmpty()) {
        paragraph = line;
        return;
    }
    const qsizetype n = paragraph.size();
    const QChar last = paragraph.back();
    const bool hyphen = last == QLatin1Char('-') || last == QChar(0x00AD) || last == QChar(0x2010);
    if (hyphen && n >= 2 && paragraph.at(n - 2).isLetter() && !line.isEmpty() && line.front().isLower()) {
        paragraph.chop(1);
        paragraph += line;
        return;
    }
    paragraph += QLatin1Char(' ');
    paragraph += line;
}

// For comparing a title with a line: blanks, case and curly quotes do not count.
QString Normal(const QString &text)
{
    QString normal = text.simplified().toLower();
    normal.replace(QChar(0x2019), QLatin1Char('\'')).replace(QChar(0x2018), QLatin1Char('\''));
    normal.replace(QChar(0x201C), QLatin1Char('"')).replace(QChar(0x201D), QLatin1Char('"'));
    return normal;
}

// True when a line (normalised) is the heading of an outline entry's title: it holds the title
// and little else (a chapter number), and is not a table of contents' line, which ends in its
// page number.
bool IsHeadingFor(const QString &line, const QString &title)
{
    if (title.isEmpty() || line.size() > title.size() + 16 || !line.contains(title))
        return false;
    return title.back().isDigit() || !line.back().isDigit();
}

// The line an outline entry's heading is on: the last before `before`. Searching backwards
// from the end finds the heading itself rather than its line in the table of contents.
int FindHeading(const QStringList &lines, int before, const QString &title)
{
    const QString wanted = Normal(title);
    for (int i = qMin(before, static_cast<int>(lines.size())) - 1; i >= 0; --i)
        if (IsHeadingFor(Normal(lines.at(i)), wanted))
            return i;
    return -1;
}

void OutlineTitles(const poppler::toc_item *item, QStringList &titles, int depth)
{
    if (!item || depth > 64)
        return;
    for (const poppler::toc_item *child : item->children()) {
        titles << FromPoppler(child->title());
        OutlineTitles(child, titles, depth + 1);
    }
}

void Quiet(const std::string &, void *) {}

} // namespace

void ReadPdf(const QByteArray &bytes, platform::Book &book, const std::function<bool()> &keepGoing)
{
    poppler::set_debug_error_function(Quiet, nullptr);
    if (bytes.size() > qsizetype(0x7FFFFFFF)) {
        book.error = QString::fromLatin1(kTooBig);
        return;
    }
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(bytes.constData(), static_cast<int>(bytes.size())));
    if (!doc) {
        book.error = QString::fromLatin1(kDamaged);
        return;
    }
    // Locked first: a locked document has no pages to count yet.
    if (doc->is_locked()) {
        book.error = QString::fromLatin1(kLocked);
        return;
    }
    if (doc->pages() <= 0) {
        book.error = QString::fromLatin1(kDamaged);
        return;
    }
    book.info.title = FromPoppler(doc->info_key("Title")).simplified();
    book.info.author = FromPoppler(doc->info_key("Author")).simplified();

    // Every page's blocks first: what repeats at the top or bottom of pages is known only then.
    std::vector<std::vector<Block>> pages;
    const int count = doc->pages();
    pages.reserve(static_cast<size_t>(count));
    qsizetype lines = 0;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        pages.push_back(page ? PageBlocks(*page) : std::vector<Block>{});
        for (const Block &b : pages.back())
            lines += b.size();
        if (keepGoing && !keepGoing()) {
            book.stopped = true;
            return;
        }
    }
    if (lines == 0) {
        book.error = QString::fromLatin1(kNoText);
        return;
    }

    // Running headers and footers: among a page's first two lines and its last two, the same
    // words (page numbers aside) on many pages; and page numbers alone.
    auto edges = [](const std::vector<Block> &blocks) {
        QStringList all;
        for (const Block &b : blocks)
            all << b;
        return std::make_pair(all.mid(0, 2), all.size() > 2 ? all.mid(all.size() - 2) : QStringList());
    };
    QHash<QString, int> seen;
    for (const std::vector<Block> &page : pages) {
        const auto [top, bottom] = edges(page);
        QSet<QString> keys;
        for (const QString &line : top + bottom)
            keys.insert(RunningKey(line));
        for (const QString &key : keys)
            ++seen[key];
    }
    const int often = qMax(2, static_cast<int>(pages.size() * 3 / 10));
    auto running = [&](const QString &line) {
        const QString key = RunningKey(line);
        return key.isEmpty() || seen.value(key) >= often;
    };
    for (std::vector<Block> &page : pages) {
        // From the top, then from the bottom, at most two lines each.
        for (int i = 0; i < 2 && !page.empty() && running(page.front().front()); ++i) {
            page.front().removeFirst();
            if (page.front().isEmpty())
                page.erase(page.begin());
        }
        for (int i = 0; i < 2 && !page.empty() && running(page.back().back()); ++i) {
            page.back().removeLast();
            if (page.back().isEmpty())
                page.pop_back();
        }
    }

    // The outline's titles: a line that is one is a heading, a paragraph of its own.
    QStringList titles;
    std::unique_ptr<poppler::toc> toc(doc->create_toc());
    if (toc)
        OutlineTitles(toc->root(), titles, 0);
    QStringList wanted;
    for (const QString &title : titles)
        if (!Normal(title).isEmpty())
            wanted << Normal(title);
    auto heading = [&](const QString &line) {
        const QString normal = Normal(line);
        for (const QString &title : wanted)
            if (IsHeadingFor(normal, title))
                return true;
        return false;
    };

    // Paragraphs: a block is one, unless a line clearly shorter than the block's full ones (the
    // last of a paragraph, or a heading), an item or a table of contents' line ends one inside
    // it; a paragraph cut by a page break goes on when the next page goes on in lower case.
    QStringList paragraphs;
    QString paragraph;
    auto flush = [&] {
        if (!paragraph.isEmpty())
            paragraphs << paragraph;
        paragraph.clear();
    };
    for (const std::vector<Block> &page : pages) {
        for (size_t b = 0; b < page.size(); ++b) {
            const Block &block = page[b];
            // A full line's length: the median, since poppler joins a hyphenated word's line
            // with the next one into a longer one.
            std::vector<qsizetype> lengths;
            for (const QString &line : block)
                if (!heading(line))
                    lengths.push_back(line.size());
            std::sort(lengths.begin(), lengths.end());
            const qsizetype full = lengths.empty() ? 0 : lengths[lengths.size() / 2];
            for (qsizetype i = 0; i < block.size(); ++i) {
                const QString &line = block.at(i);
                if (heading(line)) {
                    // "Chapter 3" set above its title is part of the heading.
                    if (IsLabel(paragraph))
                        paragraph += QLatin1Char(' ') + line;
                    else if (paragraph.isEmpty() && !paragraphs.isEmpty() && IsLabel(paragraphs.back()))
                        paragraph = paragraphs.takeLast() + QLatin1Char(' ') + line;
                    else {
                        flush();
                        paragraph = line;
                    }
                    flush();
                    continue;
                }
                bool fresh;
                if (i > 0) {
                    const QString &prev = block.at(i - 1);
                    fresh = prev.size() < full * 7 / 10 || StartsItem(line) || IsContentsEntry(prev);
                } else {
                    fresh = b > 0 || EndsSentence(paragraph) || !line.front().isLower();
                }
                if (fresh)
                    flush();
                Join(paragraph, line);
            }
        }
    }
    flush();

    LineBuilder builder(book);
    for (const QString &text : paragraphs) {
        builder.Text(text);
        builder.Break();
    }
    // The outline's headings, found from the last one back.
    int before = static_cast<int>(book.lines.size());
    for (auto title = titles.crbegin(); title != titles.crend(); ++title) {
        const int at = FindHeading(book.lines, before, *title);
        if (at >= 0) {
            book.chapterLines.push_back(at);
            before = at;
        }
    }
    builder.Finish();
    // Text that was all page numbers and running heads: the pages are images, as for a scan
    // that has only its page numbers stamped on as text.
    if (book.lines.isEmpty()) {
        book = {};
        book.error = QString::fromLatin1(kNoText);
    }
}

} // namespace books
