// Opening books the way File Open does (LoadFile with the real book reader, the core on the
// fakes), timed until the document is ready to read. Prints medians:
//  - a generated EPUB of about 1 MB (45 chapters of words), the target being under 0.5 s;
//  - a generated PDF of 300 pages with running headers and page numbers, next to pdftotext
//    (poppler-utils) on the same file in the same run, the target being at most 1.5 times it;
//  - any books named on the command line, next to pdftotext for PDFs.
//
//   bench_books [--runs N] [BOOK...]
#include "BookFixtures.h"
#include "BookParser.h"
#include "FakeVoice.h"
#include "FakeWindow.h"
#include "app/Velnor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// For an even count this takes the upper of the two middle values rather than their mean: {1, 2,
// 3, 4} gives 3. An empty vector gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One load through LoadFile; the seconds it took and the lines it gave.
double LoadOnce(const QString &path, int *lines, int *chapters)
{
    // Each call builds a fresh core on the fakes, so no document or cache state carries over from
    // one run to the next.
    fakes::FakeWindow window;
    fakes::FakeVoiceFactory voices;
    Velnor v(window, voices);
    books::BookParser parser;
    // Attaching the parser before LoadFile makes EPUB and PDF files go through the real book
    // reader instead of being loaded as plain text.
    v.bookReader = &parser;
    QElapsedTimer timer;
    timer.start();
    // Only LoadFile is timed. The chapter scan below runs after the timer is read.
    const bool ok = v.files.LoadFile(path);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *lines = ok ? v.editor.lines.Count() : -1;
    *chapters = 0;
    for (int n = 1; n <= v.editor.lines.Count(); ++n)
        *chapters += v.editor.lines.StartsChapter(n) ? 1 : 0;
    return seconds;
}

// Returns -1 when pdftotext is not on the PATH. The time includes starting the process, and its
// text output is thrown away into /dev/null. waitForFinished(-1) waits with no time limit.
double PdfToText(const QString &path)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty())
        return -1;
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(program, {path, QStringLiteral("/dev/null")});
    p.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

// With a fixed seed, the same text comes back on every run. The bound 22 is the size of the word
// table. About one word in 9 gets a number below 100000 appended, and about one in 14 ends with a
// period.
QString Words(QRandomGenerator &random, int count)
{
    static const char *const words[] = {"river", "stone", "light", "morning", "walked", "quietly", "under", "bridge",
                                        "voices", "remember", "harbour", "letters", "window", "garden", "never",
                                        "across", "mountain", "whisper", "carried", "summer", "bright", "hollow"};
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QString::fromLatin1(words[random.bounded(22)]);
        if (random.bounded(9) == 0)
            text += QString::number(random.bounded(100000));
        if (random.bounded(14) == 0)
            text += QLatin1Char('.');
    }
    return text + QLatin1Char('.');
}

QByteArray MakeEpub()
{
    // Chapter count and size: 45 chapters, each an h1 heading and 240 paragraphs of 60 words, so
    // about 648,000 words in all. The container points at c.opf, whose spine idrefs c1 to c45
    // match the manifest ids, and toc.ncx labels each chapter file.
    QRandomGenerator random(26);
    std::vector<std::pair<std::string, std::string>> entries = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"c.opf\"/></rootfiles></container>"}};
    std::string manifest, spine, ncx;
    for (int c = 1; c <= 45; ++c) {
        const std::string name = "ch" + std::to_string(c) + ".xhtml";
        std::string body = "<h1>Chapter " + std::to_string(c) + "</h1>";
        for (int p = 0; p < 240; ++p)
            body += "<p>" + Words(random, 60).toStdString() + "</p>";
        entries.push_back({name, "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + body +
                                     "</body></html>"});
        manifest += "<item id=\"c" + std::to_string(c) + "\" href=\"" + name + "\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"c" + std::to_string(c) + "\"/>";
        ncx += "<navPoint><navLabel><text>Chapter " + std::to_string(c) + "</text></navLabel><content src=\"" + name +
               "\"/></navPoint>";
    }
    entries.push_back({"c.opf", "<package version=\"2.0\"><metadata><title>Bench</title></metadata><manifest>"
                                "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>" +
                                    manifest + "</manifest><spine toc=\"ncx\">" + spine + "</spine></package>"});
    entries.push_back({"toc.ncx", "<ncx><navMap>" + ncx + "</navMap></ncx>"});
    return fixtures::Zip(entries);
}

QByteArray MakePdf(int pageCount)
{
    QRandomGenerator random(300);
    std::vector<std::vector<fixtures::PdfText>> pages;
    fixtures::PdfOptions options;
    // Every page gets a header at y 760 and its page number at y 30. Pages 0, 10, 20 and so on
    // open a chapter with an 18-point heading and an outline entry holding the 0-based page. Body
    // lines then run 14 apart while y stays above 60: 48 lines from y 720, or 45 lines from y 690
    // after a heading, giving 30 chapters in 300 pages.
    for (int p = 0; p < pageCount; ++p) {
        std::vector<fixtures::PdfText> page = {{72, 760, 9, "A Generated Book"}, {300, 30, 9, std::to_string(p + 1)}};
        double y = 720;
        if (p % 10 == 0) {
            page.push_back({72, y, 18, "Chapter " + std::to_string(p / 10 + 1)});
            options.outline.push_back({"Chapter " + std::to_string(p / 10 + 1), p});
            y -= 30;
        }
        for (; y > 60; y -= 14)
            page.push_back({72, y, 11, Words(random, 11).toStdString()});
        pages.push_back(page);
    }
    return fixtures::Pdf(pages, options);
}

void Measure(const QString &label, const QString &path, int runs, bool pdf)
{
    std::vector<double> loads, tools;
    int lines = 0, chapters = 0;
    // pdftotext runs right after each load, so both see much the same disk cache. The lines and
    // chapters printed come from the last run.
    for (int i = 0; i < runs; ++i) {
        loads.push_back(LoadOnce(path, &lines, &chapters));
        if (pdf)
            tools.push_back(PdfToText(path));
    }
    std::printf("%-40s %8.1f KB  %6d lines %4d chapters  load median %7.3f s", qPrintable(label),
                QFile(path).size() / 1024.0, lines, chapters, Median(loads));
    if (pdf)
        std::printf("  pdftotext %7.3f s  ratio %.2f", Median(tools), Median(loads) / Median(tools));
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 7;
    // --runs is recognised only as the first argument. A value below 1, or one that is not a
    // number (toInt gives 0), becomes 1.
    if (args.size() >= 2 && args.first() == QLatin1String("--runs")) {
        runs = qMax(1, args.at(1).toInt());
        args = args.mid(2);
    }
    // The generated books live in this directory, and it is deleted with them when main returns.
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        // The QFile closes when the lambda returns, so the bytes are on disk before Measure reads
        // them. The full path is returned.
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    Measure(QStringLiteral("generated EPUB (target < 0.5 s)"), write(QStringLiteral("bench.epub"), MakeEpub()), runs, false);
    Measure(QStringLiteral("generated 300-page PDF (target <= 1.5x)"), write(QStringLiteral("bench.pdf"), MakePdf(300)),
            runs, true);
    // Every remaining argument is a book path. The file is treated as a PDF by its extension, in
    // any case, and its label is the last path segment.
    for (const QString &path : args)
        Measure(path.section(QLatin1Char('/'), -1), path, runs, path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive));
    return 0;
}
