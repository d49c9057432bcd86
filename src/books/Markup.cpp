/*
 * Parses web pages and EPUB content with libxml2 and walks the tree into a LineBuilder. ParseXml
 * and ParseHtml return owning XmlDoc handles, and ElementBudget bounds how many nodes may be built
 * before either is called. LocalName, Attribute, FindElement and TextOf read the tree without
 * regard to namespace prefix or case. MarkupWalker::Walk starts at the body, or the root when
 * there is none, and Node recurses through it: it drops elements that are not read, ends a line at
 * each block, keeps line breaks in preformatted text and notes anchors with the line they start
 * on.
 */
#include "Markup.h"

#include <QSet>
#include <QStringDecoder>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>

namespace books {

namespace {

// No network, no DTD, no entity substitution: a book cannot reach out or expand itself.
constexpr int kXmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
// HTML_PARSE_RECOVER lets broken markup still yield a tree.
constexpr int kHtmlOptions = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;
// Deeper than any real book nests; a hostile one is cut here rather than overrunning the stack.
constexpr int kMaxDepth = 400;

// libxml2 strings are UTF-8; a null pointer becomes a null QString.
QString FromXml(const xmlChar *text) { return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString(); }

// Elements whose content is never read aloud: Node skips each one with its whole subtree.
const QSet<QString> &Skipped()
{
    static const QSet<QString> names = {
        QStringLiteral("head"),   QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("template"),
        QStringLiteral("svg"),    QStringLiteral("math"),   QStringLiteral("iframe"), QStringLiteral("object"),
        QStringLiteral("select"), QStringLiteral("textarea"), QStringLiteral("noscript")};
    return names;
}

// Elements that end the line under way both before and after their content.
const QSet<QString> &Blocks()
{
    static const QSet<QString> names = {
        QStringLiteral("p"),       QStringLiteral("div"),     QStringLiteral("li"),         QStringLiteral("tr"),
        QStringLiteral("h1"),      QStringLiteral("h2"),      QStringLiteral("h3"),         QStringLiteral("h4"),
        QStringLiteral("h5"),      QStringLiteral("h6"),      QStringLiteral("blockquote"), QStringLiteral("pre"),
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"),     QStringLiteral("footer"),
        QStringLiteral("aside"),   QStringLiteral("dd"),      QStringLiteral("dt"),         QStringLiteral("figcaption"),
        QStringLiteral("caption"), QStringLiteral("table"),   QStringLiteral("ul"),         QStringLiteral("ol"),
        QStringLiteral("dl"),      QStringLiteral("hr"),      QStringLiteral("address"),    QStringLiteral("figure"),
        QStringLiteral("main"),    QStringLiteral("body"),    QStringLiteral("nav"),        QStringLiteral("title"),
        QStringLiteral("thead"),   QStringLiteral("tbody"),   QStringLiteral("tfoot"),      QStringLiteral("form"),
        QStringLiteral("fieldset"), QStringLiteral("legend"), QStringLiteral("details"),    QStringLiteral("summary")};
    return names;
}

void CollectText(const xmlNode *node, QString &out, int depth)
{
    // At kMaxDepth the loop does not run, so text nested deeper than that is left out of the
    // result.
    for (const xmlNode *child = node->children; child && depth < kMaxDepth; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            out += FromXml(child->content);
        else if (child->type == XML_ELEMENT_NODE)
            CollectText(child, out, depth + 1);
    }
}

} // namespace

bool ElementBudget::Take(QByteArrayView bytes)
{
    // Every '<' counts, even one in text or a comment, so the count is an upper bound on nodes.
    // used grows even when the check fails. Example: with 7 million used, a document of 1.5
    // million passes its own cap, but used becomes 8.5 million and the book's cap fails.
    const qsizetype elements = std::count(bytes.begin(), bytes.end(), '<');
    used += elements;
    return elements <= perDocument && used <= perBook;
}

void XmlDocFree::operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }

XmlDoc ParseXml(const QByteArray &bytes)
{
    // Empty input gives null, and a size above INT_MAX would not fit libxml2's int length.
    if (bytes.isEmpty() || bytes.size() > INT_MAX)
        return nullptr;
    return XmlDoc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr, kXmlOptions));
}

XmlDoc ParseHtml(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > INT_MAX)
        return nullptr;
    // A page that is valid UTF-8 is taken as UTF-8, whatever it claims (libxml2 guesses Latin-1
    // for a page that names no character set).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    // With a null encoding libxml2 decides from the page itself; the decoded string serves only to
    // test for valid UTF-8.
    const char *encoding = utf8.hasError() ? nullptr : "UTF-8";
    return XmlDoc(htmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, encoding, kHtmlOptions));
}

QString LocalName(const xmlNode *node)
{
    if (!node || !node->name)
        return {};
    QString name = FromXml(node->name).toLower();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // Example: "xhtml:P" gives "p".
    return colon >= 0 ? name.mid(colon + 1) : name;
}

