#include "files/BookFormats.h"

namespace files {

namespace {

using platform::BookFormat;

const char *const kNotEpub = "This file is named as an EPUB book, but it is not one, and Velnor cannot read it.";
const char *const kNotPdf = "This file is named as a PDF, but it is not one, and Velnor cannot read it.";

QString Extension(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? name.mid(dot + 1).toLower() : QString();
}

// An EPUB is a zip whose first entry is the stored file "mimetype" saying so.
bool IsEpubZip(QByteArrayView head)
{
    return head.startsWith("PK\x03\x04") && head.size() >= 58 &&
           head.sliced(30, 28) == QByteArrayView("mimetypeapplication/epub+zip");
}

bool StartsWithNoCase(QByteArrayView text, QByteArrayView word)
{
    return text.size() >= word.size() && text.first(word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Markup at the start, after a byte-order mark, blanks and comments or an XML declaration.
bool LooksLikeHtml(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    for (int guard = 0; guard < 16; ++guard) {
        while (!head.isEmpty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' ||
                                   head.front() == '\n'))
            head = head.sliced(1);
        if (StartsWithNoCase(head, "<!doctype html") || StartsWithNoCase(head, "<html"))
            return true;
        QByteArrayView closing;
        if (head.startsWith("<?xml"))
            closing = "?>";
        else if (head.startsWith("<!--"))
            closing = "-->";
        else if (StartsWithNoCase(head, "<!doctype"))
            closing = ">";
        else
            return false;
        const qsizetype end = head.indexOf(closing);
        if (end < 0)
            return false;
        head = head.sliced(end + closing.size());
    }
    return false;
}

} // namespace

Sniffed SniffFormat(QByteArrayView head, const QString &name)
{
    const QString extension = Extension(name);
    if (extension == QLatin1String("txt"))
        return {};
    if (IsEpubZip(head))
        return {BookFormat::Epub, {}};
    // A PDF starts with its header; one named .pdf may have some junk before it, within its
    // first kilobyte. Anywhere else "%PDF-" is just words, as in a note about PDFs.
    if (head.startsWith("%PDF-"))
        return {BookFormat::Pdf, {}};
    if (extension == QLatin1String("pdf"))
        return head.first(qMin<qsizetype>(head.size(), 1024)).indexOf("%PDF-") >= 0
                   ? Sniffed{BookFormat::Pdf, {}}
                   : Sniffed{BookFormat::Text, QString::fromLatin1(kNotPdf)};
    if (extension == QLatin1String("epub"))
        return head.startsWith("PK\x03\x04") ? Sniffed{BookFormat::Epub, {}} : Sniffed{BookFormat::Text, QString::fromLatin1(kNotEpub)};
    // An empty file is an empty text, whatever its name: a new note or page is started so.
    if (head.isEmpty())
        return {};
    if (LooksLikeHtml(head))
        return {BookFormat::Html, {}};
    if (extension == QLatin1String("html") || extension == QLatin1String("htm") ||
        extension == QLatin1String("xhtml"))
        return {BookFormat::Html, {}};
    if (extension == QLatin1String("md") || extension == QLatin1String("markdown"))
        return {BookFormat::Markdown, {}};
    return {};
}

} // namespace files
