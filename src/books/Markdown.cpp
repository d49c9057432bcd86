// Markdown by md4c: ATX and setext headings (levels 1 to 3) start chapters; a front-matter
// block at the top gives the title, author and language and is not read.

#include "Formats.h"
#include "LineBuilder.h"
#include "editor/TextEncoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <libxml/HTMLparser.h>
#include <md4c.h>

namespace books {

namespace {

const char *const kTooBig = "This Markdown file is too big for Velnor to read.";

// Takes a front-matter block off the top, for the book's title, author and language. It is one
// only when the file starts with a "---" line, a "---" or "..." line closes it, and every line
// between reads as YAML: "key: value", a list item, a comment or a blank (and the indented
// lines of a "key: |" or "key: >" value). Otherwise the "---" is a rule, and the text, its
// "title:" lines too, is read as it stands.
QByteArrayView TakeFrontMatter(QByteArrayView text, reader::BookInfo &info)
{
    if (!(text.startsWith("---\n") || text.startsWith("---\r\n")))
        return text;
    static const QRegularExpression keyValue(QStringLiteral("^(\\s*)(\\w[\\w.-]*|\"[^\"]*\"|'[^']*'):(\\s+(.*))?$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression listItem(QStringLiteral("^\\s*-(\\s.*)?$"));
    static const QRegularExpression blockValue(QStringLiteral("^[|>][+-]?\\d?$"));
    reader::BookInfo found;
    bool inBlockValue = false; // the lines of a "key: |" value, indented
    qsizetype pos = text.indexOf('\n') + 1;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        QString line = QString::fromUtf8(text.sliced(pos, end - pos));
        pos = end + 1;
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line == QLatin1String("---") || line == QLatin1String("...")) {
            info.title = found.title.isEmpty() ? info.title : found.title;
            info.author = found.author.isEmpty() ? info.author : found.author;
            info.language = found.language.isEmpty() ? info.language : found.language;
            return text.sliced(qMin(pos, text.size()));
        }
        if (line.isEmpty() || (inBlockValue && line.front().isSpace()))
            continue;
        inBlockValue = false;
        if (line.trimmed().startsWith(QLatin1Char('#')) || listItem.match(line).hasMatch())
            continue;
        const QRegularExpressionMatch pair = keyValue.match(line);
        if (!pair.hasMatch())
            return text; // prose: not front matter
        QString value = pair.captured(4).trimmed();
        if (blockValue.match(value).hasMatch()) {
            inBlockValue = true;
            continue;
        }
        if (!pair.captured(1).isEmpty())
            continue; // a nested key: not the book's own
        QString key = pair.captured(2).toLower();
        if (key.front() == QLatin1Char('"') || key.front() == QLatin1Char('\''))
            key = key.mid(1, key.size() - 2);
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (key == QLatin1String("title"))
            found.title = value;
        else if (key == QLatin1String("author"))
            found.author = value;
        else if (key == QLatin1String("lang") || key == QLatin1String("language"))
            found.language = LanguageCode(value);
    }
    return text; // no end: it was not front matter
}

struct State {
    LineBuilder *lines;
    bool inHtmlBlock = false;
};

int EnterBlock(MD_BLOCKTYPE type, void *detail, void *data)
{
    auto *state = static_cast<State *>(data);
    if (type == MD_BLOCK_HTML) {
        state->inHtmlBlock = true;
        return 0;
    }
    if (type == MD_BLOCK_TD || type == MD_BLOCK_TH) {
        state->lines->Space();
        return 0;
    }
    state->lines->Break();
    if (type == MD_BLOCK_H && static_cast<MD_BLOCK_H_DETAIL *>(detail)->level <= 3)
        state->lines->MarkChapter();
    return 0;
}

int LeaveBlock(MD_BLOCKTYPE type, void *, void *data)
{
    auto *state = static_cast<State *>(data);
    if (type == MD_BLOCK_HTML)
        state->inHtmlBlock = false;
    else if (type == MD_BLOCK_TD || type == MD_BLOCK_TH)
        state->lines->Space();
    else
        state->lines->Break();
    return 0;
}

int Span(MD_SPANTYPE, void *, void *) { return 0; }

QString Entity(const QString &entity)
{
    // "&amp;", "&#233;", "&#xE9;"
    const QString body = entity.mid(1, entity.size() - 2);
    bool ok = false;
    char32_t code = 0;
    if (body.startsWith(QLatin1String("#x")) || body.startsWith(QLatin1String("#X")))
        code = body.mid(2).toUInt(&ok, 16);
    else if (body.startsWith(QLatin1Char('#')))
        code = body.mid(1).toUInt(&ok, 10);
    else if (const htmlEntityDesc *desc = htmlEntityLookup(reinterpret_cast<const xmlChar *>(body.toUtf8().constData()))) {
        code = desc->value;
        ok = true;
    }
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return entity;
    return QString::fromUcs4(&code, 1);
}

int Text(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *data)
{
    auto *state = static_cast<State *>(data);
    if (state->inHtmlBlock || type == MD_TEXT_HTML)
        return 0; // markup is not heard
    const QString chunk = QString::fromUtf8(text, static_cast<qsizetype>(size));
    switch (type) {
    case MD_TEXT_BR:
        state->lines->Break();
        break;
    case MD_TEXT_SOFTBR:
        state->lines->Space();
        break;
    case MD_TEXT_NULLCHAR:
        state->lines->Text(QString(QChar::ReplacementCharacter));
        break;
    case MD_TEXT_ENTITY:
        state->lines->Text(Entity(chunk));
        break;
    case MD_TEXT_CODE:
        // A code block comes line by line, each ending in a newline.
        if (chunk == QLatin1String("\n"))
            state->lines->Break();
        else
            state->lines->Text(chunk);
        break;
    default:
        state->lines->Text(chunk);
    }
    return 0;
}

} // namespace

void ReadMarkdown(const QByteArray &bytes, platform::Book &book)
{
    if (bytes.size() > qsizetype(0x7FFFFFFF)) {
        book.error = QString::fromLatin1(kTooBig);
        return;
    }
    // Not UTF-8: read as Windows-1252, as a text file would be.
    QByteArray utf8 = bytes;
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8.remove(0, 3);
    {
        QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = check.decode(utf8);
        if (check.hasError()) {
            utf8 = editor::Decode(utf8, editor::TextEncoding::Windows1252).toUtf8();
        }
    }
    const QByteArrayView body = TakeFrontMatter(utf8, book.info);
    LineBuilder lines(book);
    lines.SetBaseLanguage(book.info.language);
    State state{&lines};
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = EnterBlock;
    parser.leave_block = LeaveBlock;
    parser.enter_span = Span;
    parser.leave_span = Span;
    parser.text = Text;
    md_parse(body.data(), static_cast<MD_SIZE>(body.size()), &parser, &state);
    lines.Finish();
}

} // namespace books