QString Attribute(const xmlNode *node, const char *name)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return {};
    for (const xmlAttr *attr = node->properties; attr; attr = attr->next) {
        // Names are compared without regard to case, and the first match wins.
        if (!attr->name || qstricmp(reinterpret_cast<const char *>(attr->name), name) != 0)
            continue;
        QString value;
        // The value joins the attribute's text children; any other child nodes in it add nothing.
        for (const xmlNode *text = attr->children; text; text = text->next)
            if (text->type == XML_TEXT_NODE)
                value += FromXml(text->content);
        return value;
    }
    return {};
}

QString TextOf(const xmlNode *node)
{
    QString raw;
    if (node)
        CollectText(node, raw, 0);
    // simplified() trims the text and turns every run of whitespace into one space.
    return raw.simplified();
}

xmlNode *FindElement(xmlNode *node, const char *name)
{
    const QString wanted = QString::fromLatin1(name);
    // Iterative, so a deep document cannot overrun the stack.
    xmlNode *n = node;
    // A preorder walk without recursion: it goes into an element's children, or else climbs to the
    // nearest ancestor with a next sibling. The climb stops at the start node, so its own siblings
    // are never searched.
    while (n) {
        if (n->type == XML_ELEMENT_NODE && LocalName(n) == wanted)
            return n;
        // Children of anything but an element, such as an entity reference, are not entered.
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            continue;
        }
        while (n && !n->next && n != node)
            n = n->parent;
        if (!n || n == node)
            return nullptr;
        n = n->next;
    }
    return nullptr;
}

xmlNode *RootOf(xmlDoc *doc) { return doc ? xmlDocGetRootElement(doc) : nullptr; }

void MarkupWalker::Walk(xmlDoc *doc, const QString &prefix, const QString &language)
{
    prefix_ = prefix;
    xmlNode *root = RootOf(doc);
    if (!root)
        return;
    // A lang on the root replaces the language passed in, and only a language read from the
    // document goes through LanguageCode.
    QString lang = Attribute(root, "lang");
    lang = lang.isEmpty() ? language : LanguageCode(lang);
    xmlNode *body = FindElement(root, "body");
    Node(body ? body : root, lang, 0, false);
    // Closes whatever line the walk left open, so the next document starts on a line of its own.
    lines_.Break();
}

void MarkupWalker::Node(xmlNode *node, const QString &language, int depth, bool pre)
{
    // A node deeper than kMaxDepth is dropped with everything in it.
    if (depth > kMaxDepth)
        return;
    switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE: {
        const QString text = FromXml(node->content);
        if (!pre) {
            lines_.Text(text, language);
            return;
        }
        // Preformatted text keeps its lines.
        const QStringList parts = text.split(QLatin1Char('\n'));
        // Example: "a\nb\n" splits into "a", "b" and "", which gives two breaks; the empty last
        // part adds no text.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                lines_.Break();
            lines_.Text(parts.at(i), language);
        }
        return;
    }
    case XML_ENTITY_REF_NODE: {
        // Only HTML's own named characters; a document's own entities are never expanded.
        const htmlEntityDesc *entity = htmlEntityLookup(node->name);
        // A name libxml2 does not know as an HTML character adds nothing.
        if (entity) {
            const char32_t code = entity->value;
            lines_.Text(QString::fromUcs4(&code, 1), language);
        }
        return;
    }
    case XML_ELEMENT_NODE:
        break;
    default:
        return;
    }
    const QString name = LocalName(node);
    if (Skipped().contains(name))
        return;
    QString lang = Attribute(node, "lang");
    lang = lang.isEmpty() ? language : LanguageCode(lang);
    // A block ends the line under way first, so that its anchor marks its own line and not
    // the loose text before it.
    const bool block = Blocks().contains(name);
    if (block)
        lines_.Break();
    // An id on any element, or a name on an <a> only, becomes an anchor pointing at the line where
    // the element's text starts.
    for (const char *key : {"id", "name"}) {
        const QString id = Attribute(node, key);
        if (!id.isEmpty() && (key[0] == 'i' || name == QLatin1String("a")))
            anchors_.insert(prefix_ + QLatin1Char('#') + id, lines_.NextLine());
    }
    // Images and image-map areas are heard by their alt text, set apart by blanks; their children
    // are not walked.
    if (name == QLatin1String("img") || name == QLatin1String("area")) {
        lines_.Space();
        lines_.Text(Attribute(node, "alt"), lang);
        lines_.Space();
        return;
    }
    if (name == QLatin1String("br")) {
        lines_.Break();
        return;
    }
    // Table cells are set apart by a blank on each side rather than by a break, so the cells of a
    // row, which is a block, share one line.
    if (name == QLatin1String("td") || name == QLatin1String("th"))
        lines_.Space();
    // The block's Break has already run, so the mark falls on the heading's own line.
    if (headingChapters && (name == QLatin1String("h1") || name == QLatin1String("h2") || name == QLatin1String("h3")))
        lines_.MarkChapter();
    // Once inside a pre, every descendant keeps its line breaks.
    const bool inPre = pre || name == QLatin1String("pre");
    for (xmlNode *child = node->children; child; child = child->next)
        Node(child, lang, depth + 1, inPre);
    if (block)
        lines_.Break();
    else if (name == QLatin1String("td") || name == QLatin1String("th"))
        lines_.Space();
}

} // namespace books
