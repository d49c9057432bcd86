// PDF by poppler: the words of each page in reading order, put together into lines by their
// positions and into paragraphs by the gaps between lines; a word broken by a hyphen at a line
// end is joined again; running headers, footers and page numbers are left out; the outline
// (bookmarks) marks the headings that start chapters.

#include "Formats.h"
#include "LineBuilder.h"

#include <QHash>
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

// The top and bottom of a page where running headers, footers and page numbers stand.
constexpr double kMargin = 0.12;

QString FromPoppler(const poppler::ustring &text)
{
    const poppler::byte_array utf8 = text.to_utf8();
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

struct Line {
    QString text;
    double top = 0, bottom = 0, left = 0, right = 0;
    double Height() const { return bottom - top; }
};

// A page's words put together into lines: a word starts a new line when it stands lower or
// higher than the line so far. Within a line the words go left to right (a running header's
// page number may come first in the page's own order).
std::vector<Line> PageLines(const poppler::page &page)
{
    struct Word {
        double x, right, height;
        QString text;
        bool spaceAfter;
    };
    std::vector<Line> lines;
    std::vector<Word> words;
    auto close = [&] {
        if (words.empty())
            return;
        std::stable_sort(words.begin(), words.end(), [](const Word &a, const Word &b) { return a.x < b.x; });
        Line &line = lines.back();
        for (size_t i = 0; i < words.size(); ++i) {
            if (i > 0 && (words[i - 1].spaceAfter || words[i].x - words[i - 1].right > words[i].height * 0.15))
                line.text += QLatin1Char(' ');
            line.text += words[i].text;
        }
        words.clear();
    };
    for (const poppler::text_box &box : page.text_list()) {
        const poppler::rectf r = box.bbox();
        const QString word = FromPoppler(box.text());
        if (word.trimmed().isEmpty())
            continue;
        const double middle = r.y() + r.height() / 2;
        bool sameLine = false;
        if (!lines.empty()) {
            const Line &line = lines.back();
            const double tolerance = qMin(line.Height(), r.height()) * 0.5;
            sameLine = std::abs(middle - (line.top + line.bottom) / 2) <= tolerance;
        }
        if (!sameLine) {
            close();
            lines.push_back({QString(), r.y(), r.y() + r.height(), r.x(), r.x() + r.width()});
        }
        Line &line = lines.back();
        line.left = qMin(line.left, r.x());
        line.right = qMax(line.right, r.x() + r.width());
        line.top = qMin(line.top, r.y());
        line.bottom = qMax(line.bottom, r.y() + r.height());
        words.push_back({r.x(), r.x() + r.width(), r.height(), word, box.has_space_after()});
    }
    close();
    return lines;
}

// A running header or footer without its page number: the words that are not numbers (roman
// ones included). Empty for a page number alone.
QString RunningKey(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[\\W_]*(\\d+|[ivxlcdm]+|page)[\\W_]*$"),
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

// The line an outline entry's heading is on: the first from `from` that holds the title and
// little else, and not a table of contents' line (which ends in its page number).
int FindHeading(const QStringList &lines, int from, const QString &title)
{
    const QString wanted = Normal(title);
    if (wanted.isEmpty())
        return -1;
    const bool titleEndsInDigit = wanted.back().isDigit();
    for (int i = from; i < lines.size(); ++i) {
        const QString line = Normal(lines.at(i));
        if (line.size() > wanted.size() + 16 || !line.contains(wanted))
            continue;
        if (!titleEndsInDigit && line.back().isDigit())
            continue;
        return i;
    }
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

    // Every page's lines first: what repeats at the top or bottom of pages is known only then.
    struct Page {
        std::vector<Line> lines;
        double height = 0;
    };
    std::vector<Page> pages;
    const int count = doc->pages();
    pages.reserve(static_cast<size_t>(qMax(count, 0)));
    qsizetype words = 0;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        Page p;
        if (page) {
            p.height = page->page_rect().height();
            p.lines = PageLines(*page);
        }
        words += static_cast<qsizetype>(p.lines.size());
        pages.push_back(std::move(p));
        if (keepGoing && !keepGoing()) {
            book.stopped = true;
            return;
        }
    }
    if (words == 0) {
        book.error = QString::fromLatin1(kNoText);
        return;
    }

    // Running headers and footers: the same words at the top (or bottom) of two pages or more.
    auto atTop = [](const Page &p, const Line &l) { return l.bottom <= p.height * kMargin; };
    auto atBottom = [](const Page &p, const Line &l) { return l.top >= p.height * (1 - kMargin); };
    QHash<QString, int> tops, bottoms;
    for (const Page &p : pages) {
        if (p.lines.empty())
            continue;
        if (atTop(p, p.lines.front()))
            ++tops[RunningKey(p.lines.front().text)];
        if (atBottom(p, p.lines.back()))
            ++bottoms[RunningKey(p.lines.back().text)];
    }
    auto running = [&](const QHash<QString, int> &seen, const Line &l) {
        const QString key = RunningKey(l.text);
        return key.isEmpty() || seen.value(key) >= 2;
    };

    QStringList paragraphs;
    QString paragraph;
    double paragraphHeight = 0;
    for (const Page &p : pages) {
        std::vector<Line> lines = p.lines;
        if (!lines.empty() && atTop(p, lines.front()) && running(tops, lines.front()))
            lines.erase(lines.begin());
        if (!lines.empty() && atBottom(p, lines.back()) && running(bottoms, lines.back()))
            lines.pop_back();
        // The usual distance from one line to the next on this page.
        std::vector<double> steps;
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].top > lines[i - 1].top)
                steps.push_back(lines[i].top - lines[i - 1].top);
        std::sort(steps.begin(), steps.end());
        const double usual = steps.empty() ? 0 : steps[steps.size() / 2];
        double maxRight = 0;
        for (const Line &l : lines)
            maxRight = qMax(maxRight, l.right);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line &l = lines[i];
            bool fresh = paragraph.isEmpty();
            if (!fresh && i == 0) {
                // Over a page break a paragraph goes on only mid-sentence.
                fresh = EndsSentence(paragraph) && !paragraph.endsWith(QLatin1Char('-'));
            } else if (!fresh) {
                const Line &prev = lines[i - 1];
                const double step = l.top - prev.top;
                fresh = step <= 0 || (usual > 0 && step > usual * 1.4) ||
                        std::abs(l.Height() - paragraphHeight) > paragraphHeight * 0.25 ||
                        (EndsSentence(prev.text) && prev.right < maxRight - 3 * prev.Height()) ||
                        StartsItem(l.text) || IsContentsEntry(prev.text);
            }
            if (fresh && !paragraph.isEmpty()) {
                paragraphs << paragraph;
                paragraph.clear();
            }
            if (paragraph.isEmpty())
                paragraphHeight = l.Height();
            Join(paragraph, l.text);
        }
    }
    if (!paragraphs.isEmpty() || !paragraph.isEmpty())
        paragraphs << paragraph;

    LineBuilder builder(book);
    for (const QString &text : paragraphs) {
        builder.Text(text);
        builder.Break();
    }
    // The outline's headings, found in order.
    std::unique_ptr<poppler::toc> toc(doc->create_toc());
    if (toc) {
        QStringList titles;
        OutlineTitles(toc->root(), titles, 0);
        int from = 0;
        for (const QString &title : titles) {
            const int at = FindHeading(book.lines, from, title);
            if (at >= 0) {
                book.chapterLines.push_back(at);
                from = at + 1;
            }
        }
    }
    builder.Finish();
}

} // namespace books
