// Find Next over a whole book with no match, and Find Address on it: the first one (the index
// build included) and later ones. Speech goes to the recording fake, so only the scan counts.
// Usage: bench_search [BOOK]  (without a book, a 31,000-line scripture-like text is generated)

#include "Harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// There are ten books, each with up to 50 chapters of 62 verses (3,100 lines), so the 31,000-line
// cap is reached exactly at the end of the tenth; each line looks like "Gen1:1 And it came…" and
// ends in CRLF.
QByteArray GeneratedBook()
{
    static const char *const books[] = {"Gen", "Exo", "Lev", "Num", "Deu", "Jos", "Jdg", "Rut", "1Sa", "2Sa"};
    QByteArray text;
    int line = 0;
    for (const char *book : books)
        for (int chapter = 1; chapter <= 50 && line < 31000; ++chapter)
            for (int verse = 1; verse <= 62 && line < 31000; ++verse, ++line)
                text += QByteArray(book) + QByteArray::number(chapter) + ':' + QByteArray::number(verse) +
                        " And it came to pass in those days, that the people went up unto the city of the king, "
                        "and they abode there many days.\r\n";
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    QString book = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("book.txt"));
    // With no book given, the generated text is written into the temporary folder, and the run
    // exits with 1 if that file cannot be created.
    if (argc <= 1) {
        QFile f(book);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(GeneratedBook());
    }

    std::vector<double> findNext, firstAddress, laterAddress;
    for (int run = 0; run < 15; ++run) {
        // A new harness and a fresh load on each run make every run's first Find Address a first
        // one again, so firstAddress gets one value per run.
        fakes::Harness h(false);
        h.v.Load(dir.path(), book);
        const int lines = h.v.editor.lines.Count();
        if (run == 0)
            std::printf("book: %s, %d lines\n", qPrintable(book), lines);

        // The search text matches nowhere, so Find Next has to scan every line of the book.
        h.v.search.findText = QStringLiteral("no such words anywhere");
        QElapsedTimer t;
        t.start();
        h.v.MenuCommand(QStringLiteral("mnuEditFindNext"));
        findNext.push_back(t.nsecsElapsed() / 1e6);

        // The fake window hands this text back when the command asks for an address.
        h.window.typed = {QStringLiteral("gen1:1")};
        t.restart();
        h.v.MenuCommand(QStringLiteral("mnuEditFindAddress"));
        firstAddress.push_back(t.nsecsElapsed() / 1e6);

        for (int i = 0; i < 20; ++i) {
            // The later addresses run from Exo1:3 to Exo20:22, all within the 50 chapters and 62
            // verses the generated book gives each book.
            h.window.typed = {QStringLiteral("Exo%1:%2").arg(1 + i).arg(3 + i)};
            t.restart();
            h.v.MenuCommand(QStringLiteral("mnuEditFindAddress"));
            laterAddress.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    std::printf("Find Next, no match, whole book   median %.2f ms\n", Median(findNext));
    std::printf("first Find Address (index built)  median %.2f ms\n", Median(firstAddress));
    std::printf("later Find Address                median %.4f ms\n", Median(laterAddress));
    return 0;
}
