#pragma once
// HTML and XHTML documents, parsed by libxml2 with the network, external entities and entity
// substitution all off, walked into lines.

#include "LineBuilder.h"

#include <QByteArray>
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
