// Any bytes as a book of each format: the reader never crashes, and what it gives is either one
// sentence of error and nothing else, or lines that are non-empty, free of line ends and blanks
// at either end, with chapter lines in range and increasing and passages within their lines.
#include "BookParser.h"
#include "files/BookFormats.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "book_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static books::BookParser parser;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    // The first byte picks the parser; 4 and above: what the sniffing says of the bytes.
    platform::BookFormat format;
    switch (data[0] % 5) {
    case 0: format = platform::BookFormat::Epub; break;
    case 1: format = platform::BookFormat::Html; break;
    case 2: format = platform::BookFormat::Markdown; break;
    case 3: format = platform::BookFormat::Pdf; break;
    default: format = files::SniffFormat(bytes.first(qMin(bytes.size(), files::kSniffBytes)), QStringLiteral("x")).format;
    }
    int parts = 0;
    const platform::Book book = parser.Read(bytes, format, [&] { return ++parts < 1000000; });
    if (!book.error.isEmpty()) {
        Check(book.lines.isEmpty() && book.chapterLines.empty() && book.languages.empty(), "an error came with lines");
        return 0;
    }
    for (const QString &line : book.lines) {
        Check(!line.isEmpty(), "an empty line");
        Check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), "a line holds a line end");
        Check(!line.front().isSpace() && !line.back().isSpace(), "a line begins or ends with a blank");
    }
    int last = -1;
    for (const int n : book.chapterLines) {
        Check(n > last && n < book.lines.size(), "a chapter line out of order or range");
        last = n;
    }
    for (const platform::BookLanguageSpan &p : book.languages) {
        Check(p.line >= 0 && p.line < book.lines.size(), "a passage on no line");
        Check(p.span.start >= 0 && p.span.length > 0 && p.span.start + p.span.length <= book.lines[p.line].size(),
              "a passage outside its line");
    }
    return 0;
}
