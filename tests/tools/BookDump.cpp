// Prints what Velnor makes of a book: its metadata, then every line, the chapter starts marked
// with "#" and the other languages' passages after "|". For the end-to-end runs and by hand.

#include "BookParser.h"
#include "files/BookFormats.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

// Exits with 2 on a usage or open failure, and with 1 after printing "error" and a tab, then the
// sniffer's or parser's message, to standard output.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velnor_book_dump BOOK\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    const QByteArray bytes = file.readAll();
    // Only the first kSniffBytes bytes, or the whole file if shorter, go to the sniffer, together
    // with the file name.
    const files::Sniffed kind = files::SniffFormat(bytes.first(qMin(bytes.size(), files::kSniffBytes)), file.fileName());
    if (!kind.error.isEmpty()) {
        std::printf("error\t%s\n", qPrintable(kind.error));
        return 1;
    }
    books::BookParser parser;
    const platform::Book book = parser.Read(bytes, kind.format, {});
    if (!book.error.isEmpty()) {
        std::printf("error\t%s\n", qPrintable(book.error));
        return 1;
    }
    std::printf("title\t%s\nauthor\t%s\nlanguage\t%s\nchapters\t%zu\n", qPrintable(book.info.title),
                qPrintable(book.info.author), qPrintable(book.info.language), book.chapterLines.size());
    // Indexes into chapterLines and languages; each moves on only when its entry names the current
    // line, so entries are consumed in line order.
    size_t chapter = 0, span = 0;
    for (int n = 0; n < book.lines.size(); ++n) {
        const bool starts = chapter < book.chapterLines.size() && book.chapterLines[chapter] == n;
        chapter += starts ? 1 : 0;
        QString spans;
        for (; span < book.languages.size() && book.languages[span].line == n; ++span) {
            const reader::LanguageSpan &s = book.languages[span].span;
            // Each span is printed as " language:text", cut from the line by start and length, and
            // all of a line's spans come after a tab and "|".
            spans += QStringLiteral(" %1:%2").arg(s.language, book.lines[n].mid(s.start, s.length));
        }
        std::printf("%s%s%s\n", starts ? "# " : "", qPrintable(book.lines[n]),
                    spans.isEmpty() ? "" : qPrintable(QStringLiteral("\t|") + spans));
    }
    return 0;
}
