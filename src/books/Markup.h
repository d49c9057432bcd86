#pragma once
// HTML and XHTML documents, parsed by libxml2 with the network, external entities and entity
// substitution all off, walked into lines.

#include "LineBuilder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <memory>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace books {

struct XmlDocFree {
    void operator()(xmlDoc *doc) const;
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

// What libxml2 may build a tree of, counted in '<' (every element, comment or instruction
// begins with one, so the count bounds the nodes). A tree and the lines made of it take some
// 250 bytes for each: 8 MB of "<p>a</p>", which deflate to a few kilobytes, took 500 MB, so a
// zip bomb of tiny elements under the unpacking cap would cost gigabytes. Two million in one
// file is some 50 MB of XHTML, where books come in files of well under a megabyte and the
// biggest single-file books (dictionaries, collected works) hold a few hundred thousand;
// eight million in a whole book is several times the longest one printed. One file's tree is
// then at most some 500 MB, and the book's lines (one per '<' at most) about as much.
struct ElementBudget {
    static constexpr qsizetype kPerDocument = 2'000'000;
    static constexpr qsizetype kPerBook = 8'000'000;
    qsizetype perDocument = kPerDocument;
    qsizetype perBook = kPerBook;
    qsizetype used = 0;
    // Counts a document in; false when it, or the book with it, holds more than the budget.
    bool Take(QByteArrayView bytes);
};

// Well-formed XML only (an EPUB's files); null when it is not.
XmlDoc ParseXml(const QByteArray &bytes);
// HTML as browsers take it, broken markup and all; null only when there is nothing to parse.
XmlDoc ParseHtml(const QByteArray &bytes);

// The name of an element without its namespace prefix, lower case.
QString LocalName(const xmlNode *node);
// An attribute by its name without prefix ("lang" finds xml:lang too); empty when missing.
QString Attribute(const xmlNode *node, const char *name);
// The text of an element and everything in it, blanks collapsed.
QString TextOf(const xmlNode *node);
// The first element in document order with this local name, or null.
xmlNode *FindElement(xmlNode *node, const char *name);
xmlNode *RootOf(xmlDoc *doc);

// Walks a document's body into lines. ids of elements are noted with the line their text
// starts, under prefix + "#" + id.
class MarkupWalker {
public:
    MarkupWalker(LineBuilder &lines, QHash<QString, int> &anchors) : lines_(lines), anchors_(anchors) {}
    // Headings h1 to h3 start chapters (an HTML page, which has no outline of its own).
    bool headingChapters = false;
    void Walk(xmlDoc *doc, const QString &prefix, const QString &language);

private:
    void Node(xmlNode *node, const QString &language, int depth, bool pre);
    LineBuilder &lines_;
    QHash<QString, int> &anchors_;
    QString prefix_;
};

} // namespace books
